#include <gtest/gtest.h>

#include <string>

#include "document/Glass.h"
#include "imaging/raster_image.h"
#include "platform/Profile.h"
#include "shell/PaletteModel.h"
#include "support/FakeNotifier.h"

namespace {

using shell::PaletteModel;

// The program folder of these tests: the textures that come with the program.
class PaletteModelTest : public testing::Test {
protected:
  void SetUp() override {
    m_saved = g_programFolder;
    g_programFolder = std::string(KORVALIS_SOURCE_DIR) + "/resources/";
  }
  void TearDown() override { g_programFolder = m_saved; }

  platform::MemoryProfile profile;
  fakes::FakeNotifier notifier;

private:
  std::string m_saved;
};

TEST_F(PaletteModelTest, EmptyProfileGivesTheDefaultsWithTheirOwnTextures) {
  PaletteModel model(&profile, &notifier);
  model.Load();
  for (int k = 0; k < shell::kPaletteEntryCount; ++k) {
    EXPECT_EQ(model.Entry(k).Format(), shell::g_defaultPaletteTexts[static_cast<std::size_t>(k)]) << k;
    ASSERT_TRUE(model.Entry(k).m_texture.IsValid()) << k;
  }
  // Reading writes nothing.
  EXPECT_EQ(profile.WriteCount(), 0);
  // Solid colours are the 8 x 8 swatch; the opal and the four tinted glasses have their
  // texture files, so none of them falls back to a flat colour.
  EXPECT_EQ(model.Entry(0).m_texture.m_width, kGlassSwatchSide);
  for (int k = 5; k < shell::kPaletteEntryCount; ++k) {
    EXPECT_GT(model.Entry(k).m_texture.m_width, kGlassSwatchSide) << model.Entry(k).m_file;
  }
  // Tinted in the glass colour: the darkest pixel of "Glue Chip" is close to 8254A3.
  const CRasterImage& glue = model.Entry(6).m_texture;
  int darkest = 255 * 3;
  kit::ColorRef darkestPixel = 0;
  for (unsigned y = 0; y < glue.m_height; ++y) {
    for (unsigned x = 0; x < glue.m_width; ++x) {
      const kit::ColorRef p = glue.GetPixel24(x, y);
      const int sum = kit::RedOf(p) + kit::GreenOf(p) + kit::BlueOf(p);
      if (sum < darkest) {
        darkest = sum;
        darkestPixel = p;
      }
    }
  }
  EXPECT_NEAR(kit::RedOf(darkestPixel), 0xA3, 40);
  EXPECT_NEAR(kit::BlueOf(darkestPixel), 0x82, 40);
}

TEST_F(PaletteModelTest, StoredValuesAreReadWithFallbacks) {
  const std::string longest = "15,FFFFFF,FFFFFF," + std::string(255, 'x');
  struct Case {
    const char* what;
    std::string stored;
    std::string expected;  // the entry's text form after reading
    bool ownTexture;       // the texture came from a file (else the solid swatch)
  } cases[] = {
      {"empty", "", shell::g_defaultPaletteTexts[2], false},
      {"a glass of ours", "2,8254A3,FFFFFF,Glue Chip.png", "2,8254A3,FFFFFF,Glue Chip.png", true},
      {"garbage", "hello", "0,000000,FFFFFF,hello", false},
      {"type out of range", "99,123456,654321,", "0,123456,654321,", false},
      {"over-long", longest + "y", shell::g_defaultPaletteTexts[2], false},
      {"just short enough", longest, longest, false},
      {"parent folders", "2,8254A3,FFFFFF,../../../etc/passwd", "2,8254A3,FFFFFF,../../../etc/passwd", false},
      {"absolute path", "3,000000,FFFFFF,/etc/passwd", "3,000000,FFFFFF,/etc/passwd", false},
      {"sub-folder", "2,000000,FFFFFF,../Tinted Glass/Glue Chip.png", "2,000000,FFFFFF,../Tinted Glass/Glue Chip.png",
       false},
      {"not a picture", "3,000000,FFFFFF,readme.txt", "3,000000,FFFFFF,readme.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryProfile stored;
    stored.WriteString("Palette", "3", c.stored);
    PaletteModel model(&stored, nullptr);
    model.Load();
    const CGlass& entry = model.Entry(2);
    EXPECT_EQ(entry.Format(), c.expected);
    ASSERT_TRUE(entry.m_texture.IsValid());
    EXPECT_EQ(entry.m_texture.m_width > kGlassSwatchSide, c.ownTexture);
    // A name that is not a bare file name is never made into a path.
    if (!IsBareTextureFileName(entry.m_file)) {
      EXPECT_EQ(entry.TexturePath(), "");
    }
    // The other entries keep their defaults.
    EXPECT_EQ(model.Entry(3).Format(), shell::g_defaultPaletteTexts[3]);
  }
}

TEST_F(PaletteModelTest, SetEntryWritesAtOnceAndKeepsGivenPixels) {
  PaletteModel model(&profile, &notifier);
  model.Load();

  // A glass whose texture has pixels (from a pattern): copied as it is, not rebuilt.
  CGlass given;
  given.Parse("2,123456,FFFFFF,Glue Chip.png");
  ASSERT_EQ(given.m_texture.Create(3, 2, 24), 0);
  given.m_texture.Fill(0x0000FF);
  given.m_texture.SetPixel(0x00FF00, 2, 1);
  ASSERT_TRUE(model.SetEntry(4, given));
  EXPECT_EQ(profile.WriteCount(), 1);
  EXPECT_EQ(profile.GetString("Palette", "5", ""), "2,123456,FFFFFF,Glue Chip.png");
  const CRasterImage& kept = model.Entry(4).m_texture;
  ASSERT_EQ(kept.m_width, 3u);
  ASSERT_EQ(kept.m_height, 2u);
  EXPECT_EQ(kept.GetPixel24(0, 0), 0x0000FFu);
  EXPECT_EQ(kept.GetPixel24(2, 1), 0x00FF00u);
  EXPECT_EQ(notifier.BusyCalls(), 0);
  // The caller's glass is left alone.
  EXPECT_TRUE(given.m_texture.IsValid());

  // Without pixels the texture is built, under the wait cursor.
  CGlass described;
  described.Parse("2,8254A3,FFFFFF,Artique (Spectrum).png");
  ASSERT_TRUE(model.SetEntry(9, described));
  EXPECT_EQ(notifier.BusyCalls(), 1);
  EXPECT_EQ(notifier.BusyDepth(), 0);
  EXPECT_EQ(model.Entry(9).m_texture.m_width, 128u);
  // Entry 10 is written even though a short screen hides its button.
  EXPECT_EQ(profile.GetString("Palette", "10", ""), "2,8254A3,FFFFFF,Artique (Spectrum).png");

  // An entry given back to itself keeps its pixels and is written again.
  ASSERT_TRUE(model.SetEntry(4, model.Entry(4)));
  EXPECT_EQ(model.Entry(4).m_texture.m_width, 3u);
  EXPECT_EQ(model.Entry(4).m_texture.GetPixel24(2, 1), 0x00FF00u);
  EXPECT_EQ(notifier.BusyCalls(), 1);

  // Outside 0..9: nothing changes, nothing is written.
  EXPECT_FALSE(model.SetEntry(10, described));
  EXPECT_FALSE(model.SetEntry(-1, described));
  EXPECT_EQ(profile.WriteCount(), 3);

  // The next run reads what was written.
  PaletteModel next(&profile, nullptr);
  next.Load();
  EXPECT_EQ(next.Entry(4).Format(), "2,123456,FFFFFF,Glue Chip.png");
  EXPECT_EQ(next.Entry(9).Format(), "2,8254A3,FFFFFF,Artique (Spectrum).png");
  EXPECT_EQ(next.Entry(0).Format(), shell::g_defaultPaletteTexts[0]);
}

TEST_F(PaletteModelTest, ClickMakesOneEntryCurrentSelectedAndPushed) {
  PaletteModel model(&profile, nullptr);
  model.Load();
  // Nothing pushed before the first click, yet the first entry is current.
  EXPECT_EQ(model.Pushed(), -1);
  EXPECT_EQ(model.Current(), 0);
  EXPECT_EQ(model.LastSelected(), 0);
  model.Click(3);
  EXPECT_EQ(model.Pushed(), 3);
  EXPECT_EQ(model.Current(), 3);
  EXPECT_EQ(model.LastSelected(), 3);
  model.Click(9);
  EXPECT_EQ(model.Pushed(), 9);
  for (int bad : {-1, 10}) {
    model.Click(bad);
    EXPECT_EQ(model.Current(), 9);
    EXPECT_EQ(model.Pushed(), 9);
  }
  EXPECT_EQ(&model.Entry(42), &model.Entry(0));
}

TEST(PaletteScreen, ShortScreensShowEightSwatches) {
  EXPECT_EQ(shell::VisibleSwatchCount(767), 8);
  EXPECT_EQ(shell::VisibleSwatchCount(768), 10);
  EXPECT_EQ(shell::VisibleSwatchCount(1024), 10);
}

// Swatch k spans 68 + 64k .. 128 + 64k: it shows only when the palette reaches its bottom.
TEST(PaletteScreen, ASwatchThatWouldBeCutIsNotShown) {
  struct Case {
    int screen, palette, shown;
  };
  for (const Case& c : {Case{768, 708, 10}, Case{768, 704, 10}, Case{768, 703, 9},
                        Case{768, 660, 9},  // a 1024 x 768 screen: the tenth would be a 16-pixel strip
                        Case{1024, 640, 9}, Case{1024, 639, 8}, Case{767, 708, 8}, Case{767, 576, 8}, Case{767, 575, 7},
                        Case{768, 128, 1}, Case{768, 127, 0}, Case{768, 0, 0}}) {
    EXPECT_EQ(shell::ShownSwatchCount(c.screen, c.palette), c.shown) << c.screen << " lines, palette " << c.palette;
  }
}

TEST(PaletteSwatch, ScaledFromTheTextureAndGreyWhenDisabled) {
  CGlass glass;
  ASSERT_EQ(glass.m_texture.Create(52, 52, 24), 0);
  for (unsigned y = 0; y < 52; ++y) {
    for (unsigned x = 0; x < 52; ++x) glass.m_texture.SetPixel(kit::MakeColorRef(x * 4, y * 4, 200), x, y);
  }
  // A texture of the swatch's size is copied.
  CRasterImage same;
  ASSERT_EQ(shell::MakeSwatchImage(glass, 52, 52, false, same), 0);
  ASSERT_EQ(same.m_bits, 24);
  for (unsigned y = 0; y < 52; y += 7) {
    for (unsigned x = 0; x < 52; x += 5) EXPECT_EQ(same.GetPixel24(x, y), glass.m_texture.GetPixel24(x, y));
  }
  CRasterImage scaled;
  ASSERT_EQ(shell::MakeSwatchImage(glass, 20, 30, false, scaled), 0);
  EXPECT_EQ(scaled.m_width, 20u);
  EXPECT_EQ(scaled.m_height, 30u);
  CRasterImage grey;
  ASSERT_EQ(shell::MakeSwatchImage(glass, 52, 52, true, grey), 0);
  EXPECT_EQ(grey.m_bits, 8);
  EXPECT_EQ(grey.m_width, 52u);

  CGlass bare;
  CRasterImage none;
  EXPECT_EQ(shell::MakeSwatchImage(bare, 52, 52, false, none), kStatusNoPixels);
  EXPECT_EQ(shell::MakeSwatchImage(glass, 0, 52, false, none), kStatusNoPixels);
  EXPECT_FALSE(none.IsValid());
}

}  // namespace
