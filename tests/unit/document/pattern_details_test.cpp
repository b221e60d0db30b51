#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "document/PatternDetails.h"
#include "imaging/byte_matrix.h"
#include "platform/TextLayout.h"

namespace {

constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr kit::ColorRef kBlack = 0x000000;

// What a printout did, kept by the print service (the device itself is gone afterwards).
struct PrinterLog {
  std::vector<std::string> calls;
  std::string drawnText;
  platform::PrintFont font;
  platform::PrintRect drawnRect, frame;
};

// A printer that records what the printout does; characters are 10 pixels wide, lines 20.
class RecordingPrinter final : public platform::IPrinterDevice {
public:
  explicit RecordingPrinter(PrinterLog& log)
      : calls(log.calls), drawnText(log.drawnText), font(log.font), drawnRect(log.drawnRect), frame(log.frame) {}
  std::vector<std::string>& calls;
  std::string& drawnText;
  platform::PrintFont& font;
  platform::PrintRect& drawnRect;
  platform::PrintRect& frame;

  int HorzRes() const override { return 2400; }
  int VertRes() const override { return 3150; }
  int LogPixelsX() const override { return 300; }
  int LogPixelsY() const override { return 300; }
  void SelectFont(const platform::PrintFont& f) override { font = f; }
  int DrawText(const std::string& text, platform::PrintRect& rect, unsigned flags) override {
    const auto lines = platform::LayoutText(text, rect.right - rect.left, 80,
                                            [](const std::string& s) { return static_cast<int>(s.size()) * 10; });
    const int height = static_cast<int>(lines.size()) * 20;
    if (flags & platform::kTextCalcRect) {
      rect.bottom = rect.top + height;
      calls.push_back("Measure");
    } else {
      drawnText = text;
      drawnRect = rect;
      calls.push_back("Draw");
    }
    return height;
  }
  void FrameRect(const platform::PrintRect& r) override {
    frame = r;
    calls.push_back("Frame");
  }
};

// A print service whose dialog ends as scripted; the job brackets the document and pages
// as a printer would, and a failing printer takes the page without it reaching paper.
class ScriptedPrintService final : public platform::IPrintService {
public:
  platform::PrintOutcome::Kind kind = platform::PrintOutcome::Kind::Printed;
  unsigned code = 0;
  std::string reason;
  PrinterLog log;
  bool printed = false;
  int asked = 0;
  platform::PrintOutcome PrintDocument(const std::string& name, int pages,
                                       const std::function<void(platform::IPrinterDevice&, int)>& drawPage) override {
    ++asked;
    platform::PrintOutcome outcome{kind, code, reason};
    if (kind == platform::PrintOutcome::Kind::Cancelled || kind == platform::PrintOutcome::Kind::DialogFailed)
      return outcome;
    RecordingPrinter device(log);
    log.calls.push_back("StartDoc " + name);
    for (int page = 1; page <= pages; ++page) {
      log.calls.push_back("StartPage");
      drawPage(device, page);
      log.calls.push_back("EndPage");
    }
    log.calls.push_back("EndDoc");
    printed = kind == platform::PrintOutcome::Kind::Printed;
    return outcome;
  }
};

class DetailsTest : public testing::Test {
protected:
  void SetUp() override {
    g_nextPieceId = 0;
    platform::DocServices s;
    s.notifier = &env.notifier;
    s.notices = &env.notices;
    s.profile = &env.profile;
    s.printer = &printers;
    env.doc.SetServices(s);
  }
  void TearDown() override { g_nextPieceId = 0; }

  // A white picture with a closed square line, 3 pixels thick, whose middle runs 80 pixels
  // a side; printed 10 x 10 inches on 100 x 100 pixels, so one pixel is a tenth of an inch.
  void MakeSquareFrame() {
    CKorvalisDoc& d = env.doc;
    MakePicture(d.m_work, 100, 100, kWhite);
    for (int i = 9; i <= 91; ++i)
      for (int t = 0; t < 3; ++t) {
        d.m_work.SetPixel(kBlack, i, 9 + t), d.m_work.SetPixel(kBlack, i, 89 + t);
        d.m_work.SetPixel(kBlack, 9 + t, i), d.m_work.SetPixel(kBlack, 89 + t, i);
      }
    d.m_width = 10.0f;
    d.m_height = 10.0f;
    d.m_step = kStepSizeColor;
  }

