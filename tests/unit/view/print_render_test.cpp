// Rendering the pages of a tiled print onto a recording canvas, and the print commands
// through the command router.
#include <gtest/gtest.h>

#include "imaging/byte_matrix.h"

#include <string>
#include <vector>

#include "support/FakeNotifier.h"
#include "document/KorvalisDoc.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Profile.h"
#include "view/PrintCommands.h"
#include "view/PrintRender.h"

namespace view {
namespace {

using kit::KitPoint;
using kit::KitRect;
using kit::KitSize;
namespace cmd = platform::cmd;

constexpr kit::ColorRef kWhite = kit::MakeColorRef(255, 255, 255);
constexpr kit::ColorRef kBlack = kit::MakeColorRef(0, 0, 0);

void FillRect(CRasterImage& img, int l, int t, int r, int b, kit::ColorRef c) {
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) img.SetPixel(c, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

void MakeWhite(CRasterImage& img, int w, int h) {
  ASSERT_EQ(img.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24), 0);
  FillRect(img, 0, 0, w, h, kWhite);
}

struct Stretch {
  KitRect target;
  KitSize size;
  int dark = 0;       // pixels with grey below 128
  int red = 0;        // dark pixels turned red
  int maxRowRun = 0;  // the longest run of dark pixels in a row
};

class RecordingCanvas : public IPrintCanvas {
public:
  bool StretchImage(const CRasterImage& image, const KitRect& target) override {
    Stretch s{target, {static_cast<int>(image.m_width), static_cast<int>(image.m_height)}};
    for (unsigned y = 0; y < image.m_height; ++y) {
      int run = 0;
      for (unsigned x = 0; x < image.m_width; ++x) {
        const std::uint32_t c = image.GetPixel24(x, y);
        const int r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
        const bool isRed = r == 255 && g < 128 && b < 128;
        if ((r + g + b) / 3 < 128 || isRed) {
          ++s.dark;
          if (isRed) ++s.red;
          s.maxRowRun = std::max(s.maxRowRun, ++run);
        } else {
          run = 0;
        }
      }
    }
    stretches.push_back(s);
    return true;
  }
  KitSize MeasureText(const std::string& text) override { return {10 * static_cast<int>(text.size()), 20}; }
  void DrawNumber(const std::string& text, KitPoint at, const KitRect& clip) override {
    numbers.push_back({text, at, clip});
  }
  void DrawBorder(const KitRect& rect) override { borders.push_back(rect); }
  void DrawPageNumber(const std::string& text, KitPoint at) override { pageNumbers.push_back({text, at}); }

  struct Number {
    std::string text;
    KitPoint at;
    KitRect clip;
  };
  std::vector<Stretch> stretches;
  std::vector<Number> numbers;
  std::vector<KitRect> borders;
  std::vector<std::pair<std::string, KitPoint>> pageNumbers;
};

// 100 dpi pages of 8 x 10.5 inches keep the pictures small.
constexpr PageGeometry kPage{800, 1050, 100, 100};

// A 12 x 5 inch pattern of 1200 x 500 pixels: two pages across. A black frame 4 pixels
// wide around pixels 100..599 x 100..399 lies on the first page only.
class PrintRenderTest : public testing::Test {
protected:
  void SetUp() override {
    MakeWhite(m_work, 1200, 500);
    FillRect(m_work, 100, 100, 600, 104, kBlack);
    FillRect(m_work, 100, 396, 600, 400, kBlack);
    FillRect(m_work, 100, 100, 104, 400, kBlack);
    FillRect(m_work, 596, 100, 600, 400, kBlack);
    m_inputs.work = &m_work;
    m_inputs.colored = &m_colored;
    m_inputs.pieces = &m_pieces;
    m_inputs.pattern.width = 12.0f;
    m_inputs.pattern.height = 5.0f;
    m_settings.horzAlignment = 0;
    m_settings.vertAlignment = 0;
  }

  RecordingCanvas Page(int page) {
    PrintJobRenderer r;
    EXPECT_TRUE(r.Begin(m_inputs, m_settings, kPage));
    RecordingCanvas canvas;
    r.RenderPage(page, canvas);
    return canvas;
  }

