#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/Glass.h"
#include "imaging/raster_image.h"
#include "shell/ColorChooserModel.h"

namespace {

namespace fs = std::filesystem;
using shell::ColorChooserModel;
using shell::TextureItem;

// A program folder of texture folders: a few pictures, and what must not be listed.
class TextureTree : public testing::Test {
protected:
  void SetUp() override {
    m_saved = g_programFolder;
    m_root = fs::temp_directory_path() / ("korvalis-chooser-" + std::to_string(::getpid()));
    fs::remove_all(m_root);
    Picture("Tinted Glass/Glue Chip.png", 4, 4);
    Picture("Tinted Glass/alpha.PNG", 4, 4);
    Picture("Wood/a.png", 4, 4);
    Picture("Wood/a.bmp", 4, 4);
    Picture("Wood/Oak.Jpg", 4, 4);
    Picture("Wood/maple.tif", 4, 4);
    Text("Wood/readme.txt");
    Text("Wood/noextension");
    Text("Wood/.hidden.png");
    fs::create_directories(m_root / "Wood" / "folder.png");
    ::mkfifo((m_root / "Wood" / "pipe.png").c_str(), 0600);
    fs::create_symlink(m_root / "Wood" / "nowhere", m_root / "Wood" / "dangling.png");
    fs::create_symlink(m_root / "Wood" / "a.png", m_root / "Wood" / "linked.png");
    fs::create_directories(m_root / "Other Glass");
    g_programFolder = m_root.string() + "/";
  }
  void TearDown() override {
    g_programFolder = m_saved;
    fs::remove_all(m_root);
  }

  // A PNG whatever the extension says: the lists go by the name, the reader by the bytes.
  void Picture(const std::string& name, unsigned w, unsigned h) {
    fs::create_directories((m_root / name).parent_path());
    CRasterImage image;
    ASSERT_EQ(image.Create(w, h, 24), 0);
    image.Fill(0x808080);
    ASSERT_EQ(image.SaveFile((m_root / name).string(), kFileTypePng), 0) << name;
  }
  void Text(const std::string& name) {
    fs::create_directories((m_root / name).parent_path());
    std::ofstream(m_root / name) << "not a picture";
  }