  // A map of the working image's size with the given id over an inclusive box.
  void PaintId(int id, int l, int t, int r, int b) {
    CKorvalisDoc& d = env.doc;
    if (!d.m_pieceMap.IsValid()) MakePicture(d.m_pieceMap, d.m_work.m_width, d.m_work.m_height, 0x0000FF);
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) d.m_pieceMap.SetPixel(kit::MakeColorRef(255, id & 0xFF, id >> 8), x, y);
  }
  PieceRecord& Record(int id, int l, int t, int r, int b, int number, kit::ColorRef colour) {
    PieceRecord& rec = env.doc.m_pieces[id];
    rec.left = l, rec.top = t, rec.right = r, rec.bottom = b;
    rec.number = number;
    rec.glass.m_color = colour;
    return rec;
  }

  DocEnv env;
  ScriptedPrintService printers;
};

TEST_F(DetailsTest, ReportWithoutPiecesGivesSizeLengthAndNote) {
  MakeSquareFrame();
  const std::string report = BuildPatternDetailsReport(env.doc);
  // About 4 x 80 pixels of thinned line at a tenth of an inch, times 1.03: 33 inches, 3 feet.
  EXPECT_EQ(report.rfind("Size: 10.00\" x 10.00\"\n\nApproximate length of all lines: 3'", 0), 0u) << report;
  EXPECT_EQ(report.find("Approximate materials needed:"), std::string::npos);
  EXPECT_NE(report.find(kDetailsNote), std::string::npos);
}

TEST_F(DetailsTest, MetricReportRoundsCentimetresUp) {
  MakeSquareFrame();
  env.doc.m_units = kUnitsCentimetres;
  env.doc.m_width = 20.0f * 0.3937f;
  env.doc.m_height = 10.0f * 0.3937f;
  const std::string report = BuildPatternDetailsReport(env.doc);
  EXPECT_EQ(report.rfind("Size: 20.00 cm x 10.00 cm", 0), 0u) << report;
  const std::string label = "Approximate length of all lines: ";
  const std::size_t at = report.find(label);
  ASSERT_NE(at, std::string::npos);
  const std::size_t unit = report.find(" cm\n", at);
  ASSERT_NE(unit, std::string::npos);
  const int cm = std::stoi(report.substr(at + label.size(), unit - at - label.size()));
  // 320 +- 12 line pixels at 0.05905 inch, times 1.03, in whole centimetres rounded up.
  EXPECT_GE(cm, 47);
  EXPECT_LE(cm, 52);
}

TEST_F(DetailsTest, GlassAreaIsTheSmallestTurnedBox) {
  CKorvalisDoc& d = env.doc;
  MakePicture(d.m_work, 60, 60, kWhite);
  PaintId(1, 5, 5, 14, 14);  // a square whose boundary spans 10 pixels each way
  Record(1, 5, 5, 14, 14, 1, 0xFF);
  EXPECT_FLOAT_EQ(d.GetPieceGlassArea(1), 81.0f);

  // A diamond |dx| + |dy| <= 10: 20 x 20 upright, about 14 x 14 turned by 45 degrees.
  for (int y = 20; y <= 40; ++y)
    for (int x = 20; x <= 40; ++x)
      if (std::abs(x - 30) + std::abs(y - 30) <= 10) PaintId(2, x, y, x, y);
  Record(2, 20, 20, 40, 40, 2, 0xFF00);
  const float diamond = d.GetPieceGlassArea(2);
  EXPECT_GT(diamond, 190.0f);
  EXPECT_LT(diamond, 210.0f);

  // The first and last rows and columns never count: a band along the bottom edge keeps
  // only its top edge as boundary, a line without breadth; a piece lying only in the first
  // row has none at all.
  PaintId(3, 0, 50, 59, 59);
  Record(3, 0, 50, 59, 59, 3, 0xFF0000);
  EXPECT_EQ(d.GetPieceGlassArea(3), 0.0f);
  PaintId(4, 0, 0, 59, 0);
  Record(4, 0, 0, 59, 0, 4, 0xFF0000);
  EXPECT_EQ(d.GetPieceGlassArea(4), 0.0f);
}

