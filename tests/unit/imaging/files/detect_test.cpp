// Format detection: the byte rules in their order, the name fallbacks, and the depth
// variants the header check picks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_detect.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/raster_image.h"
#include "support/file_fixtures.h"

using filefix::Bytes;

namespace {

// Fills `size` bytes with 0x55 and writes the lead bytes over the start. The default 44 bytes
// reaches offset 43, so every rule that looks at or before byte 43 can see the whole buffer.
Bytes Head(std::initializer_list<int> lead, std::size_t size = 44) {
  Bytes b(size, 0x55);
  std::size_t i = 0;
  for (int v : lead) b[i++] = static_cast<std::uint8_t>(v);
  return b;
}
// Copies the characters without a terminating zero. Bytes after the text stay 0x55, so a rule that
// needs zeros after a signature will not match by accident.
Bytes Text(const std::string& s, std::size_t size = 44) {
  Bytes b(size, 0x55);
  std::copy(s.begin(), s.end(), b.begin());
  return b;
}

// Runs detection on an in-memory source, so only byte rules can apply here; no file name is
// involved.
int GuessBytes(const Bytes& b) {
  kit::SourceHandle src = kit::OpenMemorySource(b.data(), b.size());
  const int f = kit::GuessSourceFormat(src);
  kit::CloseSource(src);
  return f;
}

// Writes the bytes to a named file, so the name and footer fallbacks get a chance. EXPECT_NE lets
// the guess run even if the open fails.
int GuessFile(const filefix::TempDir& dir, const std::string& name, const Bytes& b) {
  const std::string path = dir.Write(name, b);
  kit::SourceHandle src = kit::OpenFileSource(path);
  EXPECT_NE(src, nullptr);
  const int f = kit::GuessSourceFormat(src);
  kit::CloseSource(src);
  return f;
}

TEST(GuessSourceFormat, ByteRulesInOrder) {
  // The EMF lead is 01 00 00 00 and the " EMF" mark sits at bytes 40 to 43. "plain WMF" below
  // starts 01 00 09 00, so the two leads differ in their third byte.
  Bytes emf = Head({0x01, 0x00, 0x00, 0x00});
  emf[40] = ' ';
  emf[41] = 'E';
  emf[42] = 'M';
  emf[43] = 'F';
  Bytes jp2 = Head({0x00, 0x00, 0x00, 0x0C, 'j', 'P'});
  // The code-stream signature FF 4F here starts at offset 4, not 0, and is still expected to
  // count.
  Bytes j2kAt4 = Head({0x11, 0x22, 0x33, 0x44, 0xFF, 0x4F});
  const struct {
    const char* what;
    Bytes bytes;
    int format;
  } cases[] = {
      {"BM", Text("BM"), kit::kSourceBmp},
      {"BM wins over a PNG signature later", Text("BM\x89PNG"), kit::kSourceBmp},
      {"PAX", Text("PAX"), kit::kSourcePax},
      {"GIF89a", Text("GIF89a"), kit::kSourceGif},
      {"GIF87a", Text("GIF87a"), kit::kSourceGif},
      {"GIF88a is nothing", Text("GIF88a"), kit::kSourceUnknown},
      {"JFIF", Head({0xFF, 0xD8, 0xFF, 0xE0}), kit::kSourceJpeg},
      {"JPEG with Exif", Head({0xFF, 0xD8, 0xFF, 0xE1}), kit::kSourceJpeg},
      {"FF D8 alone", Head({0xFF, 0xD8, 0x00}), kit::kSourceUnknown},
      {"PCX v0", Head({0x0A, 0x00}), kit::kSourcePcx},
      {"PCX v2", Head({0x0A, 0x02}), kit::kSourcePcx},
      {"PCX v3", Head({0x0A, 0x03}), kit::kSourcePcx},
      {"PCX v5", Head({0x0A, 0x05}), kit::kSourcePcx},
      {"0A 04 is nothing", Head({0x0A, 0x04}), kit::kSourceUnknown},
      {"TIFF MM", Text("MM"), kit::kSourceTiff},
      {"TIFF II", Text("II"), kit::kSourceTiff},
      {"PNG", Head({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), kit::kSourcePng},
      {"PNG with a broken signature", Head({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x00}), kit::kSourceUnknown},
      {"plain WMF", Head({0x01, 0x00, 0x09, 0x00, 0x00}), kit::kSourceWmf},
      {"placeable WMF", Head({0xD7, 0xCD, 0xC6, 0x9A}), kit::kSourceWmf},
      {"EMF at 40", emf, kit::kSourceEmf},
      {"PSD", Text("8BPS"), kit::kSourcePsd},
      {"TLA", Head({'T', 'L', 'A', 0x01}), kit::kSourceTla},
      {"TLAU", Text("TLAU"), kit::kSourceTlau},
      {"PCD overview", Text("PCD_OPA"), kit::kSourcePcdOverview},
      {"JPEG 2000 box", jp2, kit::kSourceJpeg2000},
      {"JPEG 2000 code stream", Head({0xFF, 0x4F, 0xFF, 0x51}), kit::kSourceJpeg2000Stream},
      {"JPEG 2000 code stream at 4", j2kAt4, kit::kSourceJpeg2000Stream},
      {"two zeros", Head({0x00, 0x00, 0x01}), kit::kSourceWbmp},
      {"OLE compound", Head({0xD0, 0xCF, 0x11, 0xE0}), kit::kSourceCompoundDocument},
      {"nothing", Text("hello world"), kit::kSourceUnknown},
  };
  // Each case is checked on its own, and the failure message names the case.
  for (const auto& c : cases) EXPECT_EQ(GuessBytes(c.bytes), c.format) << c.what;
}

TEST(GuessSourceFormat, ShortFilesMatchOnlyWhatTheyHold) {
  EXPECT_EQ(GuessBytes({}), kit::kSourceUnknown);
  EXPECT_EQ(GuessBytes({'B'}), kit::kSourceUnknown);
  EXPECT_EQ(GuessBytes({'B', 'M'}), kit::kSourceBmp);
  // Only 43 bytes, so the EMF mark lacks its last byte 'F' at offset 43 and must not match.
  Bytes almostEmf = Head({0x01}, 43);
  almostEmf[40] = ' ';
  almostEmf[41] = 'E';
  almostEmf[42] = 'M';
  EXPECT_EQ(GuessBytes(almostEmf), kit::kSourceUnknown);
  // 'P' and 'C' sit at 2048 and 2049, but 2050 bytes end before the 'D' at offset 2050 that would
  // complete the mark.
  Bytes almostPcd(2050, 0x55);
  almostPcd[2048] = 'P';
  almostPcd[2049] = 'C';
  EXPECT_EQ(GuessBytes(almostPcd), kit::kSourceUnknown);
  Bytes short2047(2047, 0x55);
  EXPECT_EQ(GuessBytes(short2047), kit::kSourceUnknown);
}

TEST(GuessSourceFormat, PhotoCdAt2048AndPositionKept) {
  Bytes pcd(4096, 0x55);
  pcd[2048] = 'P';
  pcd[2049] = 'C';
  pcd[2050] = 'D';
  kit::SourceHandle src = kit::OpenMemorySource(pcd.data(), pcd.size());
  // The start position is moved off zero on purpose. Detection reads far ahead at 2048, and the
  // check below shows the position is put back to 17 afterwards.
  kit::SeekSource(src, 17, 0);
  EXPECT_EQ(kit::GuessSourceFormat(src), kit::kSourcePhotoCd);
  EXPECT_EQ(kit::TellSource(src), 17);
  kit::CloseSource(src);
}

TEST(GuessSourceFormat, NameAndFooterFallbacks) {
  filefix::TempDir dir;
  const Bytes junk = Text("no signature here");
  const Bytes zeros = Head({0x00, 0x00});
  Bytes footer = junk;
  // The '\0' is appended as a char, so the NUL becomes a real byte of the tail. A literal's own
  // terminator would not be part of the std::string.
  const std::string tail = std::string("TRUEVISION-XFILE.") + '\0';
  footer.insert(footer.end(), tail.begin(), tail.end());
  // The extension is matched without regard to case: ".wbmp", ".WBM" and ".TgA" all count.
  EXPECT_EQ(GuessFile(dir, "a.wbmp", junk), kit::kSourceWbmp);
  EXPECT_EQ(GuessFile(dir, "a.WBM", junk), kit::kSourceWbmp);
  EXPECT_EQ(GuessFile(dir, "a.TgA", junk), kit::kSourceTga);
  // The .dat name gives no hint, so the TGA result here comes from the appended footer alone.
  EXPECT_EQ(GuessFile(dir, "a.dat", footer), kit::kSourceTga);
  // Two zero bytes are weak evidence: the name or the footer may still make it a TGA.
  EXPECT_EQ(GuessFile(dir, "b.tga", zeros), kit::kSourceTga);
  Bytes zerosFooter = zeros;
  zerosFooter.insert(zerosFooter.end(), tail.begin(), tail.end());
  // The footer beats the two-zero WBMP guess even without a .tga name.
  EXPECT_EQ(GuessFile(dir, "c.dat", zerosFooter), kit::kSourceTga);
  // With neither the name nor the footer, the two leading zeros decide, and the result is WBMP.
  EXPECT_EQ(GuessFile(dir, "d.dat", zeros), kit::kSourceWbmp);
  // Junk bytes in a .dat file have no rule and no fallback, so the result is unknown.
  EXPECT_EQ(GuessFile(dir, "e.dat", junk), kit::kSourceUnknown);
  // A strong signature is not overridden by the name.
  EXPECT_EQ(GuessFile(dir, "f.tga", Text("GIF89a")), kit::kSourceGif);
}

// The cases match an extension only when it is the whole text after the last dot. "a.png.bak",
// "dir.jpg/file" and "a." give 22, the same as ".txt", no extension, and ".pcd". ".png" on its own
// still counts as a PNG extension.
TEST(ImageTypeFromExtension, Table) {
  const struct {
    const char* name;
    int type;
  } cases[] = {
      {"a.bmp", 2},  {"a.BMP", 2},  {"a.wbmp", 16}, {"a.wbm", 16},     {"a.tga", 10},        {"a.jpeg", 0},
      {"a.jpg", 0},  {"a.JpG", 0},  {"a.tif", 8},   {"a.tiff", 8},     {"a.pcx", 4},         {"a.gif", 21},
      {"a.png", 6},  {"a.wmf", 12}, {"a.emf", 13},  {"a.psd", 14},     {"a.pcd", 22},        {"a.txt", 22},
      {"noext", 22}, {"", 22},      {".png", 6},    {"a.png.bak", 22}, {"dir.jpg/file", 22}, {"a.", 22},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageTypeFromExtension(c.name), c.type) << c.name;
}

// A gradient of w x h pixels at 24 bits.
std::vector<std::uint16_t> Samples(unsigned w, unsigned h, int channels, int maxValue) {
  // Produces w*h*channels values of (i*37) mod (maxValue+1), so each value fits the depth. For
  // example, with maxValue 199 and i = 6, 222 mod 200 gives 22. With maxValue 1 the values
  // alternate 0, 1.
  std::vector<std::uint16_t> s;
  for (unsigned i = 0; i < w * h * static_cast<unsigned>(channels); ++i)
    s.push_back(static_cast<std::uint16_t>((i * 37) % (maxValue + 1)));
  return s;
}

TEST(DetectImageFileType, DepthVariantsByHeader) {
  filefix::TempDir dir;
  filefix::JpegSpec grey;
  grey.components = 1;
  filefix::PngSpec pal1, pal4, pal8, grey1, grey8, rgba, rgb16;
  // The comma operator chains the field assignments. Two palette entries match the 0/1 samples, so
  // every index has a colour.
  pal1.colorType = 3, pal1.bitDepth = 1, pal1.palette = {{0, 0, 0}, {255, 0, 0}}, pal1.samples = Samples(4, 3, 1, 1);
  // A 4-bit palette is expected to be reported as the 8-bit PNG variant, not as a separate depth.
  pal4.colorType = 3, pal4.bitDepth = 4, pal4.palette = std::vector<filefix::Rgb>(16),
  pal4.samples = Samples(4, 3, 1, 15);
  // A 200-entry palette with samples capped at 199 keeps every index inside the table.
  pal8.colorType = 3, pal8.bitDepth = 8, pal8.palette = std::vector<filefix::Rgb>(200),
  pal8.samples = Samples(4, 3, 1, 199);
  grey1.colorType = 0, grey1.bitDepth = 1, grey1.samples = Samples(4, 3, 1, 1);
  // 8-bit grey expects kFileTypePng, not the 8-bit palette variant. 1-bit grey above maps to the
  // 1-bit type, like a 1-bit palette.
  grey8.colorType = 0, grey8.bitDepth = 8, grey8.samples = Samples(4, 3, 1, 255);
  rgba.colorType = 6, rgba.samples = Samples(4, 3, 4, 255);
  rgb16.colorType = 2, rgb16.bitDepth = 16, rgb16.samples = Samples(4, 3, 3, 65535);
  filefix::TiffPage rgbTiff, palTiff, bitTiff, greyTiff;
  rgbTiff.data = filefix::Bytes(8 * 4 * 3, 7);
  palTiff.samples = 1, palTiff.photometric = 3, palTiff.colormap = std::vector<std::uint16_t>(3 * 256, 0);
  palTiff.data = filefix::Bytes(8 * 4, 3);
  bitTiff.samples = 1, bitTiff.bitsPerSample = 1, bitTiff.photometric = 0, bitTiff.data = filefix::Bytes(4, 0xF0);
  // 4-bit grey is expected to be reported as the 8-bit TIFF variant.
  greyTiff.samples = 1, greyTiff.photometric = 1, greyTiff.bitsPerSample = 4, greyTiff.data = filefix::Bytes(16, 0x12);
  filefix::GifSpec gif;
  gif.indices = filefix::Bytes(16, 1);

  const struct {
    const char* name;
    Bytes bytes;
    int type;
  } cases[] = {
      {"colour.jpg", filefix::MakeJpeg({}), kFileTypeJpeg},
      {"grey.jpg", filefix::MakeJpeg(grey), kFileTypeJpegGray},
      {"pal1.png", filefix::MakePng(pal1), kFileTypePng1},
      {"pal4.png", filefix::MakePng(pal4), kFileTypePng8},
      {"pal8.png", filefix::MakePng(pal8), kFileTypePng8},
      {"grey1.png", filefix::MakePng(grey1), kFileTypePng1},
      {"grey8.png", filefix::MakePng(grey8), kFileTypePng},
      {"rgba.png", filefix::MakePng(rgba), kFileTypePng},
      {"rgb16.png", filefix::MakePng(rgb16), kFileTypePng},
      {"rgb.tif", filefix::MakeTiff({rgbTiff}), kFileTypeTiff},
      {"pal.tif", filefix::MakeTiff({palTiff}), kFileTypeTiff8},
      {"grey4.tif", filefix::MakeTiff({greyTiff}), kFileTypeTiff8},
      {"bits.tif", filefix::MakeTiff({bitTiff}), kFileTypeTiff1},
      {"a.gif", filefix::MakeGif(gif), kFileTypeGif},
      {"rgb.bmp", filefix::MakeBmp(2, 2, 24, filefix::Bytes(12, 9), {}), kFileTypeBmp},
      {"pal.bmp", filefix::MakeBmp(2, 2, 8, filefix::Bytes(4, 1), {{0, 0, 0}, {9, 9, 9}}), kFileTypeBmp8},
      {"bits.bmp", filefix::MakeBmp(9, 2, 1, filefix::Bytes(18, 1), {{0, 0, 0}, {255, 255, 255}}), kFileTypeBmp1},
  };
  // Each case is written under its own name in the temporary folder before detection.
  for (const auto& c : cases) EXPECT_EQ(DetectImageFileType(dir.Write(c.name, c.bytes)), c.type) << c.name;
}

TEST(DetectImageFileType, ContentBeatsTheExtensionAndTheExtensionFillsIn) {
  filefix::TempDir dir;
  filefix::PngSpec rgb;
  rgb.samples = Samples(4, 3, 3, 255);
  const Bytes png = filefix::MakePng(rgb);
  const Bytes junk = Text("this is not a picture at all, only words");
  // PNG content wins over the ".jpg" name.
  EXPECT_EQ(DetectImageFileType(dir.Write("photo.jpg", png)), kFileTypePng);
  EXPECT_EQ(DetectImageFileType(dir.Write("junk.TGA", junk)), kFileTypeTga);
  // Unreadable content falls back to the type its extension names.
  EXPECT_EQ(DetectImageFileType(dir.Write("junk.png", junk)), kFileTypePng);
  // Unreadable content with no extension has nothing to fall back on, so the type is none.
  EXPECT_EQ(DetectImageFileType(dir.Write("junk", junk)), kFileTypeNone);
  EXPECT_EQ(DetectImageFileType(dir.File("missing.png")), kFileTypeNone);
  EXPECT_EQ(DetectImageFileType(dir.Path()), kFileTypeNone);  // a folder is not a file
}

TEST(LoadFile, DetectionOutcomes) {
  filefix::TempDir dir;
  filefix::PngSpec rgb;
  rgb.samples = Samples(4, 3, 3, 255);
  const Bytes junk = Text("this is not a picture at all, only words");
  CRasterImage img;

  // A successful load records the type detected from the content, not the one the ".jpg" name
  // suggests.
  EXPECT_EQ(img.LoadFile(dir.Write("photo.jpg", filefix::MakePng(rgb))), 0);
  EXPECT_EQ(img.m_fileType, kFileTypePng);
  EXPECT_EQ(img.m_width, 4u);

  // Unknown content without an extension: the type cannot be determined.
  EXPECT_EQ(img.LoadFile(dir.Write("junk", junk)), kStatusNoPixels);
  // The same object held a valid 4x3 picture just before, so a failed load must also drop the
  // earlier picture.
  EXPECT_FALSE(img.IsValid());

  // Unknown content with a known extension goes to that reader, whose code comes back.
  const int pngCode = img.LoadFile(dir.Write("junk.png", junk));
  // The failure comes from the PNG reader chosen by the name. Its own code is passed through
  // unchanged and matches the last kit error.
  EXPECT_NE(pngCode, 0);
  EXPECT_NE(pngCode, kStatusNoPixels);
  EXPECT_EQ(pngCode, kit::GetLastKitError());
  EXPECT_FALSE(img.IsValid());
  EXPECT_NE(img.LoadFile(dir.Write("junk.tga", junk)), 0);
  EXPECT_FALSE(img.IsValid());

  // Two leading zeros without a footer look like WBMP, which then refuses the bytes.
  Bytes zeros = Head({0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  // Detection sees WBMP because the file has no TGA footer and no TGA name. The next line loads
  // this same file.
  EXPECT_EQ(DetectImageFileType(dir.Write("footerless.dat", zeros)), kFileTypeWbmp);
  EXPECT_NE(img.LoadFile(dir.File("footerless.dat")), 0);
  EXPECT_FALSE(img.IsValid());

  // An empty path has its own status. A missing file only needs to give a non-zero one.
  EXPECT_EQ(img.LoadFile(""), kStatusEmptyPath);
  EXPECT_NE(img.LoadFile(dir.File("missing.png")), 0);
}

}  // namespace
