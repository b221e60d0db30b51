/*
 * Renders one fixed line drawing (a frame, a cross bar, an upright, a diagonal, a ring and a
 * tinted pane) and encodes it as any PictureKind through the filefix writers. Drawing computes the
 * ink mask and tint flags once per call; LinePictureBytes then derives colour, grey, palette-index
 * or packed-bit data from it to suit the chosen format. WriteLinePicture creates missing parent
 * folders and stores the bytes at the given path.
 */
#include "picture_files.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "support/line_pictures.h"

namespace testpics {

namespace {

constexpr filefix::Rgb kInk{24, 36, 110};
constexpr filefix::Rgb kPaper{248, 244, 232};
constexpr filefix::Rgb kTint{244, 196, 200};

// An ink mask plus a per-cell tint flag shared by every format, with x as column and y as row.
struct Drawing {
  unsigned width = 0, height = 0;
  InkPicture ink;
  std::vector<bool> tinted;  // the pink pane, paper only

  Drawing(unsigned w, unsigned h)
      : width(w), height(h), ink(static_cast<int>(h), static_cast<int>(w)), tinted(static_cast<std::size_t>(w) * h) {
    const int cols = static_cast<int>(w), rows = static_cast<int>(h);
    // Stroke width scales with the picture, the shorter side / 64 and at least 2: 640 x 480 gives
    // 480 / 64 = 7.
    const int stroke = std::max(2, std::min(cols, rows) / 64);
    const int in = stroke;  // the frame's outer edge, one stroke from the picture's
    // Four rects draw the frame, each one stroke thick, starting one stroke in from the picture's
    // edge.
    ink.Rect(in, in, in + stroke - 1, cols - 1 - in);
    ink.Rect(rows - in - stroke, in, rows - 1 - in, cols - 1 - in);
    ink.Rect(in, in, rows - 1 - in, in + stroke - 1);
    ink.Rect(in, cols - in - stroke, rows - 1 - in, cols - 1 - in);
    const int midRow = rows / 2, thirdCol = cols / 3;
    // The bar at mid height and the upright at a third of the width are centred on those lines.
    ink.Rect(midRow - stroke / 2, in, midRow - stroke / 2 + stroke - 1, cols - 1 - in);
    ink.Rect(in, thirdCol - stroke / 2, rows - 1 - in, thirdCol - stroke / 2 + stroke - 1);
    // The diagonal runs from the top of the upright to the right end of the bar.
    ink.ThickLine(in, thirdCol, midRow, cols - 1 - in, stroke);
    const double ci = rows * 0.72, cj = cols * 0.68, outer = std::min(rows, cols) * 0.18;
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        const double d2 = (i - ci) * (i - ci) + (j - cj) * (j - cj);
        // A ring one stroke wide with an outer radius of 18% of the shorter side, centred 72% down
        // and 68% across.
        if (d2 <= outer * outer && d2 >= (outer - stroke) * (outer - stroke)) ink.At(i, j) = 1;
      }
    // The pane left of the upright and above the cross bar.
    for (int i = in + stroke; i < midRow - stroke / 2; ++i)
      for (int j = in + stroke; j < thirdCol - stroke / 2; ++j)
        tinted[static_cast<std::size_t>(i) * w + static_cast<std::size_t>(j)] = !ink.At(i, j);
  }

  // Row-major index y * width + x, matching InkPicture with rows = height.
  bool Ink(unsigned x, unsigned y) const { return ink.ink[static_cast<std::size_t>(y) * width + x] != 0; }
  filefix::Rgb Colour(unsigned x, unsigned y) const {
    if (Ink(x, y)) return kInk;
    return tinted[static_cast<std::size_t>(y) * width + x] ? kTint : kPaper;
  }
  static std::uint8_t Grey(filefix::Rgb c) {
    // Weighted grey of a colour, with 500 added so the division by 1000 rounds to nearest.
    return static_cast<std::uint8_t>((299u * c.r + 587u * c.g + 114u * c.b + 500u) / 1000u);
  }
  std::vector<std::uint8_t> Rgb() const {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(width) * height * 3);
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x) {
        const filefix::Rgb c = Colour(x, y);
        out.insert(out.end(), {c.r, c.g, c.b});
      }
    return out;
  }
  // Rows packed a bit a pixel, most significant bit first, `inkBit` for ink.
  filefix::Bytes PackedBits(int inkBit) const {
    // A set bit marks ink when inkBit is 1 and paper when it is 0; rows take (width + 7) / 8
    // bytes, so 20 pixels take 3.
    const std::size_t rowBytes = (width + 7) / 8;
    filefix::Bytes out(rowBytes * height, 0);
    for (unsigned y = 0; y < height; ++y)
      for (unsigned x = 0; x < width; ++x)
        if ((Ink(x, y) ? inkBit : 1 - inkBit) != 0)
          out[y * rowBytes + x / 8] = static_cast<std::uint8_t>(out[y * rowBytes + x / 8] | (0x80u >> (x % 8)));
    return out;
  }
};

}  // namespace