  CRasterImage m_work;
  CRasterImage m_colored;
  PieceMap m_pieces;
  PrintInputs m_inputs;
  PrintJobSettings m_settings;
};

TEST_F(PrintRenderTest, BorderOnlyOnPrintedPagesOfAMultiPageUncolouredPrint) {
  RecordingCanvas one = Page(1);
  ASSERT_EQ(one.stretches.size(), 1u);
  EXPECT_EQ(one.stretches[0].target, (KitRect{0, 0, 799, 500}));
  ASSERT_EQ(one.borders.size(), 1u);
  EXPECT_EQ(one.borders[0], (KitRect{0, 0, 799, 1049}));
  // The second page's share is all white: nothing of it prints, only its number.
  RecordingCanvas two = Page(2);
  EXPECT_TRUE(two.stretches.empty());
  EXPECT_TRUE(two.borders.empty());
  ASSERT_EQ(two.pageNumbers.size(), 1u);
  EXPECT_EQ(two.pageNumbers[0], (std::pair<std::string, KitPoint>{"2", {15, 15}}));
  // With Show Piece Numbers on, white shares print too.
  m_settings.showNumbers = true;
  RecordingCanvas withNumbers = Page(2);
  EXPECT_EQ(withNumbers.stretches.size(), 1u);
  EXPECT_EQ(withNumbers.borders.size(), 1u);
  // A single-page print has no border.
  m_inputs.pattern.width = 7.0f;
  EXPECT_TRUE(Page(1).borders.empty());
  EXPECT_EQ(Page(1).stretches.size(), 1u);
}

TEST_F(PrintRenderTest, ColouredPrintHasNoBorderNoRedAndNoThinning) {
  MakeWhite(m_colored, 1200, 500);
  FillRect(m_colored, 100, 100, 600, 400, kit::MakeColorRef(0, 0, 200));
  m_settings.colored = true;
  m_settings.redLines = true;
  m_settings.adjustLineWidth = true;
  m_settings.lineWidth = 0;
  RecordingCanvas c = Page(1);
  ASSERT_EQ(c.stretches.size(), 1u);
  EXPECT_TRUE(c.borders.empty());
  EXPECT_EQ(c.stretches[0].red, 0);
  // The filled block stays filled: nothing thinned.
  EXPECT_GT(c.stretches[0].maxRowRun, 300);
}

TEST_F(PrintRenderTest, PageNumbersFollowTheSetting) {
  m_settings.showPageNumbers = false;
  EXPECT_TRUE(Page(1).pageNumbers.empty());
  EXPECT_TRUE(Page(2).pageNumbers.empty());
  m_settings.showPageNumbers = true;
  EXPECT_EQ(Page(1).pageNumbers.size(), 1u);
}

TEST_F(PrintRenderTest, RedLinesWhenTinting) {
  m_settings.redLines = true;
  RecordingCanvas c = Page(1);
  ASSERT_EQ(c.stretches.size(), 1u);
  EXPECT_GT(c.stretches[0].dark, 0);
  EXPECT_EQ(c.stretches[0].red, c.stretches[0].dark);
  m_settings.redLines = false;
  EXPECT_EQ(Page(1).stretches[0].red, 0);
}

TEST_F(PrintRenderTest, LineWidthThinsAndThickensInTheTemporary) {
  // Unchanged: the 4-pixel lines are resampled as they are (the share is 799 source
  // pixels wide on a 1000-pixel temporary, so about five pixels).
  RecordingCanvas unchanged = Page(1);
  const Stretch& u = unchanged.stretches[0];
  // Hairthin: one-pixel lines.
  m_settings.adjustLineWidth = true;
  m_settings.lineWidth = 0;
  RecordingCanvas hair = Page(1);
  ASSERT_EQ(hair.stretches.size(), 1u);
  const Stretch& h = hair.stretches[0];
  EXPECT_LT(h.dark, u.dark / 3);
  // k = 8: 1/8 inch lines. The trimmed picture's frame spans about 12 inches... the
  // temporary shows about 125 pixels per printed inch here, so n = floor(125 x 0.08325 +
  // 0.5) = 10 (five passes: lines 11 pixels wide).
  m_settings.lineWidth = 8;
  RecordingCanvas thick = Page(1);
  ASSERT_EQ(thick.stretches.size(), 1u);
  const Stretch& t = thick.stretches[0];
  EXPECT_GT(t.dark, 2 * u.dark);
  EXPECT_GE(ThickenWidth(8, t.size, t.target, kPage), 9);
}

// A share whose lines cannot be thinned is not printed at all rather than at the wrong width.
TEST_F(PrintRenderTest, ShareThatCannotBeThinnedIsNotPrintedUnthinned) {
  m_settings.adjustLineWidth = true;
  m_settings.lineWidth = 8;
  PrintJobRenderer r;
  ASSERT_TRUE(r.Begin(m_inputs, m_settings, kPage));
  RecordingCanvas canvas;
  {
    imaging::ScopedThinningAllocationFailure noMemory(0);
    EXPECT_FALSE(r.RenderPage(1, canvas));
  }
  EXPECT_TRUE(canvas.stretches.empty());
  RecordingCanvas again;
  EXPECT_TRUE(r.RenderPage(1, again));  // with memory back, the page prints
  EXPECT_EQ(again.stretches.size(), 1u);
}

TEST_F(PrintRenderTest, TrimFollowsTheLineSkeletonAndNumbersStayOnTheirPieces) {
  // The skeleton of the 4-pixel frame runs near its middle: pixels ~101/102 .. ~597/598.
  const KitRect trim = FindPrintTrim(m_work);
  EXPECT_NEAR(trim.left, 101, 1);
  EXPECT_NEAR(trim.top, 101, 1);
  EXPECT_NEAR(trim.right, 599, 1);
  EXPECT_NEAR(trim.bottom, 399, 1);
  // A piece labelled at the frame's centre (350, 250): with the trimmed picture spread over
  // 12 x 5 inches the centre of the lines is at 6 x 2.5 inches, and so is its number.
  PieceRecord rec;
  rec.labelX = 350;
  rec.labelY = 250;
  rec.number = 7;
  m_pieces.emplace(1, rec);
  m_settings.adjustLineWidth = true;
  m_settings.lineWidth = 0;
  m_settings.showNumbers = true;
  RecordingCanvas c = Page(1);
  ASSERT_EQ(c.numbers.size(), 1u);
  EXPECT_EQ(c.numbers[0].text, "7");
  // 600 device pixels minus half the 10 x 20 text; 250 minus half its height.
  EXPECT_NEAR(c.numbers[0].at.x, 595, 2);
  EXPECT_NEAR(c.numbers[0].at.y, 240, 2);
  // The lines' centre on the printed page: the temporary spans the frame's trimmed part.
  PrintJobRenderer r;
  ASSERT_TRUE(r.Begin(m_inputs, m_settings, kPage));
  EXPECT_EQ(r.NumberFrame().left, trim.left);
  EXPECT_EQ(r.Frame().width, trim.right - trim.left);
}

TEST_F(PrintRenderTest, PictureWithoutLinesPrintsWhole) {
  MakeWhite(m_work, 300, 200);
  EXPECT_EQ(FindPrintTrim(m_work), (KitRect{0, 0, 300, 200}));
}

// ---- the commands ----

class RecordingActions : public IPrintActions {
public:
  void RunPrint(const PreparedPrint& job, bool dialog) override {
    prints.push_back(job);
    dialogs.push_back(dialog);
  }
  void RunPreview(const PreparedPrint& job) override { previews.push_back(job); }
  void RunPrintSetup() override { ++setups; }
  PaperSpec DefaultPaper() const override { return paper; }

