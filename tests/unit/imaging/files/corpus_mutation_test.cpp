// Every corpus file cut short at several points and with bytes flipped at fixed seeds:
// each load must come back cleanly (a status, or a picture with sane fields), never
// crash, hang or touch memory outside a buffer (run under the sanitizers too).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "corpus_support.h"
#include "support/file_fixtures.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/raster_image.h"

namespace {

void LoadCleanly(const std::string& path, const std::string& what) {
  CRasterImage img;
  const int status = img.LoadFile(path);
  if (status == 0) {
    ASSERT_TRUE(img.IsValid()) << what;
    ASSERT_GT(img.m_width, 0u) << what;
    ASSERT_GT(img.m_height, 0u) << what;
    ASSERT_TRUE(img.m_bits == 1 || img.m_bits == 8 || img.m_bits == 24) << what;
    ASSERT_TRUE(img.m_paletteCount >= 0 && img.m_paletteCount <= 256) << what;
    // Reading the last byte shows a short buffer under the address sanitizer.
    volatile unsigned char last = img.GetBits()[img.ImageBytes() - 1];
    (void)last;
  } else {
    ASSERT_FALSE(img.IsValid()) << what;
  }
}

std::string Extension(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  return dot == std::string::npos ? "" : file.substr(dot);
}

TEST(CorpusMutation, TruncatedAndFlippedFilesLoadCleanly) {
  const std::string root = corpus::Root();
  if (root.empty()) GTEST_SKIP() << "picture corpus not found: mutation run skipped";
  // Lying headers must not turn into gigabyte allocations while the run goes on.
  kit::KitLimits limits = kit::GetKitLimits();
  limits.maxBytes = 64ull << 20;
  kit::ScopedKitLimits scoped(limits);

  filefix::TempDir dir;
  for (const corpus::Row& row : corpus::Rows()) {
    const filefix::Bytes original = filefix::ReadFileBytes(root + "/" + row.file);
    ASSERT_FALSE(original.empty()) << row.file;
    // Named like the original, so the extension fallback is exercised as well.
    const std::string path = dir.File("mutant" + Extension(row.file));
    const std::size_t n = original.size();
    for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{8}, std::size_t{30}, std::size_t{100}, n / 4,
                            n / 2, 3 * n / 4, n - 1}) {
      if (cut >= n) continue;
      filefix::WriteFileBytes(path, filefix::Bytes(original.begin(), original.begin() + static_cast<long>(cut)));
      LoadCleanly(path, row.file + " cut at " + std::to_string(cut));
    }
    for (unsigned seed = 1; seed <= 8; ++seed) {
      std::mt19937 rng(seed * 7919u);
      filefix::Bytes mutant = original;
      const unsigned flips = 1 + seed % 4;
      for (unsigned i = 0; i < flips; ++i) {
        // Headers hold the interesting fields: half of the flips land in the first 64 bytes.
        const std::size_t span = (i % 2 == 0) ? std::min<std::size_t>(64, n) : n;
        const std::size_t at = rng() % span;
        mutant[at] = static_cast<std::uint8_t>(mutant[at] ^ (1u << (rng() % 8)));
      }
      filefix::WriteFileBytes(path, mutant);
      LoadCleanly(path, row.file + " flipped with seed " + std::to_string(seed));
    }
  }
}

}  // namespace
