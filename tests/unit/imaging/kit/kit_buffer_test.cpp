#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/raster_image.h"
#include "platform/memory_tuning.h"

namespace {

constexpr std::size_t kMb = std::size_t{1} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKept = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKept = false;
#else
constexpr bool kKept = true;
#endif
#else
constexpr bool kKept = true;
#endif

long PageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

class KeptBlocksTest : public testing::Test {
protected:
  void SetUp() override {
    if (!kKept) GTEST_SKIP() << "under AddressSanitizer freed blocks are really freed, so a use after free shows";
    // As the program's main has it: large blocks from the heap, so a block holds what was
    // asked for rounded to whole huge pages (a block mapped on its own holds its alignment
    // slack too).
    TuneAllocatorForLargeImages();
    kit::ReleaseKeptPixelBlocks();
  }
  void TearDown() override { kit::ReleaseKeptPixelBlocks(); }
};

// The piece map and the turn make a picture the size of the last one each time: the second
// must find the first one's pages instead of faulting in fresh ones.
TEST_F(KeptBlocksTest, APictureMadeAgainReusesTheFreedOnesPages) {
  CRasterImage first;
  ASSERT_EQ(first.Create(4000, 5000, 24), 0);
  std::memset(first.GetBits(), 1, first.ImageBytes());
  const std::uint8_t* firstBits = first.GetBits();
  first.Free();
  EXPECT_GE(kit::KeptPixelBlockBytes(), 60'000'000u);

  const long before = PageFaults();
  CRasterImage second;
  ASSERT_EQ(second.Create(4000, 5000, 24), 0);
  std::memset(second.GetBits(), 2, second.ImageBytes());
  EXPECT_LT(PageFaults() - before, 10) << "a fresh 60 MB block takes 30 huge-page faults, or 14,650 small ones";
  EXPECT_EQ(second.GetBits(), firstBits);
  EXPECT_EQ(kit::KeptPixelBlockBytes(), 0u);
}

// Which kept block a request gets: the smallest that holds it, and none that would tie up
// more than twice what is asked for. A miss hands every kept block back to the heap.
TEST_F(KeptBlocksTest, ARequestGetsTheSmallestKeptBlockThatHoldsItWithinTwiceItsSize) {
  struct Case {
    std::vector<std::size_t> keptMb;
    std::size_t askMb;
    int expectIndex;  // of keptMb, or -1 for a fresh block
    std::size_t keptAfterMb;
  };
  const Case cases[] = {
      {{8}, 8, 0, 0},            // the same size
      {{8}, 7, 0, 0},            // rounded up to 8 MB: the same block
      {{8}, 4, 0, 0},            // exactly half: still reused
      {{10}, 4, -1, 0},          // 4 MB would tie up 10: fresh, and the kept block goes
      {{4}, 6, -1, 0},           // too small: fresh, and the kept block goes
      {{16, 8, 12}, 8, 1, 28},   // the exact one of three
      {{16, 12}, 3, -1, 0},      // both more than twice 4 MB
      {{16, 12, 10}, 9, 2, 28},  // the smallest that holds 10 MB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ask " << c.askMb << " MB");
    kit::ReleaseKeptPixelBlocks();
    std::vector<std::uint8_t*> blocks;
    for (std::size_t mb : c.keptMb) blocks.push_back(kit::AllocatePixelBlock(mb * kMb));
    for (std::uint8_t* b : blocks) {
      ASSERT_NE(b, nullptr);
      kit::KitFree(b);
    }
    std::uint8_t* got = kit::AllocatePixelBlock(c.askMb * kMb);
    ASSERT_NE(got, nullptr);
    if (c.expectIndex >= 0) {
      EXPECT_EQ(got, blocks[static_cast<std::size_t>(c.expectIndex)]);
    }
    EXPECT_EQ(kit::KeptPixelBlockBytes() / kMb, c.keptAfterMb);
    std::memset(got, 0x5A, c.askMb * kMb);  // the whole block is there to be written
    kit::KitFree(got);
  }
}

TEST_F(KeptBlocksTest, KeptBlocksStayFewAndSmallBlocksAreNotKept) {
  // Under a megabyte: plain heap blocks, freed at once.
  kit::KitFree(kit::AllocatePixelBlock(512 * 1024));
  EXPECT_EQ(kit::KeptPixelBlockBytes(), 0u);

  // Five blocks of 8 MB: the four newest stay.
  std::vector<std::uint8_t*> blocks;
  for (int i = 0; i < 5; ++i) blocks.push_back(kit::AllocatePixelBlock(8 * kMb));
  for (std::uint8_t* b : blocks) kit::KitFree(b);
  EXPECT_EQ(kit::KeptPixelBlockBytes(), 32 * kMb);

  // Three of 100 MB: no more than 256 MB is kept, the oldest going first.
  std::vector<std::uint8_t*> large;
  for (int i = 0; i < 3; ++i) large.push_back(kit::AllocatePixelBlock(100 * kMb));
  for (std::uint8_t* b : large) kit::KitFree(b);
  EXPECT_EQ(kit::KeptPixelBlockBytes(), 200 * kMb);
  EXPECT_EQ(kit::AllocatePixelBlock(100 * kMb), large[1]);  // the first kept of two equals
  kit::KitFree(large[1]);

  // One beyond the whole allowance is not kept at all (asking for it released the others).
  std::uint8_t* huge = kit::AllocatePixelBlock(300 * kMb);
  ASSERT_NE(huge, nullptr);
  EXPECT_EQ(kit::KeptPixelBlockBytes(), 0u);
  kit::KitFree(huge);
  EXPECT_EQ(kit::KeptPixelBlockBytes(), 0u);
}

}  // namespace
