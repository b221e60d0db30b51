/*
 * Holds a glass as a type, a colour, a streak colour and a texture file name, stored as the text
 * "type,RRGGBB,RRGGBB,file". Format writes that text, and Parse reads it back through
 * FieldScanner, keeping each field that parses. LoadTexture builds the texture from a file under
 * g_programFolder, tinted by kind, or falls back to a flat swatch. Copies never carry the texture,
 * so it must be loaded again on the copy.
 */
#include "document/Glass.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>

std::string g_programFolder;
bool g_firstSave = true;
std::string g_fileDialogFolder;

namespace {

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the fields of the text form one at a time, the way the C scanner reads
// "%d,%06X,%06X,%n", but with no undefined behaviour on long numbers: a decimal that does
// not fit saturates, and the caller range-checks it.
class FieldScanner {
public:
  // Keeps a view, not a copy: the text must outlive the scanner.
  explicit FieldScanner(std::string_view text) : m_text(text) {}

  // Optional blanks, an optional sign, one or more digits.
  bool Decimal(long long& value) {
    SkipSpace();
    std::size_t p = m_pos;
    bool negative = false;
    if (p < m_text.size() && (m_text[p] == '+' || m_text[p] == '-')) {
      negative = m_text[p] == '-';
      ++p;
    }
    const std::size_t digitsStart = p;
    long long v = 0;
    while (p < m_text.size() && m_text[p] >= '0' && m_text[p] <= '9') {
      // Digits beyond this bound are read but dropped; v * 10 + 9 stays below LLONG_MAX, so
      // nothing overflows.
      if (v < LLONG_MAX / 10) v = v * 10 + (m_text[p] - '0');
      ++p;
    }
    if (p == digitsStart) return false;
    value = negative ? -v : v;
    m_pos = p;
    return true;
  }

  // Optional blanks, then one to six hexadecimal digits. (A sign or an "0x" prefix, which
  // the C scanner would take, is not accepted: a colour is always 24 bits.)
  bool Hex6(std::uint32_t& value) {
    SkipSpace();
    std::size_t p = m_pos;
    std::uint32_t v = 0;
    int digits = 0;
    // At most six digits: "1234567" yields 123456 and leaves "7", so the following comma check
    // fails.
    while (digits < 6 && p < m_text.size()) {
      const int d = HexDigitValue(m_text[p]);
      if (d < 0) break;
      v = v * 16 + static_cast<std::uint32_t>(d);
      ++p;
      ++digits;
    }
    if (digits == 0) return false;
    value = v;
    m_pos = p;
    return true;
  }

  // No blanks are skipped here, so "2 ,FF0000" stops after the type.
  bool Literal(char c) {
    if (m_pos < m_text.size() && m_text[m_pos] == c) {
      ++m_pos;
      return true;
    }
    return false;
  }