  fs::path m_root;

private:
  std::string m_saved;
};

// Answers the colour dialog from a script and keeps what it was asked.
class ScriptedPicker final : public shell::IColorPicker {
public:
  std::deque<std::optional<kit::ColorRef>> answers;
  std::vector<kit::ColorRef> asked;
  std::optional<kit::ColorRef> PickColor(kit::ColorRef initial, shell::CustomColors& custom) override {
    asked.push_back(initial);
    custom[15] = 0x010203;  // what a user did to the custom colours
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

CGlass Glass(const std::string& text) {
  CGlass g;
  g.Parse(text);
  return g;
}

std::vector<std::string> Texts(const std::vector<TextureItem>& items) {
  std::vector<std::string> texts;
  for (const auto& i : items) texts.push_back(i.text + "|" + i.file);
  return texts;
}

TEST_F(TextureTree, ListsPictureFilesOnlySortedWithoutLetterCase) {
  const auto wood = shell::ListTextureFolder(g_programFolder + "Wood");
  // Two "a" items, each with its own file; extensions in any case; a link to a picture
  // counts. Not listed: other extensions, no extension, hidden names, folders, the FIFO
  // and the dangling link.
  EXPECT_EQ(Texts(wood),
            (std::vector<std::string>{"a|a.bmp", "a|a.png", "linked|linked.png", "maple|maple.tif", "Oak|Oak.Jpg"}));
  EXPECT_EQ(Texts(shell::ListTextureFolder(g_programFolder + "Tinted Glass")),
            (std::vector<std::string>{"alpha|alpha.PNG", "Glue Chip|Glue Chip.png"}));
  EXPECT_TRUE(shell::ListTextureFolder(g_programFolder + "Other Glass").empty());
  EXPECT_TRUE(shell::ListTextureFolder(g_programFolder + "Fabric").empty());
  EXPECT_TRUE(shell::ListTextureFolder(g_programFolder + "Wood/a.png").empty());
}

TEST_F(TextureTree, OpensOnTheGlassCategoryKindAndFile) {
  ColorChooserModel m(Glass("2,8254A3,FFFFFF,Glue Chip.png"));
  EXPECT_EQ(m.Tab(), 0);
  EXPECT_EQ(m.Kind(), kGlassKindTinted);
  EXPECT_TRUE(m.OpalShown());
  EXPECT_TRUE(m.StreakShown());
  EXPECT_TRUE(m.TintedShown());
  ASSERT_EQ(m.TintedSelection(), 1);
  EXPECT_EQ(m.TintedItems()[1].text, "Glue Chip");
  // "Other Glass" is empty: no selection.
  EXPECT_TRUE(m.PlainItems().empty());
  EXPECT_EQ(m.PlainSelection(), -1);

  struct Case {
    const char* text;
    int tab, kind, plainSel, tintedSel;
  } cases[] = {
      {"7,000000,FFFFFF,Oak.Jpg", 1, 3, 4, -1},      // Wood has no tinted list: never filled
      {"7,000000,FFFFFF,gone.png", 1, 3, -1, -1},    // a file that is not listed: no selection
      {"4,00FF00,FFFFFF,", 1, 0, 0, -1},             // a solid colour keeps the first item selected
      {"10,123456,FFFFFF,Weave.png", 2, 2, -1, -1},  // folders missing: empty lists
      {"1,FFFFFF,F39770,", 0, 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ColorChooserModel opened(Glass(c.text));
    EXPECT_EQ(opened.Tab(), c.tab);
    EXPECT_EQ(opened.Kind(), c.kind);
    EXPECT_EQ(opened.PlainSelection(), c.plainSel);
    EXPECT_EQ(opened.TintedSelection(), c.tintedSel);
    EXPECT_EQ(opened.Glass().Format(), c.text);
  }
}

TEST_F(TextureTree, ChangingTheTabChangesOnlyWhatIsShown) {
  ColorChooserModel m(Glass("2,8254A3,FFFFFF,Glue Chip.png"));
  const auto tinted = Texts(m.TintedItems());
  m.SelectTab(1);
  EXPECT_EQ(m.Tab(), 1);
  EXPECT_EQ(m.Kind(), -1);  // the glass is still a glass: no radio on
  EXPECT_FALSE(m.OpalShown());
  EXPECT_FALSE(m.StreakShown());
  EXPECT_FALSE(m.TintedShown());
  EXPECT_EQ(Texts(m.TintedItems()), tinted);  // hidden and not refilled
  EXPECT_EQ(m.PlainItems().size(), 5u);
  EXPECT_EQ(m.PlainSelection(), 0);
  EXPECT_EQ(m.Glass().Format(), "2,8254A3,FFFFFF,Glue Chip.png");
  // Back on Glass the file is selected again, however often the tabs change.
  for (int i = 0; i < 50; ++i) m.SelectTab(i % 4);
  m.SelectTab(0);
  EXPECT_EQ(m.Kind(), kGlassKindTinted);
  EXPECT_EQ(m.TintedSelection(), 1);
  EXPECT_EQ(m.TintedItems().size(), 2u);
}

TEST_F(TextureTree, KindRadiosOnTheWoodTab) {
  ColorChooserModel m(Glass("2,8254A3,FFFFFF,Glue Chip.png"));
  m.SelectTab(1);
  ASSERT_TRUE(m.ClickKind(kGlassKindSolid));
  EXPECT_EQ(m.Glass().Format(), "4,8254A3,FFFFFF,");
  EXPECT_EQ(m.Kind(), 0);
  ASSERT_TRUE(m.ClickKind(kGlassKindPlain));
  EXPECT_EQ(m.Glass().Format(), "7,8254A3,FFFFFF,a.bmp");  // the first item after the refill
  // Wood has no opal or tinted kind.
  EXPECT_FALSE(m.ClickKind(kGlassKindOpal));
  EXPECT_FALSE(m.ClickKind(kGlassKindTinted));
  EXPECT_FALSE(m.ClickKind(7));
  EXPECT_EQ(m.Glass().m_type, 7);
  ASSERT_TRUE(m.SelectPlain(4));
  EXPECT_EQ(m.Glass().Format(), "7,8254A3,FFFFFF,Oak.Jpg");
  EXPECT_FALSE(m.SelectPlain(5));
  EXPECT_EQ(m.Glass().m_type, 7);
}

TEST_F(TextureTree, ListsAndKindsOnTheGlassTab) {
  ColorChooserModel m(Glass("0,C00000,FFFFFF,"));
  ASSERT_TRUE(m.SelectTinted(0));
  EXPECT_EQ(m.Glass().Format(), "2,C00000,FFFFFF,alpha.PNG");
  EXPECT_EQ(m.Kind(), kGlassKindTinted);
  // Other on an empty plain list: a plain glass with no file (it shows as its colour).
  ASSERT_TRUE(m.ClickKind(kGlassKindPlain));
  EXPECT_EQ(m.Glass().Format(), "3,C00000,FFFFFF,");
  ASSERT_TRUE(m.ClickKind(kGlassKindOpal));
  EXPECT_EQ(m.Glass().Format(), "1,C00000,FFFFFF,");
  ASSERT_TRUE(m.ClickKind(kGlassKindTinted));
  EXPECT_EQ(m.Glass().Format(), "2,C00000,FFFFFF,alpha.PNG");
}

TEST_F(TextureTree, ColourButtons) {
  const shell::CustomColors savedCustom = shell::g_customColors;
  ScriptedPicker picker;
  struct Case {
    const char* start;
    int tab;  // shown tab when the colour is chosen
    bool streak;
    std::optional<kit::ColorRef> answer;
    bool changed;
    const char* after;
    int kind;
  } cases[] = {
      {"0,C00000,FFFFFF,", 0, false, std::nullopt, false, "0,C00000,FFFFFF,", 0},  // cancelled
      {"0,C00000,FFFFFF,", 0, false, 0xC00000, false, "0,C00000,FFFFFF,", 0},      // the same colour
      {"0,C00000,FFFFFF,", 0, false, 0x00AA00, true, "0,00AA00,FFFFFF,", 0},
      {"2,8254A3,FFFFFF,Glue Chip.png", 0, false, 0x112233, true, "2,112233,FFFFFF,Glue Chip.png", 2},
      {"7,000000,FFFFFF,Oak.Jpg", 1, false, 0x112233, true, "4,112233,FFFFFF,Oak.Jpg", 0},  // plain: solid, file kept
      {"3,000000,FFFFFF,x.png", 1, false, 0x112233, true, "4,112233,FFFFFF,x.png", 0},      // solid of the shown tab
      {"0,C00000,FFFFFF,", 0, true, 0x445566, true, "1,C00000,445566,", 1},                 // streak: opal
      {"1,FFFFFF,F39770,", 0, true, 0x445566, true, "1,FFFFFF,445566,", 1},
      {"1,FFFFFF,F39770,", 0, true, 0xF39770, false, "1,FFFFFF,F39770,", 1},
      {"2,8254A3,FFFFFF,Glue Chip.png", 0, true, 0x445566, true, "1,8254A3,445566,Glue Chip.png", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + (c.streak ? " streak" : " colour"));
    ColorChooserModel m(Glass(c.start));
    m.SelectTab(c.tab);
    m.Glass().LoadTexture();
    picker.answers = {c.answer};
    picker.asked.clear();
    const bool changed = c.streak ? m.ChooseStreakColor(picker) : m.ChooseColor(picker);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(m.Glass().Format(), c.after);
    if (m.Glass().m_type / 4 == c.tab) {
      EXPECT_EQ(m.Kind(), c.kind);
    }
    // The dialog starts at the colour being changed.
    ASSERT_EQ(picker.asked.size(), 1u);
    EXPECT_EQ(picker.asked[0], c.streak ? Glass(c.start).m_streak : Glass(c.start).m_color);
    // A change drops the texture for the preview to rebuild; no change keeps it.
    EXPECT_EQ(m.Glass().m_texture.IsValid(), !c.changed);
  }
  // The custom colours the dialog hands back are kept for the next time.
  EXPECT_EQ(shell::g_customColors[15], 0x010203u);
  EXPECT_EQ(shell::g_customColors[0], 0x34A3CDu);
  shell::g_customColors = savedCustom;
}

TEST_F(TextureTree, StartsFromACopyOfTheGlassTexturePixelsIncluded) {
  CGlass entry = Glass("0,C00000,FFFFFF,");
  ASSERT_EQ(entry.m_texture.Create(5, 7, 24), 0);
  entry.m_texture.Fill(0x00FF00);
  ColorChooserModel m(entry);
  ASSERT_TRUE(m.Glass().m_texture.IsValid());
  EXPECT_EQ(m.Glass().m_texture.m_width, 5u);
  EXPECT_EQ(m.Glass().m_texture.GetPixel24(4, 6), 0x00FF00u);
  // Its own copy: editing it leaves the entry alone.
  m.ClickKind(kGlassKindOpal);
  EXPECT_EQ(entry.m_type, 0);
  EXPECT_TRUE(entry.m_texture.IsValid());
}

TEST(PreviewTile, TallTexturesAreCappedAtThreeTimesThePreviewHeight) {
  struct Case {
    unsigned w, h;
    int preview;
    int tw, th;
  } cases[] = {
      {100, 600, 130, 65, 390},  {100, 390, 130, 100, 390},  // exactly three times: as it is
      {128, 128, 130, 128, 128}, {1, 10000, 130, 1, 390},    // never narrower than a pixel
      {8, 8, 0, 8, 8},                                       // no preview height: no cap
  };
  for (const Case& c : cases) {
    const kit::KitSize s = shell::PreviewTileSize(c.w, c.h, c.preview);
    EXPECT_EQ(s.cx, c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(s.cy, c.th) << c.w << "x" << c.h;
  }
}

}  // namespace
