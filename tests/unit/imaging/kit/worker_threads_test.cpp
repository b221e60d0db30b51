// The owners of worker threads (the area shrink of rows as they come, the copy of a large
// block) against every point where memory can run out, and a decode that stops at any row:
// each run ends in success or a clean failure, every thread started is joined, none is left.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>
#include <thread>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_resample.h"
#include "support/alloc/failing_new.h"
#include "support/thread_count.h"

namespace {

using testalloc::Name;
using testalloc::Refuse;

std::vector<std::uint8_t> Picture(unsigned w, unsigned h) {
  std::vector<std::uint8_t> p(3ull * w * h);
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  return p;
}

// Hands the source rows over one at a time, `rows` of them; true when the shrink finished.
bool Feed(kit::AreaShrinkRows& shrink, const std::vector<std::uint8_t>& src, unsigned sw, unsigned rows) {
  for (unsigned y = 0; y < rows; ++y) {
    std::uint8_t* row = shrink.NextRow();
    if (!row) return false;
    std::memcpy(row, src.data() + 3ull * sw * y, 3ull * sw);
    shrink.RowDone();
  }
  return shrink.Finished();
}

TEST(WorkerThreads, ShrinkInitEndsInSuccessOrOutOfMemoryAtEveryGrantedAllocation) {
  struct Case {
    unsigned sw, sh, dw, dh;
    bool feed;  // hand every row over after a successful Init and check the picture
  };
  // The first is the size at which a failed Init once joined threads never started; the last
  // is taller than the rows held, so this thread waits for the workers to free a slot.
  const Case cases[] = {{3000, 2000, 700, 500, false}, {301, 203, 97, 61, true}, {60, 700, 23, 301, true}};
  const int before = testthreads::Running();
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> src = Picture(c.sw, c.sh);
    std::vector<std::uint8_t> want(3ull * c.dw * c.dh);
    if (c.feed) {
      kit::AreaShrinkRows plain;
      ASSERT_TRUE(plain.Init(c.sw, c.sh, want.data(), c.dw, c.dh, 3ull * c.dw, 0));
      ASSERT_TRUE(Feed(plain, src, c.sw, c.sh));
    }
    for (unsigned workers = 1; workers <= 4; ++workers) {
      for (Refuse kind : {Refuse::KitBuffers, Refuse::New}) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << ", " << workers
                                        << " workers, refused: " << Name(kind));
        testalloc::Outcomes tally;
        for (long granted = 0;; ++granted) {
          ASSERT_LT(granted, 200) << "Init asks for ever more";
          std::vector<std::uint8_t> dst(want.size(), 0);
          long refused = 0;
          bool ok = false;
          {
            kit::AreaShrinkRows shrink;
            refused = testalloc::RunRefusing(
                kind, granted, [&] { ok = shrink.Init(c.sw, c.sh, dst.data(), c.dw, c.dh, 3ull * c.dw, workers); });
            if (!ok) {
              EXPECT_EQ(kit::GetLastKitError(), kit::kErrNoMemory) << granted << " granted";
              EXPECT_GT(refused, 0) << granted << " granted";
              EXPECT_EQ(shrink.NextRow(), nullptr);
              ++tally.cleanFailures;
            } else {
              // A thread refused its start leaves the rows to this thread: the same picture.
              ++tally.successes;
              if (c.feed) {
                EXPECT_TRUE(Feed(shrink, src, c.sw, c.sh)) << granted << " granted";
                EXPECT_TRUE(dst == want) << granted << " granted: pixels differ";
              }
            }
          }
          ASSERT_EQ(testthreads::RunningSettled(before), before) << granted << " granted: a thread left running";
          if (ok && refused == 0) {
            tally.allGranted = granted;
            break;
          }
        }
        EXPECT_GT(tally.cleanFailures, 0);  // the gate reached Init's allocations
        std::cout << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh << ", " << workers
                  << " workers, refused: " << Name(kind) << ": " << tally << "\n";
      }
    }
  }
}

// A decoder that stops at any row (a damaged file) drops the shrink with its workers busy or
// waiting: they stop, and the caller's thread is not held.
TEST(WorkerThreads, ShrinkDroppedAtEveryRowJoinsItsWorkers) {
  const unsigned sw = 120, sh = 97, dw = 50, dh = 40;
  const std::vector<std::uint8_t> src = Picture(sw, sh);
  const int before = testthreads::Running();
  for (unsigned workers : {1u, 4u}) {
    for (unsigned rows = 0; rows < sh; ++rows) {
      SCOPED_TRACE(testing::Message() << workers << " workers, " << rows << " rows");
      std::vector<std::uint8_t> dst(3ull * dw * dh);
      {
        kit::AreaShrinkRows shrink;
        ASSERT_TRUE(shrink.Init(sw, sh, dst.data(), dw, dh, 3ull * dw, workers));
        EXPECT_EQ(testthreads::Running(), before + static_cast<int>(workers));
        EXPECT_FALSE(Feed(shrink, src, sw, rows));
      }
      ASSERT_EQ(testthreads::RunningSettled(before), before);
    }
  }
}

TEST(WorkerThreads, CopyOfALargeBlockIsWholeAtEveryGrantedAllocation) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: the copy starts no helper";
  // Large enough to be cut into parts copied by helpers.
  const std::size_t bytes = (std::size_t{32} << 20) + 12345;
  std::vector<std::uint8_t> src(bytes);
  for (std::size_t i = 0; i < bytes; ++i) src[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
  const int before = testthreads::Running();
  testalloc::Outcomes tally;
  for (long granted = 0;; ++granted) {
    ASSERT_LT(granted, 50);
    std::vector<std::uint8_t> dst(bytes, 0);
    long refused = 0;
    refused = testalloc::RunRefusing(Refuse::New, granted, [&] { kit::CopyPixelBlock(dst.data(), src.data(), bytes); });
    EXPECT_TRUE(dst == src) << granted << " granted: the copy differs";
    ASSERT_EQ(testthreads::RunningSettled(before), before) << granted << " granted: a thread left running";
    ++tally.successes;
    if (refused == 0) {
      tally.allGranted = granted;
      break;
    }
  }
  EXPECT_GT(tally.allGranted, 1) << "the copy started no helper to refuse";
  std::cout << "CopyPixelBlock of " << bytes << " bytes, refused: operator new: " << tally << "\n";
}

}  // namespace
