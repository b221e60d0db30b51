#include "imaging/kit/kit_read_private.h"

#include <algorithm>

namespace kit {

bool ReadRestOfSource(SourceHandle source, SourceBytes* out, std::size_t cap) {
  if (!source) return Fail(kErrBadArgument, "no source");
  out->data.clear();
  out->start = TellSource(source);
  const std::int64_t size = SourceSize(source);
  if (out->start < 0 || size < out->start) return Fail(kErrRead, "source position outside the data");
  // No picture within the limits needs more file than twice the largest buffer (the
  // widest stored pixels are 32 bits for a 24-bit picture), so a longer source is refused
  // before it is read into memory.
  const std::uint64_t limit = 2 * GetKitLimits().maxBytes + (1u << 20);
  std::uint64_t want = static_cast<std::uint64_t>(size - out->start);
  want = std::min<std::uint64_t>(want, cap);
  if (want > limit) return Fail(kErrTooLarge, "file beyond the size limit");
  try {
    out->data.resize(static_cast<std::size_t>(want));
  } catch (...) {
    out->data.clear();
    return Fail(kErrNoMemory, "out of memory reading the file");
  }
  const std::size_t got = want ? ReadSource(source, out->data.data(), out->data.size()) : 0;
  out->data.resize(got);
  return true;
}

void PositionSourceAfter(SourceHandle source, const SourceBytes& bytes, std::size_t consumed) {
  if (!source) return;
  consumed = std::min(consumed, bytes.data.size());
  (void)SeekSource(source, bytes.start + static_cast<std::int64_t>(consumed), 0);
}

KitBufferPtr AllocatePicture(std::uint64_t width, std::uint64_t height, int bits, std::size_t* bytes) {
  std::size_t n = 0;
  if (!CheckedImageBytes(width, height, bits, &n)) return nullptr;
  KitBufferPtr p(KitAlloc(n));
  if (!p) return nullptr;
  std::memset(p.get(), 0, n + 3);
  if (bytes) *bytes = n;
  return p;
}

}  // namespace kit
