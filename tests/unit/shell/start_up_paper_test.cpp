// Start-up takes the paper of the user's environment and nothing else: pattern files and
// typed sizes are read and written with the C locale's numbers. Locales are built for the
// test with localedef (read through LOCPATH).
#include <gtest/gtest.h>

#include <langinfo.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/StartUp.h"

namespace fs = std::filesystem;

namespace {

// The environment and the process's locale put back as they were after each case.
class StartUpPaper : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/korvalis-paper-XXXXXX";
    m_dir = ::mkdtemp(tmpl);
    for (const char* name : {"LC_ALL", "LC_PAPER", "LC_NUMERIC", "LANG", "LOCPATH"}) {
      const char* v = std::getenv(name);
      m_saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
      ::unsetenv(name);
    }
    ::setenv("LOCPATH", m_dir.c_str(), 1);
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    for (const auto& [name, value] : m_saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
    fs::remove_all(m_dir);
  }

  // A locale whose paper is `widthMm` x `heightMm` and whose numbers use a decimal comma.
  bool MakeLocale(const std::string& name, int widthMm, int heightMm) {
    const fs::path source = m_dir / (name + ".src");
    std::ofstream(source) << "LC_PAPER\nheight " << heightMm << "\nwidth " << widthMm << "\nEND LC_PAPER\n"
                          << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\n"
                          << "grouping 3;3\nEND LC_NUMERIC\n";
    const std::string command =
        "localedef -c -i '" + source.string() + "' '" + (m_dir / name).string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
    return fs::exists(m_dir / name / "LC_PAPER");
  }

  static int PaperWidthMm() { return static_cast<int>(reinterpret_cast<std::intptr_t>(nl_langinfo(_NL_PAPER_WIDTH))); }
  static std::string OneAndAHalf() {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return text;
  }

  fs::path m_dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Whichever variable names the locale (LC_ALL stands over LC_PAPER, which stands over LANG),
// the paper is taken and the numbers stay C.
TEST_F(StartUpPaper, TakesThePaperOfTheEnvironmentAndKeepsTheNumbersC) {
  if (!MakeLocale("letterpaper", 216, 279)) GTEST_SKIP() << "localedef could not build a locale";
  for (const char* variable : {"LC_PAPER", "LANG", "LC_ALL"}) {
    SCOPED_TRACE(variable);
    std::setlocale(LC_ALL, "C");
    ::setenv(variable, "letterpaper", 1);
    EXPECT_EQ(shell::TakePaperFromEnvironment(), "letterpaper");
    EXPECT_EQ(PaperWidthMm(), 216);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    EXPECT_EQ(OneAndAHalf(), "1.5");
    ::unsetenv(variable);
  }
}

// A locale that is not installed leaves the C locale's paper (A4 for the print system), and
// start-up goes on; no locale named at all is the same.
TEST_F(StartUpPaper, ALocaleThatIsNotThereLeavesTheCPaper) {
  std::setlocale(LC_ALL, "C");
  ::setenv("LC_PAPER", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(shell::TakePaperFromEnvironment(), "C");
  EXPECT_EQ(OneAndAHalf(), "1.5");
  ::unsetenv("LC_PAPER");
  EXPECT_EQ(shell::TakePaperFromEnvironment(), "C");
}

}  // namespace
