// Arbitrary bytes as a pattern file: the reader must accept or refuse, never misbehave, and
// whatever it accepts must hold together (pictures of one size, pieces inside them).
#include <cstddef>
#include <cstdint>

#include "document/PatternFile.h"
#include "tests/fuzz/fuzz_limits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  kit::SourceHandle src = kit::OpenMemorySource(data, size);
  PatternFileContents contents;
  if (ReadPatternStream(src, contents) == PatternReadStatus::kOk) {
    if (!contents.work.IsValid()) __builtin_trap();
    if (contents.pieceMap.IsValid() && contents.pieceMap.m_width != contents.work.m_width) __builtin_trap();
    CRasterImage colored;
    (void)RebuildColoredImage(contents.work, contents.pieceMap, contents.pieces, colored);
  }
  kit::CloseSource(src);
  return 0;
}