TEST_F(DetailsTest, MaterialsAreGroupedByGlassAndSortedByArea) {
  CKorvalisDoc& d = env.doc;
  MakePicture(d.m_work, 120, 120, kWhite);
  d.m_width = 12.0f;  // a tenth of an inch a pixel
  d.m_height = 12.0f;
  const kit::ColorRef red = kit::MakeColorRef(255, 0, 0), blue = kit::MakeColorRef(0, 0, 255);
  // Three red squares numbered 4, 5, 6 (81 square pixels each) and one big blue one, 7.
  PaintId(1, 5, 5, 14, 14), Record(1, 5, 5, 14, 14, 5, red);
  PaintId(2, 20, 5, 29, 14), Record(2, 20, 5, 29, 14, 4, red);
  PaintId(3, 35, 5, 44, 14), Record(3, 35, 5, 44, 14, 6, red);
  PaintId(9, 10, 30, 109, 109), Record(9, 10, 30, 109, 109, 7, blue);
  const std::string report = BuildPatternDetailsReport(d);
  const std::size_t heading = report.find("\n\nApproximate materials needed:\n");
  ASSERT_NE(heading, std::string::npos);
  const std::size_t blueLine = report.find("\n7\t");
  const std::size_t redLine = report.find("\n4-6\t");
  ASSERT_NE(blueLine, std::string::npos) << report;
  ASSERT_NE(redLine, std::string::npos) << report;
  EXPECT_LT(blueLine, redLine);  // largest area first
  // 3 x 81 square pixels at 0.01 square inch each, over 144: 0.0169 square feet.
  EXPECT_NE(report.find("\n4-6\t0.02 sq. ft.\t"), std::string::npos) << report;
  // 99 x 79 = 7821 square pixels: 0.54 square feet.
  EXPECT_NE(report.find("\n7\t0.54 sq. ft.\t"), std::string::npos) << report;

  d.m_units = kUnitsCentimetres;
  const std::string metric = BuildPatternDetailsReport(d);
  EXPECT_NE(metric.find("\n7\t0.050 sq. m.\t"), std::string::npos) << metric;
}

TEST_F(DetailsTest, AnEmptyPictureGivesASoundReport) {
  CKorvalisDoc& d = env.doc;
  d.m_work.Free();
  d.m_width = 0.0f;
  d.m_height = 0.0f;
  d.m_pieces[5].number = 1;
  const std::string report = BuildPatternDetailsReport(d);
  EXPECT_EQ(report.find("nan"), std::string::npos) << report;
  EXPECT_EQ(report.find("inf"), std::string::npos) << report;
  EXPECT_NE(report.find("Approximate length of all lines: 0'"), std::string::npos) << report;
  EXPECT_NE(report.find("\n1\t0.00 sq. ft.\t"), std::string::npos) << report;
}

