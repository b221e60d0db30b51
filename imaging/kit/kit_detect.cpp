/*
 * Guesses a source's format from fixed byte signatures in its first 44 bytes. When nothing
 * matches, or only the weak two-zero-byte WBMP match is found, it falls back to the path's
 * extension, the TGA footer at the end of the file, and a marker at byte 2048. GuessSourceFormat
 * reads the head into Head, and ByMagic tries the rules in a fixed order where the first match
 * wins. The source's position is restored before returning.
 */
#include "imaging/kit/kit_detect.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "imaging/kit/kit_error.h"

namespace kit {
namespace {

// The comparison ignores case, so "a.TGA" ends with ".tga". A suffix longer than the text never
// matches.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const auto a = static_cast<unsigned char>(text[text.size() - n + i]);
    const auto b = static_cast<unsigned char>(suffix[i]);
    if (std::tolower(a) != std::tolower(b)) return false;
  }
  return true;
}

// Bytes past size stay zero, but At refuses them, so a 10-byte file cannot match the EMF rule at
// offset 40.
struct Head {
  unsigned char bytes[44] = {};
  std::size_t size = 0;
  // True when `count` bytes at `offset` are present and equal to `pattern`.
  bool At(std::size_t offset, const void* pattern, std::size_t count) const {
    return offset + count <= size && std::memcmp(bytes + offset, pattern, count) == 0;
  }
};

SourceFormat ByMagic(const Head& h) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const unsigned char kJfif[4] = {0xFF, 0xD8, 0xFF, 0xE0};
  static const unsigned char kJpeg[3] = {0xFF, 0xD8, 0xFF};
  static const unsigned char kWmfPlain[5] = {0x01, 0x00, 0x09, 0x00, 0x00};
  static const unsigned char kWmfPlaceable[4] = {0xD7, 0xCD, 0xC6, 0x9A};
  static const unsigned char kJ2kCodestream[2] = {0xFF, 0x4F};
  static const unsigned char kTwoZeros[2] = {0x00, 0x00};
  static const unsigned char kOle[4] = {0xD0, 0xCF, 0x11, 0xE0};
  static const unsigned char kTla1[4] = {'T', 'L', 'A', 0x01};

  // The first matching rule wins, which is why the weak two-zero-byte WBMP test sits near the end.
  if (h.At(0, "BM", 2)) return kSourceBmp;
  if (h.At(0, "PAX", 3)) return kSourcePax;
  if (h.At(0, "GIF89a", 6) || h.At(0, "GIF87a", 6)) return kSourceGif;
  if (h.At(0, kJfif, 4) || h.At(0, kJpeg, 3)) return kSourceJpeg;
  if (h.size >= 2 && h.bytes[0] == 0x0A &&
      (h.bytes[1] == 0x00 || h.bytes[1] == 0x02 || h.bytes[1] == 0x03 || h.bytes[1] == 0x05))
    return kSourcePcx;
  if (h.At(0, "MM", 2) || h.At(0, "II", 2)) return kSourceTiff;
  if (h.At(0, kPng, 8)) return kSourcePng;
  if (h.At(0, kWmfPlain, 5) || h.At(0, kWmfPlaceable, 4)) return kSourceWmf;
  if (h.At(40, " EMF", 4)) return kSourceEmf;
  if (h.At(0, "8BPS", 4)) return kSourcePsd;
  if (h.At(0, kTla1, 4)) return kSourceTla;
  if (h.At(0, "TLAU", 4)) return kSourceTlau;
  if (h.At(0, "PCD_OPA", 7)) return kSourcePcdOverview;
  if (h.At(4, "jP", 2)) return kSourceJpeg2000;
  if (h.At(0, kJ2kCodestream, 2) || h.At(4, kJ2kCodestream, 2)) return kSourceJpeg2000Stream;
  if (h.At(0, kTwoZeros, 2)) return kSourceWbmp;
  if (h.At(0, kOle, 4)) return kSourceCompoundDocument;
  return kSourceUnknown;
}

// True only when the seek succeeds and every requested byte arrives; a short read counts as
// failure.
bool ReadAt(SourceHandle source, std::int64_t offset, void* buffer, std::size_t count) {
  return SeekSource(source, offset, 0) && ReadSource(source, buffer, count) == count;
}

}  // namespace

SourceFormat GuessSourceFormat(SourceHandle source) {
  ClearKitError();
  if (!source) {
    Fail(kErrBadArgument, "no source");
    return kSourceUnknown;
  }
  // The position is saved first so it can be put back whatever format is found.
  const std::int64_t saved = TellSource(source);
  Head head;
  SeekSource(source, 0, 0);
  // size counts only the bytes that actually arrived, so a short file matches only rules that fit
  // inside it.
  head.size = ReadSource(source, head.bytes, sizeof head.bytes);

  SourceFormat format = ByMagic(head);
  if (format == kSourceUnknown || format == kSourceWbmp) {
    // Two zero bytes say little: the name, then the TGA footer, may say more.
    const std::string& path = SourcePath(source);
    if (EndsWithNoCase(path, ".wbmp") || EndsWithNoCase(path, ".wbm")) {
      format = kSourceWbmp;
    } else if (EndsWithNoCase(path, ".tga")) {
      format = kSourceTga;
    } else {
      const std::int64_t size = SourceSize(source);
      char tail[18];
      // The footer is the file's last 18 bytes, of which the first 17 are compared. The size >= 18
      // test keeps size - 18 from going negative.
      if (size >= 18 && ReadAt(source, size - 18, tail, sizeof tail) && std::memcmp(tail, "TRUEVISION-XFILE.", 17) == 0)
        format = kSourceTga;
    }
  }
  // Byte 2048 is read only when nothing else matched; a WBMP guess never reaches this test.
  if (format == kSourceUnknown) {
    char pcd[3];
    if (ReadAt(source, 2048, pcd, sizeof pcd) && std::memcmp(pcd, "PCD", 3) == 0) format = kSourcePhotoCd;
  }
  SeekSource(source, saved, 0);
  return format;
}

}  // namespace kit