filefix::Bytes LinePictureBytes(PictureKind kind, unsigned width, unsigned height) {
  // Smaller sizes are refused before any drawing.
  if (width < 16 || height < 16) throw std::invalid_argument("a line picture needs 16 x 16 pixels at least");
  const Drawing d(width, height);
  switch (kind) {
    case PictureKind::ColourJpeg:
    case PictureKind::GreyJpeg: {
      filefix::JpegSpec spec;
      spec.width = width;
      spec.height = height;
      spec.components = kind == PictureKind::GreyJpeg ? 1 : 3;
      spec.quality = 90;
      spec.xDensity = spec.yDensity = 96;
      // The sampler captures d by reference, which holds because MakeJpeg finishes before d goes
      // out of scope; grey JPEGs get the weighted grey of the colour.
      spec.sample = [&d, kind](unsigned x, unsigned y, int c) -> std::uint8_t {
        const filefix::Rgb colour = d.Colour(x, y);
        if (kind == PictureKind::GreyJpeg) return Drawing::Grey(colour);
        return c == 0 ? colour.r : (c == 1 ? colour.g : colour.b);
      };
      return filefix::MakeJpeg(spec);
    }
    case PictureKind::RgbPng:
    case PictureKind::GreyPng1: {
      filefix::PngSpec spec;
      spec.width = width;
      spec.height = height;
      if (kind == PictureKind::RgbPng) {
        spec.colorType = 2;
        for (std::uint8_t v : d.Rgb()) spec.samples.push_back(v);
      } else {
        spec.colorType = 0;
        spec.bitDepth = 1;
        // One-bit grey PNG: ink is sample 0 and paper sample 1.
        for (unsigned y = 0; y < height; ++y)
          for (unsigned x = 0; x < width; ++x) spec.samples.push_back(d.Ink(x, y) ? 0 : 1);
      }
      return filefix::MakePng(spec);
    }
    case PictureKind::Bmp24: return filefix::MakeBmp(width, height, 24, d.Rgb(), {});
    case PictureKind::Bmp8: {
      std::vector<filefix::Rgb> greys;
      for (unsigned v = 0; v < 256; ++v)
        greys.push_back({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v)});
      // Each pixel's index is its own grey value, and the identity palette shows index v as grey
      // v.
      std::vector<std::uint8_t> indices;
      for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) indices.push_back(Drawing::Grey(d.Colour(x, y)));
      return filefix::MakeBmp(width, height, 8, indices, greys);
    }
    case PictureKind::Bmp1: {
      std::vector<std::uint8_t> indices;
      for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) indices.push_back(d.Ink(x, y) ? 0 : 1);
      // Palette entry 0 is black for ink and entry 1 white for paper.
      return filefix::MakeBmp(width, height, 1, indices, {{0, 0, 0}, {255, 255, 255}});
    }
    case PictureKind::Gif: {
      filefix::GifSpec spec;
      spec.width = width;
      spec.height = height;
      // Indices 0 ink, 1 paper, 2 tint; the fourth colour, black, is not used by any pixel.
      spec.colours = {kInk, kPaper, kTint, {0, 0, 0}};
      for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
          spec.indices.push_back(d.Ink(x, y) ? 0 : (d.tinted[static_cast<std::size_t>(y) * width + x] ? 2 : 1));
      return filefix::MakeGif(spec);
    }
    case PictureKind::LzwTiff: {
      filefix::TiffPage page;
      page.width = width;
      page.height = height;
      // LZW-compressed 8-bit RGB at 300 pixels per inch (unit 2).
      page.compression = 5;
      page.xRes = page.yRes = 300;
      page.resUnit = 2;
      const std::vector<std::uint8_t> rgb = d.Rgb();
      page.data.assign(rgb.begin(), rgb.end());
      return filefix::MakeTiff({page});
    }
    case PictureKind::G4Tiff: {
      filefix::TiffPage page;
      page.width = width;
      page.height = height;
      page.bitsPerSample = 1;
      page.samples = 1;
      // G4 compression with min-is-white, so a set bit is ink, which is what PackedBits(1)
      // produces.
      page.photometric = 0;
      page.compression = 4;
      page.xRes = page.yRes = 300;
      page.resUnit = 2;
      page.data = d.PackedBits(1);
      return filefix::MakeTiff({page});
    }
  }
  // Reached only for a PictureKind value outside the cases above.
  throw std::invalid_argument("unknown picture kind");
}

std::string WriteLinePicture(const std::string& path, PictureKind kind, unsigned width, unsigned height) {
  // Parent folders are created first; a bare file name has an empty parent and needs none.
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent);
  // The bytes are fully built before the file is opened, and a failed write throws with the path.
  if (!filefix::WriteFileBytes(path, LinePictureBytes(kind, width, height)))
    throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace testpics
