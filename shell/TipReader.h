// The tips of the Tip of the Day dialog, without the window: the tips file "tips.txt" in the
// program folder (one tip a line; lines that begin with a space, a tab, ";" or that are
// empty are not tips) and the profile section "Tip" that remembers where the last showing
// stopped. The dialog (shell/wx/TipDlg) only shows what this decides.
//
// One reader per showing: the constructor opens the file and reads the first tip, the
// destructor stores the position after the last tip shown. Lines are read at most 999 bytes
// at a time; the rest of a longer line is read as a line of its own. A tip keeps its newline.
#pragma once

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "shell/TipTexts.h"

namespace platform {
class IProfile;
class INotifier;
}  // namespace platform

namespace shell {

inline constexpr const char* kTipsFileName = "tips.txt";
inline constexpr const char* kTipSection = "Tip";
inline constexpr const char* kTipStartUpKey = "StartUp";
inline constexpr const char* kTipFilePosKey = "FilePos";
inline constexpr const char* kTipTimeStampKey = "TimeStamp";

// The most bytes one read takes from a line (a buffer of 1000 with its terminator).
inline constexpr int kTipReadLimit = 999;

// The time that tells a replaced tips file from one edited in place: its birth time where the
// file system keeps one, else its last modification. Never the change time, which chmod or a
// new link also moves. Nothing when the file cannot be examined.
std::optional<std::timespec> TipsFileTime(int fd);

// ctime's 24-character text of a time in local time ("Wed Jun 30 21:49:08 1993"), without
// the newline; empty when the time cannot be formatted.
std::string TipTimeText(std::time_t t);

// A tip as read (bytes) made ready to show, as UTF-8: the line end dropped; a file that is
// not UTF-8 read as Windows Latin-1, byte by byte where a sequence is not valid UTF-8 (a line
// split at the read limit can cut a character in two); control characters shown as spaces.
std::string TipDisplayText(std::string_view raw);

class TipReader {
public:
  // Opens programFolder + "tips.txt" and reads the first tip to show. A stored position that
  // cannot be sought to is reported with the message "Trouble reading the tips file", and the
  // tip is then empty.
  TipReader(const std::string& programFolder, platform::IProfile& profile, platform::INotifier& notifier);
  ~TipReader();
  TipReader(const TipReader&) = delete;
  TipReader& operator=(const TipReader&) = delete;

  // False when the tips file could not be opened; the tip then says so and Next does nothing.
  bool HasFile() const { return m_file != nullptr; }
  // The check box "Show Tips on StartUp": the inverse of the stored "StartUp".
  bool ShowAtStartup() const { return m_showAtStartup; }
  // The tip to show, as read from the file (or one of the messages above).
  const std::string& Tip() const { return m_tip; }

  // Moves on to the next tip, wrapping to the first at the end of the file.
  void NextTip();
  // "Close": stores the check box (StartUp is 0 when ticked, 1 when not).
  void StoreShowAtStartup(bool show);

  // Where the next tip is looked for (for tests); -1 without a file.
  long Position() const;

private:
  void ReadNextTip(std::string& text);
  bool ReadLine(std::string& line);
  bool SeekTo(long pos);

  platform::IProfile& m_profile;
  platform::INotifier& m_notifier;
  std::FILE* m_file = nullptr;
  bool m_showAtStartup = true;
  bool m_atStart = false;  // the stream stands at the file's first byte
  std::string m_tip;
};

}  // namespace shell
