/*
 * Tests TipReader, which reads tips from tips.txt in a folder and keeps its place across showings
 * in the profile's Tip section. FilePos is the offset just past the last tip shown, stored when
 * the reader goes away; TimeStamp is the file's time in ctime's form, so a replaced file can be
 * noticed; StartUp is stored by StoreShowAtStartup. Each test writes a file into a fresh temporary
 * folder, and Show builds one reader per call, standing for one showing. Empty lines, lines
 * starting with ';', a space or a tab, and a leading byte-order mark are skipped; long lines come
 * in 999-byte pieces; reading wraps to the top. The text helpers TipDisplayText and TipTimeText
 * are tested last.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Profile.h"
#include "shell/TipReader.h"
#include "support/FakeNotifier.h"

namespace {

namespace fs = std::filesystem;
using shell::TipReader;

// Every test gets its own temporary folder, so stored positions and stamps never leak between
// tests.
class TipReaderTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is kept in a
    // writable string.
    std::string pattern = (fs::temp_directory_path() / "korvalis-tips-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    m_folder = pattern + "/";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form keeps teardown from throwing when some test has left an odd entry
    // behind.
    fs::remove_all(m_folder, ec);
  }

  std::string TipsPath() const { return m_folder + "tips.txt"; }
  // Binary mode with truncation writes the bytes exactly, "\r\n" included, over any earlier
  // content.
  void WriteTips(const std::string& bytes, const std::string& path = {}) {
    std::ofstream out(path.empty() ? TipsPath() : path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // The tips of one showing: the first, then `presses` more with Next.
  std::vector<std::string> Show(int presses) {
    // A fresh reader per call, whose destruction at return stores FilePos.
    TipReader reader(m_folder, m_profile, m_notifier);
    std::vector<std::string> seen{reader.Tip()};
    for (int i = 0; i < presses; ++i) {
      reader.NextTip();
      seen.push_back(reader.Tip());
    }
    return seen;
  }
  // -99 marks "nothing stored", since no real offset is negative.
  int StoredPos() const { return m_profile.GetInt("Tip", "FilePos", -99); }

  std::string m_folder;
  platform::MemoryProfile m_profile;
  fakes::FakeNotifier m_notifier;
};

using Tips = std::vector<std::string>;

// The stamp exists as soon as a reader opens the file. FilePos and StartUp do not.
TEST_F(TipReaderTest, FirstShowingTicksTheBoxShowsTheFirstTipAndStampsTheFile) {
  WriteTips("; comment\nOne\nTwo\nThree\n");
  {
    TipReader reader(m_folder, m_profile, m_notifier);
    EXPECT_TRUE(reader.HasFile());
    EXPECT_TRUE(reader.ShowAtStartup());
    EXPECT_EQ(reader.Tip(), "One\n");
    // ctime's text: weekday, month, day, time, year.
    const std::string stamp = m_profile.GetString("Tip", "TimeStamp", "");
    EXPECT_EQ(stamp.size(), 24u) << stamp;
    EXPECT_FALSE(m_profile.Has("Tip", "FilePos"));  // written when the showing ends
    EXPECT_FALSE(m_profile.Has("Tip", "StartUp"));  // written only by Close
  }
  // "; comment\nOne\n" is 14 bytes, which is the offset just past the first tip shown.
  EXPECT_EQ(StoredPos(), static_cast<int>(std::string("; comment\nOne\n").size()));
  EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The skipped lines here are a comment, an empty line, a space-indented line, a tab-indented line,
// "\r\n" and " \n". Four presses go round the three tips and start again.
TEST_F(TipReaderTest, NextGoesThroughTheTipsAndWrapsSkippingLinesThatAreNotTips) {
  // Every kind of line that is not a tip, between and around three tips.
  WriteTips(";heading\n\nOne\n  indented\n\tTabbed\n;note\nTwo\n\r\n \nThree\n;last\n\n");
  EXPECT_EQ(Show(4), (Tips{"One\n", "Two\n", "Three\n", "One\n", "Two\n"}));
  EXPECT_TRUE(m_notifier.Boxes().empty());
}

// "One\nTwo\n" is 8 bytes, so the next showing starts at "Three". It then stores 14, the end of
// the file, and the showing after that wraps to "One".
TEST_F(TipReaderTest, NextShowingGoesOnAfterTheLastTipShown) {
  WriteTips("One\nTwo\nThree\n");
  EXPECT_EQ(Show(1), (Tips{"One\n", "Two\n"}));
  EXPECT_EQ(StoredPos(), 8);
  EXPECT_EQ(Show(0), (Tips{"Three\n"}));
  EXPECT_EQ(Show(0), (Tips{"One\n"}));  // the stored position was the end: wrap to the first
}

// The final "Two" keeps its missing newline as read.
TEST_F(TipReaderTest, LastLineWithoutNewlineIsATipAndWraps) {
  WriteTips("One\nTwo");
  EXPECT_EQ(Show(2), (Tips{"One\n", "Two", "One\n"}));
}

// A 1500-byte line gives a 999-byte piece first. The remainder is shown as a tip of its own only
// when it starts like a tip; starting with a space, ';' or a tab, it is skipped like any such
// line.
TEST_F(TipReaderTest, LongLinesAreReadInPiecesOf999Bytes) {
  struct Case {
    std::string rest;  // what follows the first 999 bytes of a 1500-byte line
    Tips expected;
  } cases[] = {
      {std::string(501, 'b'), {"", "", "Next\n", ""}},  // filled in below
      {" indented rest", {}},
      {";rest", {}},
      {"\trest", {}},
  };
  // In case 0 the remainder of 501 'b's plus its newline is the second tip. In the other cases
  // "Next" follows the head directly.
  const std::string head(999, 'a');
  cases[0].expected = {head, std::string(501, 'b') + "\n", "Next\n", head};
  for (int i = 1; i < 4; ++i) cases[i].expected = {head, "Next\n", head, "Next\n"};
  for (const Case& c : cases) {
    WriteTips(head + c.rest + "\nNext\n");
    // A fresh profile drops the previous case's stamp and position, so each case starts at the
    // top.
    m_profile = platform::MemoryProfile();
    EXPECT_EQ(Show(3), c.expected) << c.rest.substr(0, 12);
  }
}

// Worked positions in "First tip\nSecond tip\n" (21 bytes): 0 and 10 start lines; 21 and beyond
// wrap; 3 reads "st tip\n" as a line; 17 reads "tip\n"; 16 reads " tip\n", which is skipped as
// indented before wrapping; 9 sits on a newline, an empty line, which is skipped.
TEST_F(TipReaderTest, StoredPositionPastTheEndOrInsideALine) {
  WriteTips("First tip\nSecond tip\n");
  Show(0);  // stamps the file
  struct Case {
    int pos;
    std::string first;
  } cases[] = {
      {0, "First tip\n"},      {10, "Second tip\n"},    {21, "First tip\n"},  // at the end
      {100000, "First tip\n"},                                                // beyond it
      {3, "st tip\n"},                                   // the file was edited in place: the rest of the line is a line
      {10 + 7, "tip\n"},       {10 + 6, "First tip\n"},  // " tip": skipped as an indented line, then round
      {9, "Second tip\n"},                               // on the newline: an empty line, skipped
  };
  for (const Case& c : cases) {
    m_profile.WriteInt("Tip", "FilePos", c.pos);
    EXPECT_EQ(Show(0).front(), c.first) << c.pos;
  }
  EXPECT_TRUE(m_notifier.Boxes().empty());
}

// A negative stored position shows an empty first tip and one kTipsTrouble box with just Ok. The
// following Next starts again from the top.
TEST_F(TipReaderTest, NegativeStoredPositionIsReportedAndNextStartsFromTheTop) {
  WriteTips("One\nTwo\n");
  Show(0);
  m_profile.WriteInt("Tip", "FilePos", -5);
  EXPECT_EQ(Show(1), (Tips{"", "One\n"}));
  EXPECT_EQ(m_notifier.Texts(), (std::vector<std::string>{shell::texts::kTipsTrouble}));
  EXPECT_EQ(m_notifier.Boxes()[0].buttons, platform::Buttons::Ok);
  EXPECT_EQ(m_notifier.Boxes()[0].caption, "");  // the application's name
}

// A stamp that no longer matches the file sends the reader back to the first tip and stores the
// file's own stamp. The next showing therefore goes on normally.
TEST_F(TipReaderTest, ADifferentStampRestartsAtTheFirstTip) {
  WriteTips("One\nTwo\nThree\n");
  Show(1);
  m_profile.WriteString("Tip", "TimeStamp", "Mon Jan  1 00:00:00 2001");
  EXPECT_EQ(Show(0), (Tips{"One\n"}));
  EXPECT_NE(m_profile.GetString("Tip", "TimeStamp", ""), "Mon Jan  1 00:00:00 2001");
  EXPECT_EQ(Show(0), (Tips{"Two\n"}));  // the new stamp was stored
}

// The stamp is the file's birth (or, failing that, modification) time, never its change
// time: a chmod a second later keeps the place, a new file renamed over the old restarts.
TEST_F(TipReaderTest, ReplacedFileRestartsButChmodAndEditsInPlaceDoNot) {
  WriteTips("One\nTwo\nThree\n");
  Show(0);
  const std::string firstStamp = m_profile.GetString("Tip", "TimeStamp", "");
  // A wait of over a second, so a time stored to the second would differ if anything read a new
  // time.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));

  ASSERT_EQ(::chmod(TipsPath().c_str(), 0600), 0);
  EXPECT_EQ(Show(0), (Tips{"Two\n"}));
  {
    // Rewritten in place, a second later: same file, same birth.
    std::fstream io(TipsPath(), std::ios::in | std::ios::out | std::ios::binary);
    io.seekp(0);
    io << "Uno";
  }
  EXPECT_EQ(Show(0), (Tips{"Three\n"}));
  EXPECT_EQ(m_profile.GetString("Tip", "TimeStamp", ""), firstStamp);

  const std::string fresh = m_folder + "tips.new";
  WriteTips("Alpha\nBeta\n", fresh);
  ASSERT_EQ(std::rename(fresh.c_str(), TipsPath().c_str()), 0);
  EXPECT_EQ(Show(0), (Tips{"Alpha\n"}));
  EXPECT_NE(m_profile.GetString("Tip", "TimeStamp", ""), firstStamp);
}

// Each case leaves something that is not a readable file at the tips path. The reader must show
// kTipsFileMissing for both tips and write nothing until StoreShowAtStartup, which stores only
// StartUp.
TEST_F(TipReaderTest, MissingOrUnusableFileSaysSoAndStoresNothingButTheBox) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"missing", [](const std::string&) {}},
      {"folder", [](const std::string& p) { fs::create_directory(p); }},
      {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"dangling link", [](const std::string& p) { fs::create_symlink("nowhere.txt", p); }},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    fs::remove_all(TipsPath(), ec);
    c.make(TipsPath());
    m_profile = platform::MemoryProfile();
    {
      TipReader reader(m_folder, m_profile, m_notifier);
      EXPECT_FALSE(reader.HasFile()) << c.what;
      EXPECT_EQ(reader.Tip(), shell::texts::kTipsFileMissing) << c.what;
      reader.NextTip();
      EXPECT_EQ(reader.Tip(), shell::texts::kTipsFileMissing) << c.what;
      EXPECT_EQ(m_profile.WriteCount(), 0) << c.what;
      reader.StoreShowAtStartup(false);
    }
    EXPECT_FALSE(m_profile.Has("Tip", "FilePos")) << c.what;
    EXPECT_FALSE(m_profile.Has("Tip", "TimeStamp")) << c.what;
    EXPECT_EQ(m_profile.GetInt("Tip", "StartUp", -1), 1) << c.what;
  }
  EXPECT_TRUE(m_notifier.Boxes().empty());
}

// Files holding no tip at all. From the start, from the end, or far past it, one pass finds
// nothing, so every tip shown is kTipsTrouble, and no box appears, unlike the negative position
// case.
TEST_F(TipReaderTest, FileWithoutATipEndsTheSearch) {
  const std::string cases[] = {
      "",
      "\n\n\n",
      "; only\n; comments\n",
      " indented\n\tand tabbed",
      "\xEF\xBB\xBF",
      "\xEF\xBB\xBF; comment after a byte-order mark\n",
      "\r\n\r\n",
  };
  for (const std::string& bytes : cases) {
    WriteTips(bytes);
    for (int pos : {0, static_cast<int>(bytes.size()), 1000}) {
      m_profile = platform::MemoryProfile();
      Show(0);  // stamp
      m_profile.WriteInt("Tip", "FilePos", pos);
      EXPECT_EQ(Show(2), (Tips{shell::texts::kTipsTrouble, shell::texts::kTipsTrouble, shell::texts::kTipsTrouble}))
          << testing::PrintToString(bytes) << " at " << pos;
    }
  }
  EXPECT_TRUE(m_notifier.Boxes().empty());
}

// The byte-order mark is dropped and "\r\n" endings read as "\n", while the "\r\n" line and the
// ";c" comment are skipped.
TEST_F(TipReaderTest, WindowsLineEndsAndAByteOrderMarkAreReadAsText) {
  WriteTips("\xEF\xBB\xBFOne\r\n\r\n;c\r\nTwo\r\n");
  EXPECT_EQ(Show(2), (Tips{"One\n", "Two\n", "One\n"}));
}

// Worked mapping: show true is stored as 0 and show false as 1, and a new reader reads the choice
// back.
TEST_F(TipReaderTest, CloseStoresTheBoxAndTheNextShowingShowsIt) {
  WriteTips("One\n");
  for (bool show : {false, true, false}) {
    {
      TipReader reader(m_folder, m_profile, m_notifier);
      reader.StoreShowAtStartup(show);
    }
    EXPECT_EQ(m_profile.GetInt("Tip", "StartUp", -1), show ? 0 : 1);
    TipReader again(m_folder, m_profile, m_notifier);
    EXPECT_EQ(again.ShowAtStartup(), show);
  }
  // Any stored value other than 0 counts as "do not show".
  m_profile.WriteInt("Tip", "StartUp", 7);
  EXPECT_FALSE(TipReader(m_folder, m_profile, m_notifier).ShowAtStartup());
}

// About 10 MB of comment lines must end after one pass rather than loop.
TEST_F(TipReaderTest, BigAndBinaryFilesEndWithoutLoopingOrCrashing) {
  // 10 MB of comment lines: no tip, one pass, then the message.
  std::string comments;
  while (comments.size() < 10u << 20) comments += "; nothing to see here, just a comment line\n";
  WriteTips(comments);
  EXPECT_EQ(Show(1), (Tips{shell::texts::kTipsTrouble, shell::texts::kTipsTrouble}));

  // One line of 5000 characters: five pieces, then round again.
  std::string line;
  for (int i = 0; i < 5000; ++i) line.push_back(static_cast<char>('a' + i % 26));
  WriteTips(line);
  // 5000 characters make five pieces of 999 (4995 bytes) and a sixth of 5, and the stored end
  // wraps the next showing to the first piece.
  const Tips pieces = Show(5);
  ASSERT_EQ(pieces.size(), 6u);
  EXPECT_EQ(pieces[0], line.substr(0, 999));
  EXPECT_EQ(pieces[4], line.substr(4 * 999, 999));
  EXPECT_EQ(pieces[5], line.substr(5 * 999));
  EXPECT_EQ(Show(0).front(), line.substr(0, 999));

  // Binary bytes, NULs included, are kept as read; showing them gives valid text.
  std::string binary;
  // A spread of all byte values, NULs included. Each tip must be non-empty and at most 999 bytes,
  // and its display text must hold no NUL.
  for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919) & 0xFF));
  WriteTips(binary);
  m_profile = platform::MemoryProfile();
  TipReader reader(m_folder, m_profile, m_notifier);
  for (int i = 0; i < 40; ++i) {
    ASSERT_FALSE(reader.Tip().empty());
    ASSERT_LE(reader.Tip().size(), 999u);
    EXPECT_EQ(shell::TipDisplayText(reader.Tip()).find('\0'), std::string::npos);
    reader.NextTip();
  }
}

// From these cases: a trailing newline or "\r\n" is dropped; valid UTF-8 stays as it is; other
// bytes, including split, surrogate and overlong sequences, are read one by one as Windows
// Latin-1; control characters, NUL, U+0085 and unassigned bytes become spaces.
TEST(TipDisplayText, ShowsUtf8AsItIsAndOtherBytesAsWindowsLatin1) {
  struct Case {
    std::string raw, shown;
  } cases[] = {
      {"Plain tip\n", "Plain tip"},
      {"Windows line\r\n", "Windows line"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x92\xA1\n", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x92\xA1"},
      {"caf\xE9 na\xEFve\n", "caf\xC3\xA9 na\xC3\xAFve"},  // Latin-1
      {"\x93quoted\x94 \x96 \x80", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x93 \xE2\x82\xAC"},
      {"cut \xE2\x80", "cut \xC3\xA2\xE2\x82\xAC"},  // a split sequence
      {"tab\there\x01\x7F", "tab here  "},           // controls
      {std::string("nul\0byte", 8), "nul byte"},
      {"\xC2\x85next \x81", " next  "},                  // U+0085 and an unassigned byte
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // no surrogates
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // no overlong forms
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shell::TipDisplayText(c.raw), c.shown) << testing::PrintToString(c.raw);
  }
}

// TZ is forced to UTC so the expected text does not depend on the machine's zone, and it is
// restored afterwards, or unset if it was unset.
TEST(TipTimeText, IsCtimesTextWithoutTheNewline) {
  const char* tz = std::getenv("TZ");
  const std::string saved = tz ? tz : "";
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  EXPECT_EQ(shell::TipTimeText(0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(shell::TipTimeText(1700000000), "Tue Nov 14 22:13:20 2023");
  if (tz)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