  PaperSpec paper;
  std::vector<PreparedPrint> prints;
  std::vector<bool> dialogs;
  std::vector<PreparedPrint> previews;
  int setups = 0;
};

class PrintCommandsTest : public testing::Test {
protected:
  void SetUp() override {
    platform::DocServices services;
    services.notifier = &m_notifier;
    services.profile = &m_profile;
    m_doc.SetServices(services);
    MakeWhite(m_doc.m_work, 750, 1000);
    m_doc.m_width = 7.5f;
    m_doc.m_height = 10.0f;
    m_doc.m_step = kStepSizeColor;
    m_commands = std::make_unique<PrintCommands>(
        m_profile, PrintViewState{[this] { return &m_doc; }, [this] { return m_showColors; }, [] { return false; }},
        &m_actions);
    m_commands->Register(m_target);
    m_commands->RegisterPrintSetup(m_target);
    m_router.SetTarget(platform::CommandRouter::Slot::View, &m_target);
  }

  fakes::FakeNotifier m_notifier;
  platform::MemoryProfile m_profile;
  CKorvalisDoc m_doc;
  bool m_showColors = false;
  RecordingActions m_actions;
  std::unique_ptr<PrintCommands> m_commands;
  platform::CommandTarget m_target;
  platform::CommandRouter m_router;
};

TEST_F(PrintCommandsTest, PrintAndPreviewOnlyAtTheLastStep) {
  m_doc.m_step = kStepBlackWhite;
  EXPECT_FALSE(m_router.QueryState(cmd::kFilePrint).enabled);
  EXPECT_FALSE(m_router.QueryState(cmd::kFilePrintPreview).enabled);
  EXPECT_FALSE(m_router.Execute(cmd::kFilePrint));
  EXPECT_TRUE(m_actions.prints.empty());
  m_doc.m_step = kStepSizeColor;
  EXPECT_TRUE(m_router.Execute(cmd::kFilePrint));
  EXPECT_TRUE(m_router.Execute(cmd::kFilePrintPreview));
  EXPECT_TRUE(m_router.Execute(cmd::kFilePrintDirect));
  ASSERT_EQ(m_actions.prints.size(), 2u);
  EXPECT_TRUE(m_actions.dialogs[0]);
  EXPECT_FALSE(m_actions.dialogs[1]);
  ASSERT_EQ(m_actions.previews.size(), 1u);
  // 7.5 x 10 on Letter with quarter-inch margins: portrait, one page.
  EXPECT_EQ(m_actions.prints[0].orientation, PageOrientation::Portrait);
  EXPECT_EQ(m_actions.prints[0].pages, 1);
  EXPECT_TRUE(m_router.Execute(cmd::kFilePrintSetup));
  EXPECT_EQ(m_actions.setups, 1);
}

TEST_F(PrintCommandsTest, SizeOfZeroRefusesWithTheMessage) {
  m_doc.m_width = 0.0f;
  EXPECT_TRUE(m_router.Execute(cmd::kFilePrintPreview));
  EXPECT_TRUE(m_actions.previews.empty());
  ASSERT_EQ(m_notifier.Boxes().size(), 1u);
  EXPECT_EQ(m_notifier.Boxes()[0].text, kSizeMustBePositive);
  EXPECT_EQ(m_notifier.Boxes()[0].icon, platform::Icon::None);
}

TEST_F(PrintCommandsTest, OrientationAndAlignmentAreRadioChoicesWrittenAtOnce) {
  EXPECT_EQ(m_router.QueryState(cmd::kOrientationAutomatic).check, 1);
  EXPECT_EQ(m_router.QueryState(cmd::kOrientationAutomatic).mark, platform::MarkKind::Radio);
  EXPECT_EQ(m_router.QueryState(cmd::kAlignCenterHorz).check, 1);
  EXPECT_EQ(m_router.QueryState(cmd::kAlignCenterVert).check, 1);
  EXPECT_TRUE(m_router.QueryState(cmd::kAlignLeft).enabled);
  struct Case {
    int id;
    const char* key;
    int value;
  } cases[] = {{cmd::kOrientationLandscape, kProfilePageOrientation, 2},
               {cmd::kOrientationPortrait, kProfilePageOrientation, 1},
               {cmd::kAlignRight, kProfileHorzAlignment, 2},
               {cmd::kAlignLeft, kProfileHorzAlignment, 0},
               {cmd::kAlignBottom, kProfileVertAlignment, 2},
               {cmd::kAlignTop, kProfileVertAlignment, 0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(m_router.Execute(c.id));
    EXPECT_EQ(m_profile.GetInt("", c.key, -9), c.value);
    EXPECT_EQ(m_router.QueryState(c.id).check, 1);
  }
  EXPECT_EQ(m_router.QueryState(cmd::kOrientationAutomatic).check, 0);
  // A new view reads them back.
  const PrintPreferences p = PrintPreferences::Load(m_profile);
  EXPECT_EQ(p.orientation, 1);
  EXPECT_EQ(p.horzAlignment, 0);
  EXPECT_EQ(p.vertAlignment, 0);
}

TEST_F(PrintCommandsTest, AutomaticOrientationTakesFewerPagesAndForcedStays) {
  m_doc.m_width = 10.0f;
  m_doc.m_height = 7.5f;
  m_commands->OnPrint();
  ASSERT_EQ(m_actions.prints.size(), 1u);
  EXPECT_EQ(m_actions.prints[0].orientation, PageOrientation::Landscape);
  EXPECT_EQ(m_actions.prints[0].pages, 1);
  m_commands->SetOrientation(1);
  m_commands->OnPrint();
  EXPECT_EQ(m_actions.prints[1].orientation, PageOrientation::Portrait);
  EXPECT_EQ(m_actions.prints[1].pages, 2);
  // A paper without printable room counts 0 pages both ways: portrait, and no division.
  m_commands->SetOrientation(0);
  m_actions.paper.marginLeftMm = 300;
  m_commands->OnPrint();
  EXPECT_EQ(m_actions.prints[2].orientation, PageOrientation::Portrait);
  EXPECT_EQ(m_actions.prints[2].pages, 0);
}

TEST_F(PrintCommandsTest, ManySheetsAskFirst) {
  m_doc.m_repeat = true;
  m_doc.m_repeatAcross = 20;
  m_doc.m_repeatDown = 20;
  m_notifier.Script({platform::Answer::Cancel, platform::Answer::Ok});
  m_commands->OnPrint();
  EXPECT_TRUE(m_actions.prints.empty());
  ASSERT_EQ(m_notifier.Boxes().size(), 1u);
  EXPECT_NE(m_notifier.Boxes()[0].text.find("sheets"), std::string::npos);
  m_commands->OnPrint();
  ASSERT_EQ(m_actions.prints.size(), 1u);
  EXPECT_GT(m_actions.prints[0].pages, 50);
  // The preview uses no paper and does not ask.
  m_commands->OnPrintPreview();
  EXPECT_EQ(m_notifier.Boxes().size(), 2u);
  EXPECT_EQ(m_actions.previews.size(), 1u);
}

TEST_F(PrintCommandsTest, JobSettingsFromViewProfileAndFrame) {
  m_profile.WriteInt("", kProfileLineWidth, 16);
  PrintJobSettings s = m_commands->MakeJobSettings();
  EXPECT_FALSE(s.colored);
  EXPECT_TRUE(s.adjustLineWidth);
  EXPECT_EQ(s.lineWidth, 16);
  EXPECT_FALSE(s.redLines);        // "tint" defaults to 0
  EXPECT_TRUE(s.showPageNumbers);  // "show page numbers" defaults to on
  // Show Colors with at least one piece makes a coloured print: no line adjustment.
  m_showColors = true;
  EXPECT_FALSE(m_commands->MakeJobSettings().colored);  // no pieces yet
  m_doc.m_pieces[1] = PieceRecord{};
  s = m_commands->MakeJobSettings();
  EXPECT_TRUE(s.colored);
  EXPECT_FALSE(s.adjustLineWidth);
  m_profile.WriteInt("", kProfileTint, 255);
  m_profile.WriteInt("", kProfileShowPageNumbers, 0);
  s = m_commands->MakeJobSettings();
  EXPECT_TRUE(s.redLines);
  EXPECT_FALSE(s.showPageNumbers);
  // The main window's own answers go first once it exists.
  struct Frame : IPrintSettings {
    bool PrintLinesRed() const override { return false; }
    bool ShowPageNumbers() const override { return true; }
  } frame;
  m_commands->SetFrameSettings(&frame);
  s = m_commands->MakeJobSettings();
  EXPECT_FALSE(s.redLines);
  EXPECT_TRUE(s.showPageNumbers);
}

}  // namespace
}  // namespace view