  std::size_t Position() const { return m_pos; }

private:
  void SkipSpace() {
    while (m_pos < m_text.size() && IsScanSpace(m_text[m_pos])) ++m_pos;
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

// Only regular files are opened: a FIFO or a device in a texture folder would hang the read.
bool IsRegularFile(const std::string& path) {
  // stat follows links, so a link to a regular file is accepted.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// On a failed Create the image is left untouched.
void MakeSwatch(CRasterImage& image, kit::ColorRef colour) {
  CRasterImage swatch;
  if (swatch.Create(kGlassSwatchSide, kGlassSwatchSide, 24) != 0 || !swatch.IsValid()) return;
  const std::uint8_t r = static_cast<std::uint8_t>(kit::RedOf(colour));
  const std::uint8_t g = static_cast<std::uint8_t>(kit::GreenOf(colour));
  const std::uint8_t b = static_cast<std::uint8_t>(kit::BlueOf(colour));
  for (unsigned y = 0; y < swatch.m_height; ++y) {
    std::uint8_t* row = swatch.GetBits() + static_cast<std::size_t>(y) * swatch.GetRowBytes();
    for (unsigned x = 0; x < swatch.m_width; ++x) {
      row[3 * x] = r;
      row[3 * x + 1] = g;
      row[3 * x + 2] = b;
    }
  }
  (void)image.TakeOver(swatch);  // just made: the move cannot fail
}

}  // namespace

// m_texture is left empty: a copy has no texture until LoadTexture.
CGlass::CGlass(const CGlass& other)
    : m_type(other.m_type), m_color(other.m_color), m_streak(other.m_streak), m_file(other.m_file) {}

CGlass& CGlass::operator=(const CGlass& other) {
  if (this != &other) {
    m_type = other.m_type;
    m_color = other.m_color;
    m_streak = other.m_streak;
    m_file = other.m_file;
  }
  // Runs even on self-assignment, so assigning a glass to itself also drops its texture.
  m_texture.Free();
  return *this;
}

std::string CGlass::Format() const {
  char head[64];
  // Uppercase, zero-padded to six digits: type 2, colour 0xFF8000, streak 0 gives
  // "2,FF8000,000000," and then the file name.
  std::snprintf(head, sizeof head, "%d,%06X,%06X,", m_type, static_cast<unsigned>(m_color),
                static_cast<unsigned>(m_streak));
  std::string text(head);
  text.append(m_file);
  return text;
}

void CGlass::Parse(const std::string& text) {
  // The text form is a C string: it ends at its first NUL.
  const std::string_view view(text.data(), std::min(text.size(), text.find('\0')));
  FieldScanner scan(view);
  std::size_t fileStart = 0;
  long long type = 0;
  std::uint32_t colour = 0;
  std::uint32_t streak = 0;
  if (scan.Decimal(type)) {
    // An out-of-range type becomes 0. Fields that never parse keep their earlier values.
    m_type = (type >= 0 && type < kGlassTypeCount) ? static_cast<int>(type) : 0;
    if (scan.Literal(',') && scan.Hex6(colour)) {
      m_color = colour;
      if (scan.Literal(',') && scan.Hex6(streak)) {
        m_streak = streak;
        if (scan.Literal(',')) fileStart = scan.Position();
      }
    }
  }
  // If parsing stops before the third comma, fileStart is still 0, so the whole text becomes the
  // file name.
  m_file.assign(view.substr(fileStart));
  // Also covers a failed Decimal, where m_type kept an earlier value.
  if (m_type < 0 || m_type >= kGlassTypeCount) m_type = 0;
}

std::string CGlass::TexturePath() const {
  // Opal uses one fixed texture. Tinted and plain kinds need a bare name in the type's folder:
  // type 2 with "Amber.jpg" gives the program folder + "Tinted Glass/Amber.jpg". Any other kind
  // gets no path.
  switch (GlassKindOf(m_type)) {
    case kGlassKindOpal: return g_programFolder + kOpalTexturePath;
    case kGlassKindTinted:
    case kGlassKindPlain:
      if (!IsBareTextureFileName(m_file)) return {};
      return g_programFolder + GlassFolderName(m_type) + "/" + m_file;
    default: return {};
  }
}

bool CGlass::LoadTexture() {
  m_texture.Free();
  const int kind = GlassKindOf(m_type);
  const std::string path = TexturePath();
  if (!path.empty() && IsRegularFile(path)) {
    CRasterImage loaded;
    // Each step must succeed in turn; a failure leaves m_texture empty for the swatch below.
    if (loaded.LoadFile(path) == 0 && loaded.IsValid() && loaded.MakeRgb() == 0 && loaded.IsValid() &&
        loaded.m_bits == 24) {
      if (kind == kGlassKindOpal) {
        TintImage(loaded, m_color, m_streak);
      } else if (kind == kGlassKindTinted) {
        TintImage(loaded, m_color, kTintHalfWhite);
      }
      (void)m_texture.TakeOver(loaded);  // checked below with the swatch fallback
    }
  }
  // True when the texture came from its file, or when the kind has no file. False when a file was
  // expected but a swatch stands in.
  const bool own = m_texture.IsValid() || path.empty();
  if (!m_texture.IsValid()) MakeSwatch(m_texture, m_color);
  return own && m_texture.IsValid();
}

// Compares only the fields the kind uses; the texture never takes part.
bool CGlass::operator==(const CGlass& other) const {
  if (m_type != other.m_type) return false;
  switch (GlassKindOf(m_type)) {
    case kGlassKindOpal: return m_color == other.m_color && m_streak == other.m_streak;
    case kGlassKindTinted: return m_color == other.m_color && m_file == other.m_file;
    case kGlassKindPlain: return m_file == other.m_file;
    default: return m_color == other.m_color;
  }
}

std::string CGlass::Describe() const {
  std::string text;
  const int kind = GlassKindOf(m_type);
  if (kind != kGlassKindPlain) {
    text = ColorNameFromRgb(static_cast<int>(m_color), 1);
    // Only type 1 also names the streak colour.
    if (m_type == 1) {
      text += " - ";
      text += ColorNameFromRgb(static_cast<int>(m_streak), 1);
    }
  }
  if (kind == kGlassKindOpal) {
    text += " Opal";
  } else if (kind == kGlassKindTinted) {
    text += ' ';
    text += StripExtension(m_file);
  } else if (kind == kGlassKindPlain) {
    text += StripExtension(m_file);
  }
  if (!text.empty()) {
    // Capitalises the first byte: "dark green Opal" becomes "Dark green Opal".
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  }
  return text;
}

const char* GlassFolderName(int type) {
  switch (type) {
    case 2: return "Tinted Glass";
    case 3: return "Other Glass";
    case 7: return "Wood";
    case 10: return "Tinted Fabric";
    case 11: return "Fabric";
    case 14: return "Tinted Miscellaneous";
    // Any other type, including unknown ones, maps here.
    default: return "Miscellaneous";
  }
}

bool IsBareTextureFileName(const std::string& name) {
  // A leading dot rejects hidden names as well as "." and "..".
  if (name.empty() || name[0] == '.') return false;
  if (name.find("..") != std::string::npos) return false;
  for (const char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

void TintImage(CRasterImage& image, kit::ColorRef first, kit::ColorRef second) {
  if (!image.IsValid() || image.m_bits != 24) return;
  const bool halfWhite = second == kTintHalfWhite;
  // Half-white halves the span: value = a + floor(g * (255 - a) / 512), so a = 0 and g = 255 give
  // 127.
  const int shift = halfWhite ? 9 : 8;
  const int a[3] = {kit::RedOf(first), kit::GreenOf(first), kit::BlueOf(first)};
  const int b[3] = {halfWhite ? 255 : kit::RedOf(second), halfWhite ? 255 : kit::GreenOf(second),
                    halfWhite ? 255 : kit::BlueOf(second)};
  const int span[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  // The new value depends only on the grey, so each channel is a 256-entry table. An
  // arithmetic right shift is the floor division the formula asks for, negatives included.
  std::uint8_t table[3][256];
  for (int g = 0; g < 256; ++g) {
    // Works with a negative span too: span -100 and g 255 give -25500 >> 8 = -100, so a = 200
    // becomes 100.
    for (int k = 0; k < 3; ++k) table[k][g] = static_cast<std::uint8_t>(a[k] + ((g * span[k]) >> shift));
  }
  const std::size_t rowBytes = image.GetRowBytes();
  for (unsigned y = 0; y < image.m_height; ++y) {
    std::uint8_t* p = image.GetBits() + static_cast<std::size_t>(y) * rowBytes;
    for (unsigned x = 0; x < image.m_width; ++x, p += 3) {
      // A truncated average, always 0..255, so it always indexes the table.
      const int grey = (p[0] + p[1] + p[2]) / 3;
      p[0] = table[0][grey];
      p[1] = table[1][grey];
      p[2] = table[2][grey];
    }
  }
}

std::string StripExtension(const std::string& name) {
  // Cuts at the last dot: "Rose.v2.jpg" gives "Rose.v2", and ".jpg" gives an empty string.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}