TEST_F(DetailsTest, YesPrintsOnePageCentredAndFramed) {
  MakeSquareFrame();
  env.doc.SetPathName("/tmp/rose.kvp", false);
  env.notifier.Script({platform::Answer::Yes});
  env.doc.OnPatternDetails();
  ASSERT_EQ(env.notifier.Boxes().size(), 1u);
  const platform::MessageBox& box = env.notifier.Boxes()[0];
  EXPECT_EQ(box.caption, "Pattern Details");
  EXPECT_EQ(box.buttons, platform::Buttons::YesNo);
  EXPECT_EQ(box.icon, platform::Icon::Information);
  EXPECT_NE(box.text.find("\n\nDo you want to print this information?"), std::string::npos);

  ASSERT_TRUE(printers.printed);
  const PrinterLog& p = printers.log;
  const std::vector<std::string> expected = {
      "StartDoc rose Glass List", "StartPage", "Measure", "Draw", "Frame", "EndPage", "EndDoc"};
  EXPECT_EQ(p.calls, expected);
  EXPECT_EQ(p.font.face, "Arial");
  EXPECT_EQ(p.font.height, -50);  // a sixth of an inch at 300 pixels per inch
  EXPECT_EQ(p.drawnText.rfind("Korvalis Pattern Details for \"rose\"\n\nSize: 10.00\"", 0), 0u);
  EXPECT_EQ(p.drawnText.substr(p.drawnText.size() - 22), "\n\nwww.korvalis.example");
  EXPECT_EQ(p.drawnRect.left, 400);
  EXPECT_EQ(p.drawnRect.right, 2000);
  // Centred: as much room above as below.
  EXPECT_NEAR(p.drawnRect.top, 3150 - p.drawnRect.bottom, 1);
  EXPECT_EQ(p.frame.left, 400 - 75);
  EXPECT_EQ(p.frame.top, p.drawnRect.top - 75);
}

TEST_F(DetailsTest, NoOrCancelPrintsNothingAndAFailedDialogSaysSo) {
  MakeSquareFrame();
  env.notifier.Script({platform::Answer::No});
  env.doc.OnPatternDetails();
  EXPECT_EQ(printers.asked, 0);

  printers.kind = platform::PrintOutcome::Kind::Cancelled;
  env.notifier.Script({platform::Answer::Yes});
  env.doc.OnPatternDetails();
  EXPECT_EQ(printers.asked, 1);
  EXPECT_EQ(env.notifier.Boxes().size(), 2u);  // just the two reports

  printers.kind = platform::PrintOutcome::Kind::DialogFailed;
  printers.code = 0x100B;
  env.notifier.Script({platform::Answer::Yes});
  env.doc.OnPatternDetails();
  ASSERT_EQ(env.notifier.Boxes().size(), 4u);
  EXPECT_EQ(env.notifier.Boxes()[3].text, "Error in PrintDialog: 0000100B");
  EXPECT_EQ(env.notifier.Boxes()[3].buttons, platform::Buttons::Ok);
}

// A printer that takes the job and fails to print it must not pass for one that printed:
// the report says it was not printed, with the print system's reason when it gave one.
TEST_F(DetailsTest, AFailingPrinterSaysTheReportWasNotPrinted) {
  MakeSquareFrame();
  printers.kind = platform::PrintOutcome::Kind::NotPrinted;
  env.notifier.Script({platform::Answer::Yes});
  env.doc.OnPatternDetails();
  ASSERT_EQ(env.notifier.Boxes().size(), 2u);
  EXPECT_EQ(env.notifier.Boxes()[1].text, kDetailsNotPrinted);

  printers.reason = "Error while printing: cannot open /nowhere/details.pdf";
  env.notifier.Script({platform::Answer::Yes});
  env.doc.OnPatternDetails();
  ASSERT_EQ(env.notifier.Boxes().size(), 4u);
  EXPECT_EQ(env.notifier.Boxes()[3].text, std::string(kDetailsNotPrinted) + "\n\n" + printers.reason);
  EXPECT_FALSE(env.doc.IsModified());
}

// Lines that cannot be thinned are not measured: counted unthinned they would come out
// several times too long.
TEST_F(DetailsTest, LinesThatCannotBeThinnedAreNotMeasured) {
  MakeSquareFrame();
  std::string report;
  {
    imaging::ScopedThinningAllocationFailure noMemory(0);
    report = BuildPatternDetailsReport(env.doc);
  }
  EXPECT_NE(report.find("Approximate length of all lines: unknown"), std::string::npos) << report;
  EXPECT_EQ(report.rfind("Size: 10.00\" x 10.00\"", 0), 0u);
  EXPECT_NE(report.find(kDetailsNote), std::string::npos);
}

}  // namespace
