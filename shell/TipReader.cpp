#include "shell/TipReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "platform/Notifier.h"
#include "platform/Profile.h"

namespace shell {

namespace {

// Opens the tips file for reading. Only a regular file is taken: a fifo of that name would
// block the open (hence O_NONBLOCK), and a folder opens but never reads.
std::FILE* OpenTipsFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "r");
  if (!file) ::close(fd);
  return file;
}

// Length of the valid UTF-8 sequence that starts text[i] with a byte of 0x80 or more; 0 when
// there is none (a stray byte, an overlong form, a surrogate, a cut sequence).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  auto cont = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
    return k < text.size() && byte(k) >= lo && byte(k) <= hi;
  };
  const unsigned b = byte(i);
  if (b >= 0xC2 && b <= 0xDF) return cont(i + 1) ? 2 : 0;
  if (b == 0xE0) return cont(i + 1, 0xA0, 0xBF) && cont(i + 2) ? 3 : 0;
  if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
  if (b == 0xED) return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
  if (b == 0xF0) return cont(i + 1, 0x90, 0xBF) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  if (b >= 0xF1 && b <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  if (b == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
  return 0;
}

// Windows Latin-1: Latin-1 with printable characters in 0x80..0x9F (quotes, dashes, the
// euro sign), which text written on Windows uses; 0 for the five unassigned bytes.
char32_t FromWindowsLatin1(unsigned char b) {
  static constexpr char32_t k80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  return b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : b;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::optional<std::timespec> TipsFileTime(int fd) {
  struct statx sx {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    if (sx.stx_mask & STATX_BTIME) return std::timespec{sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec};
    if (sx.stx_mask & STATX_MTIME) return std::timespec{sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0) return st.st_mtim;
  return std::nullopt;
}

std::string TipTimeText(std::time_t t) {
  char buffer[64];
  std::tm local{};
  if (!::localtime_r(&t, &local) || !::asctime_r(&local, buffer)) return {};
  std::string text(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string TipDisplayText(std::string_view raw) {
  while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.remove_suffix(1);
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size();) {
    const unsigned char b = static_cast<unsigned char>(raw[i]);
    if (b < 0x80) {
      out.push_back(b < 0x20 || b == 0x7F ? ' ' : static_cast<char>(b));
      ++i;
    } else if (const std::size_t n = Utf8SequenceLength(raw, i); n != 0) {
      // U+0080..U+009F are controls too.
      const bool control = b == 0xC2 && static_cast<unsigned char>(raw[i + 1]) < 0xA0;
      if (control)
        out.push_back(' ');
      else
        out.append(raw.substr(i, n));
      i += n;
    } else {
      const char32_t c = FromWindowsLatin1(b);
      AppendUtf8(out, c != 0 ? c : U' ');
      ++i;
    }
  }
  return out;
}

TipReader::TipReader(const std::string& programFolder, platform::IProfile& profile, platform::INotifier& notifier)
    : m_profile(profile), m_notifier(notifier) {
  m_showAtStartup = m_profile.GetInt(kTipSection, kTipStartUpKey, 0) == 0;
  long pos = m_profile.GetInt(kTipSection, kTipFilePosKey, 0);

  m_file = OpenTipsFile(programFolder + kTipsFileName);
  if (!m_file) {
    m_tip = texts::kTipsFileMissing;
    return;
  }

  // A new file (a new birth time) starts again from its first tip; the same file edited in
  // place keeps the stored position.
  const auto time = TipsFileTime(::fileno(m_file));
  const std::string stamp = time ? TipTimeText(time->tv_sec) : std::string();
  if (m_profile.GetString(kTipSection, kTipTimeStampKey, "") != stamp) {
    pos = 0;
    m_profile.WriteString(kTipSection, kTipTimeStampKey, stamp);
  }

  if (!SeekTo(pos)) {
    m_notifier.Message(texts::kTipsTrouble);
    return;
  }
  ReadNextTip(m_tip);
}

TipReader::~TipReader() {
  if (!m_file) return;
  const long pos = std::ftell(m_file);
  m_profile.WriteInt(kTipSection, kTipFilePosKey, pos >= 0 && pos <= INT_MAX ? static_cast<int>(pos) : 0);
  std::fclose(m_file);
}

void TipReader::NextTip() {
  if (m_file) ReadNextTip(m_tip);
}

void TipReader::StoreShowAtStartup(bool show) {
  m_showAtStartup = show;
  m_profile.WriteInt(kTipSection, kTipStartUpKey, show ? 0 : 1);
}

long TipReader::Position() const { return m_file ? std::ftell(m_file) : -1; }

bool TipReader::SeekTo(long pos) {
  if (std::fseek(m_file, pos, SEEK_SET) != 0) return false;
  m_atStart = pos == 0;
  return true;
}

void TipReader::ReadNextTip(std::string& text) {
  // A search that has seen the whole file without a tip ends, so a file of comments only,
  // or an empty one, cannot keep it going round.
  bool wholeFileSeen = false;
  bool fromStart = m_atStart;
  std::string line;
  for (;;) {
    if (!ReadLine(line)) {
      if (fromStart || wholeFileSeen) {
        text = texts::kTipsTrouble;
        return;
      }
      wholeFileSeen = true;
      if (!SeekTo(0)) m_notifier.Message(texts::kTipsTrouble);
      fromStart = true;
      continue;
    }
    const char first = line.front();
    if (first == ' ' || first == '\t' || first == '\n' || first == ';') continue;
    text = std::move(line);
    return;
  }
}

bool TipReader::ReadLine(std::string& line) {
  line.clear();
  const bool atStart = m_atStart;
  m_atStart = false;
  int c = 0;
  while (static_cast<int>(line.size()) < kTipReadLimit && (c = std::getc(m_file)) != EOF) {
    // Read as text: a line ending in CR LF ends in a newline, as the file's writer meant.
    if (c == '\r') {
      const int next = std::getc(m_file);
      if (next == '\n') {
        line.push_back('\n');
        break;
      }
      if (next != EOF) std::ungetc(next, m_file);
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // A byte-order mark that some editors put before the first line is no part of it.
  if (atStart && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  return !line.empty();
}

}  // namespace shell
