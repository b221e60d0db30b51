// Picture files made by the tests with the format libraries themselves (not with the kit),
// so the kit's readers are checked against independent writers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace filefix {

using Bytes = std::vector<std::uint8_t>;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

// ---- JPEG ----
struct JpegSpec {
  unsigned width = 8, height = 8;
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK (Adobe-inverted, as Photoshop writes it)
  int quality = 95;
  int densityUnit = 1;  // JFIF: 0 none, 1 per inch, 2 per cm
  int xDensity = 300, yDensity = 300;
  bool jfif = true;
  bool progressive = false;
  // Sample (x, y, channel); default: a smooth gradient.
  std::function<std::uint8_t(unsigned x, unsigned y, int c)> sample;
};
Bytes MakeJpeg(const JpegSpec& spec);

// ---- PNG ----
struct PngSpec {
  unsigned width = 4, height = 3;
  int colorType = 2;  // PNG numbering
  int bitDepth = 8;
  bool interlace = false;
  std::vector<Rgb> palette;             // colour type 3
  std::vector<std::uint8_t> trnsAlpha;  // palette tRNS
  int trnsGrey = -1;                    // grey tRNS key
  bool pHYs = false;
  unsigned physX = 0, physY = 0;
  int physUnit = 0;
  bool gamma = false;  // adds gAMA 0.45455, sRGB and cHRM chunks
  bool text = false;   // adds a tEXt chunk
  bool fast = false;   // least compression, no row filters: large pictures quickly
  // Raw sample values, one per channel per pixel (16-bit values allowed), row by row.
  std::vector<std::uint16_t> samples;
};
Bytes MakePng(const PngSpec& spec);

// ---- TIFF ----
struct TiffPage {
  unsigned width = 8, height = 4;
  int bitsPerSample = 8;
  int samples = 3;
  int photometric = 2;  // 0 min-is-white, 1 min-is-black, 2 RGB, 3 palette
  int compression = 1;  // 1 none, 4 G4, 5 LZW, 32773 PackBits, 8 Deflate
  int fillOrder = 1;
  bool tiled = false;                   // 16 x 16 tiles
  int extraSamples = 0;                 // 1 associated alpha, 2 unassociated alpha (adds a sample)
  float xRes = 0, yRes = 0;             // 0: tag absent
  int resUnit = 0;                      // 0: tag absent
  std::vector<std::uint16_t> colormap;  // 3 x 2^bits entries: all red, then green, then blue
  // Packed sample bytes of the whole picture, rows of ceil(w * spp * bps / 8) bytes.
  Bytes data;
};
// Writes the pages through a temporary file (libtiff writes files) and returns its bytes.
Bytes MakeTiff(const std::vector<TiffPage>& pages);

// ---- GIF ----
struct GifSpec {
  unsigned width = 4, height = 4;
  unsigned screenWidth = 0, screenHeight = 0;  // 0: same as the image
  unsigned left = 0, top = 0;
  std::vector<Rgb> colours = {{0, 0, 0}, {255, 255, 255}};
  bool globalMap = true;
  bool noColourMap = false;
  int transparent = -1;
  bool interlace = false;
  int background = 0;
  Bytes indices;   // width x height
  int frames = 1;  // extra frames repeat the first with indices + 1
};
Bytes MakeGif(const GifSpec& spec);

// ---- BMP (for dispatch tests) ----
// bits 24: pixels R,G,B; bits 8 or 1: indices (1 per byte) with the given palette.
Bytes MakeBmp(unsigned width, unsigned height, int bits, const std::vector<std::uint8_t>& pixels,
              const std::vector<Rgb>& palette, int xPpm = 2835, int yPpm = 2835);

// ---- files ----
// A fresh private folder for a test's files, removed by the returned object's destructor.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }
  std::string Write(const std::string& name, const Bytes& bytes) const;

private:
  std::string m_path;
};

Bytes ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const Bytes& bytes);
bool FileExists(const std::string& path);

// Big-endian and little-endian appenders for hand-made headers.
void PutBe16(Bytes& b, unsigned v);
void PutBe32(Bytes& b, std::uint32_t v);
void PutLe16(Bytes& b, unsigned v);
void PutLe32(Bytes& b, std::uint32_t v);

}  // namespace filefix
