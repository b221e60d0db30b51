#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "document/Glass.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/raster_image.h"
#include "platform/Profile.h"
#include "shell/PaletteModel.h"
#include "shell/PaletteTextures.h"
#include "support/alloc/failing_new.h"
#include "support/thread_count.h"

namespace {

using shell::PaletteModel;
using shell::PaletteTextures;

bool SamePixels(const CRasterImage& a, const CRasterImage& b) {
  if (!a.IsValid() || !b.IsValid() || a.m_width != b.m_width || a.m_height != b.m_height || a.m_bits != b.m_bits)
    return false;
  const std::size_t bytes = (static_cast<std::size_t>(a.m_width) * a.m_bits + 7) / 8;
  for (unsigned y = 0; y < a.m_height; ++y) {
    const std::uint8_t* ra = a.GetBits() + static_cast<std::size_t>(y) * a.GetRowBytes();
    const std::uint8_t* rb = b.GetBits() + static_cast<std::size_t>(y) * b.GetRowBytes();
    if (std::memcmp(ra, rb, bytes) != 0) return false;
  }
  return true;
}

class PaletteTexturesTest : public testing::Test {
protected:
  void SetUp() override {
    m_saved = g_programFolder;
    g_programFolder = std::string(KORVALIS_SOURCE_DIR) + "/resources/";
    // Entry 7 is a glass of another folder, so not every entry is a default.
    profile.WriteString(shell::kPaletteSection, "7", "3,000000,FFFFFF,Amber Streaky.png");
  }
  void TearDown() override { g_programFolder = m_saved; }

  platform::MemoryProfile profile;

private:
  std::string m_saved;
};

TEST_F(PaletteTexturesTest, TexturesBuiltEarlyAreTheOnesThePaletteWouldBuild) {
  PaletteModel plain(&profile, nullptr);
  plain.Load();
  PaletteTextures early(&profile);
  PaletteModel taken(&profile, nullptr);
  taken.Load(&early);
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(taken.Entry(k).Format(), plain.Entry(k).Format());
    EXPECT_TRUE(SamePixels(taken.Entry(k).m_texture, plain.Entry(k).m_texture));
  }
  EXPECT_GT(taken.Entry(6).m_texture.m_width, kGlassSwatchSide);  // read from its file
  // Each texture is handed over once: a second palette builds its own.
  CGlass again;
  again.Parse(profile.GetString(shell::kPaletteSection, "7", ""));
  EXPECT_FALSE(early.TakeTexture(6, again));
  EXPECT_FALSE(again.m_texture.IsValid());
}

TEST_F(PaletteTexturesTest, AnEntryChangedMeanwhileGetsItsOwnTexture) {
  PaletteTextures early(&profile);
  // Stored after the early read: the palette must show what the profile holds now.
  profile.WriteString(shell::kPaletteSection, "7", "0,123456,FFFFFF,");
  profile.WriteString(shell::kPaletteSection, "1", "2,8254A3,FFFFFF,Glue Chip.png");
  PaletteModel model(&profile, nullptr);
  model.Load(&early);
  const CGlass& solid = model.Entry(6);
  EXPECT_EQ(solid.Format(), "0,123456,FFFFFF,");
  ASSERT_TRUE(solid.m_texture.IsValid());
  EXPECT_EQ(solid.m_texture.m_width, kGlassSwatchSide);
  EXPECT_EQ(solid.m_texture.GetPixel24(3, 3), 0x123456u);
  const CGlass& glue = model.Entry(0);
  ASSERT_TRUE(glue.m_texture.IsValid());
  EXPECT_GT(glue.m_texture.m_width, kGlassSwatchSide);
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) EXPECT_TRUE(model.Entry(k).m_texture.IsValid()) << k;
}

TEST_F(PaletteTexturesTest, LeftUntakenItWaitsForItsWorkersWhenDestroyed) {
  // Destroyed at once, while the files may still be read: nothing may outlive it.
  for (int i = 0; i < 3; ++i) PaletteTextures early(&profile);
  PaletteTextures early(nullptr);  // no profile: the defaults
  CGlass glue;
  glue.Parse(shell::g_defaultPaletteTexts[6]);
  ASSERT_TRUE(early.TakeTexture(6, glue));
  EXPECT_GT(glue.m_texture.m_width, kGlassSwatchSide);
}

// A texture the worker cannot make (here: every picture over a few hundred bytes refused while
// it runs) is left to the palette, which makes it once memory is there again.
TEST_F(PaletteTexturesTest, TexturesTheWorkerCouldNotMakeAreMadeByThePalette) {
  PaletteModel plain(&profile, nullptr);
  plain.Load();
  std::optional<PaletteTextures> early;
  {
    kit::ScopedKitLimits small({1'000'000, 1000});
    early.emplace(&profile);
    CGlass probe;  // waits for the worker, under the limit
    probe.Parse(profile.GetString(shell::kPaletteSection, "7", ""));
    EXPECT_FALSE(early->TakeTexture(6, probe));
  }
  PaletteModel taken(&profile, nullptr);
  taken.Load(&*early);
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(SamePixels(taken.Entry(k).m_texture, plain.Entry(k).m_texture));
  }
  EXPECT_GT(taken.Entry(6).m_texture.m_width, kGlassSwatchSide);  // read from its file after all
}

// Memory that runs out while the worker starts (an entry's text, the thread's start) ends with
// the worker, if started, joined, and the palette as it would be without the early build: the
// entries not built ahead are built by the palette itself.
TEST_F(PaletteTexturesTest, EveryGrantedAllocationEndsInThePaletteItWouldBuild) {
  PaletteModel plain(&profile, nullptr);
  plain.Load();
  const int before = testthreads::Running();
  for (testalloc::Refuse kind : {testalloc::Refuse::KitBuffers, testalloc::Refuse::New}) {
    SCOPED_TRACE(testalloc::Name(kind));
    testalloc::Outcomes outcomes;
    for (long granted = 0;; ++granted) {
      ASSERT_LT(granted, 1000) << "the early build asks for ever more";
      std::optional<PaletteTextures> early;
      const long refused = testalloc::RunRefusing(kind, granted, [&] {
        try {
          early.emplace(&profile);
        } catch (const std::bad_alloc&) {
          ++outcomes.exceptions;
        }
      });
      if (refused > 0)
        ++outcomes.cleanFailures;
      else
        ++outcomes.successes;
      PaletteModel taken(&profile, nullptr);
      taken.Load(early ? &*early : nullptr);
      for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
        EXPECT_EQ(taken.Entry(k).Format(), plain.Entry(k).Format()) << granted << " granted, entry " << k;
        EXPECT_TRUE(SamePixels(taken.Entry(k).m_texture, plain.Entry(k).m_texture))
            << granted << " granted, entry " << k;
      }
      early.reset();
      ASSERT_EQ(testthreads::RunningSettled(before), before) << granted << " granted: a thread left running";
      if (refused == 0) {
        outcomes.allGranted = granted;
        break;
      }
    }
    if (kind == testalloc::Refuse::KitBuffers) {
      // Every picture is made on the worker: the caller asks for no kit buffer at all.
      EXPECT_EQ(outcomes.cleanFailures, 0);
    } else {
      EXPECT_GT(outcomes.cleanFailures, 0);  // the gate reached the early build's allocations
    }
    EXPECT_EQ(outcomes.exceptions, 0) << "out of memory thrown to the caller";
    std::cout << "PaletteTextures, refused: " << testalloc::Name(kind) << ": " << outcomes << "\n";
  }
}

}  // namespace
