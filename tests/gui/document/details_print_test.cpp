/*
 * Prints a two-piece pattern through the wx print service into a PostScript file, then reads that
 * file back with Ghostscript. The path comes from an environment variable set just before
 * OnPatternDetails and cleared just after it. Ghostscript's bbox device writes one bounding-box
 * line per page, and its txtwrite device writes the page text. Capture and CountOf turn that
 * output into strings and counts.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/PatternDetails.h"
#include "platform/wx/WxPrinter.h"
#include "unit/document/doc_test_support.h"

namespace fs = std::filesystem;

namespace {

// Returns the command's standard output, or an empty string when the pipe cannot be opened; stderr
// is included only where the command redirects it.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
  pclose(p);
  return out;
}

int CountOf(const std::string& text, const std::string& what) {
  int n = 0;
  // Each search restarts one past the last match, so overlapping matches count: "aa" in "aaa"
  // gives 2.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Pattern Details printed through the real wx printing path into a PostScript file, then
// read back with Ghostscript: one page, holding the heading, the size, the line length,
// each glass and the product site.
TEST(DetailsPrint, OnePageWithEveryLineOfTheReport) {
  char tmpl[] = "/tmp/kvp-print-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const fs::path dir = tmpl;
  const fs::path ps = dir / "details.ps";
  ASSERT_EQ(setenv(platform::kPrintToFileVariable, ps.c_str(), 1), 0);

  DocEnv env;
  platform::WxPrintService printers;
  platform::DocServices s;
  s.notifier = &env.notifier;
  s.notices = &env.notices;
  s.profile = &env.profile;
  s.printer = &printers;
  env.doc.SetServices(s);

  CKorvalisDoc& d = env.doc;
  MakePicture(d.m_work, 100, 100, 0xFFFFFF);
  // Lines three pixels thick, an outline at 9 and 89 and a bar at 50, split the white picture into
  // the two pieces filled below.
  for (int i = 9; i <= 91; ++i)
    for (int t = 0; t < 3; ++t) {
      d.m_work.SetPixel(0, i, 9 + t), d.m_work.SetPixel(0, i, 89 + t);
      d.m_work.SetPixel(0, 9 + t, i), d.m_work.SetPixel(0, 89 + t, i);
      d.m_work.SetPixel(0, 50 + t, i);
    }
  ASSERT_EQ(d.m_colored.CopyFrom(d.m_work), 0);
  d.BuildPieceMap();
  d.m_step = kStepSizeColor;
  d.m_width = 10.0f;
  d.m_height = 10.0f;
  d.SetPathName((dir / "Rose.kvp").string(), false);
  CGlass red, blue;
  red.m_color = kit::MakeColorRef(255, 0, 0);
  blue.m_color = kit::MakeColorRef(0, 0, 255);
  ASSERT_TRUE(d.FillPiece({30, 50}, red, 32));
  ASSERT_TRUE(d.FillPiece({70, 50}, blue, 32));

  env.notifier.Script({platform::Answer::Yes});
  d.OnPatternDetails();
  unsetenv(platform::kPrintToFileVariable);
  ASSERT_TRUE(fs::exists(ps));

  const std::string pages =
      Capture("timeout 120 gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox '" + ps.string() + "' 2>&1");
  // One %%BoundingBox line per page, so a count of 1 means the report fits on one page.
  EXPECT_EQ(CountOf(pages, "%%BoundingBox"), 1) << pages;

  const std::string text =
      Capture("timeout 120 gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=txtwrite -sOutputFile=- '" + ps.string() + "'");
  EXPECT_NE(text.find("Korvalis Pattern Details for \"Rose\""), std::string::npos) << text;
  EXPECT_NE(text.find("Size: 10.00\" x 10.00\""), std::string::npos) << text;
  EXPECT_NE(text.find("Approximate length of all lines:"), std::string::npos) << text;
  EXPECT_NE(text.find(red.Describe()), std::string::npos) << text;
  EXPECT_NE(text.find(blue.Describe()), std::string::npos) << text;
  // One area line per filled glass, so red and blue give 2.
  EXPECT_EQ(CountOf(text, "sq. ft."), 2) << text;
  EXPECT_NE(text.find("www.korvalis.example"), std::string::npos) << text;
  fs::remove_all(dir);
}

}  // namespace
