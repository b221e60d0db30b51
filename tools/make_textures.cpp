// Draws the textures that come with the program and writes them as PNG files into the
// resources folder given on the command line (run by hand; the build only copies the
// results next to the program):
//
//   make_textures <resources folder>
//
// Every picture is computed from integer hashes and periodic noise, so a run always gives the
// same files, and each texture tiles without a seam (the fill repeats it from the picture's
// origin). Textures meant to be tinted are grey: their dark parts take the glass colour.
#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "document/Glass.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgb {
  double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb Grey(double v) { return {v, v, v}; }
double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
double Hash01(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
  return (Hash(x, y, seed) & 0xFFFFFF) / double(0x1000000);
}

double Smooth(double t) { return t * t * (3 - 2 * t); }

// Value noise on a lattice of `period` cells per tile side, repeating every tile.
double PeriodicNoise(double u, double v, int period, std::uint32_t seed) {
  const double x = u * period, y = v * period;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = Smooth(x - x0), fy = Smooth(y - y0);
  auto at = [&](int ix, int iy) {
    return Hash01(static_cast<std::uint32_t>(((ix % period) + period) % period),
                  static_cast<std::uint32_t>(((iy % period) + period) % period), seed);
  };
  const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return a + (b - a) * fy;
}

// Sum of octaves, each doubling the lattice; about 0..1.
double Fbm(double u, double v, int period, int octaves, std::uint32_t seed) {
  double sum = 0, amp = 0.5, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * PeriodicNoise(u, v, period << o, seed + 101u * o);
    norm += amp;
    amp *= 0.5;
  }
  return sum / norm;
}

// Distance (in tile units) to the nearest of one random point per cell, and to the second
// nearest, on a periodic grid of `cells` per side.
void Cellular(double u, double v, int cells, std::uint32_t seed, double& d1, double& d2) {
  d1 = d2 = 1e9;
  const double x = u * cells, y = v * cells;
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int ix = cx + dx, iy = cy + dy;
      const auto wx = static_cast<std::uint32_t>(((ix % cells) + cells) % cells);
      const auto wy = static_cast<std::uint32_t>(((iy % cells) + cells) % cells);
      const double px = ix + 0.15 + 0.7 * Hash01(wx, wy, seed);
      const double py = iy + 0.15 + 0.7 * Hash01(wx, wy, seed + 7);
      const double d = std::hypot(px - x, py - y) / cells;
      if (d < d1) {
        d2 = d1;
        d1 = d;
      } else if (d < d2) {
        d2 = d;
      }
    }
  }
}

using Painter = std::function<Rgb(double u, double v)>;

struct Texture {
  std::string folder;  // under the resources folder
  std::string name;
  int side;
  Painter paint;
};

// Opal: milky swirls of the streak colour through the base colour.
Rgb Opal(double u, double v) {
  const double warp = Fbm(u, v, 3, 3, 11);
  const double swirl = std::sin(2 * kPi * (u + 2 * v + 1.6 * warp));
  const double milk = Fbm(u, v, 6, 2, 12);
  return Grey(Clamp01(0.5 + 0.4 * swirl + 0.25 * (milk - 0.5)));
}

// Cathedral: a slightly uneven rolled sheet, mostly light.
Rgb Cathedral(double u, double v) {
  const double n = Fbm(u, v, 4, 4, 21);
  const double ripple = 0.5 + 0.5 * std::sin(2 * kPi * (3 * v + 0.8 * n));
  return Grey(0.45 + 0.35 * n + 0.15 * ripple);
}

// Hammered: round dimples, dark in the hollow, with a light rim.
Rgb Hammered(double u, double v) {
  double d1, d2;
  Cellular(u, v, 8, 31, d1, d2);
  const double edge = Clamp01((d2 - d1) * 8 * 4);
  const double hollow = Clamp01(d1 * 8 * 1.4);
  return Grey(0.35 + 0.4 * hollow + 0.2 * (1 - edge) + 0.05 * Fbm(u, v, 16, 2, 32));
}

// Seedy: clear glass with small trapped bubbles.
Rgb Seedy(double u, double v) {
  double shade = 0.62 + 0.12 * Fbm(u, v, 4, 3, 41);
  double d1, d2;
  Cellular(u, v, 10, 42, d1, d2);
  const double radius = 0.012;
  const double r = d1 / radius;
  if (r < 1.0) {
    shade = (r > 0.65) ? 0.2 : 0.95 - 0.3 * r;  // dark rim, bright inside
  }
  return Grey(shade);
}

// Glue chip: frost-like feathers where glue peeled chips off the surface. Chips are the
// cells of a warped cellular pattern; their borders are feathered ridges that fan out.
Rgb GlueChip(double u, double v) {
  const double wu = u + 0.06 * (Fbm(u, v, 4, 3, 91) - 0.5);
  const double wv = v + 0.06 * (Fbm(u, v, 4, 3, 92) - 0.5);
  double d1, d2;
  Cellular(wu, wv, 6, 93, d1, d2);
  const double border = Clamp01((d2 - d1) * 6 * 3);  // 0 on a chip's border
  const double fan = 0.5 + 0.5 * std::sin(2 * kPi * (40 * d1 + 3 * Fbm(u, v, 8, 2, 94)));
  const double feather = (1 - border) * (0.6 + 0.4 * fan);
  return Grey(Clamp01(0.38 + 0.25 * Fbm(u, v, 8, 3, 95) + 0.45 * feather));
}

// Krinkle: a wrinkled sheet. Ridged noise (valleys folded up) makes the crinkle lines; a
// warp of the coordinates keeps them off the noise lattice.
Rgb Krinkle(double u, double v) {
  const double wu = u + 0.08 * (Fbm(u, v, 3, 3, 105) - 0.5);
  const double wv = v + 0.08 * (Fbm(u, v, 3, 3, 106) - 0.5);
  double ridges = 0, amp = 0.55;
  for (int o = 0; o < 3; ++o) {
    const double n = PeriodicNoise(wu, wv, 5 << o, 101u + o);
    ridges += amp * (1 - std::fabs(2 * n - 1));
    amp *= 0.5;
  }
  const double crease = std::pow(Clamp01(ridges / 0.96), 4);
  return Grey(Clamp01(0.3 + 0.15 * Fbm(u, v, 4, 2, 104) + 0.5 * crease));
}

// Artique: rolled glass with a soft ripple across the sheet and a fine grain.
Rgb Artique(double u, double v) {
  const double warp = Fbm(u, v, 3, 3, 111);
  const double ripple = 0.5 + 0.5 * std::sin(2 * kPi * (5 * u + 2 * v + 1.2 * warp));
  const double grain = PeriodicNoise(u, v, 64, 112);
  return Grey(Clamp01(0.3 + 0.4 * std::pow(ripple, 2) + 0.15 * Fbm(u, v, 8, 2, 113) + 0.1 * grain));
}

// Wispy: thin light wisps drawn out across the sheet over the darker body colour, fading in
// and out along their length.
Rgb Wispy(double u, double v) {
  const double flow = Fbm(u, v, 2, 3, 121);
  const double wisp = 0.5 + 0.5 * std::sin(2 * kPi * (4 * v + 1.5 * flow));
  const double fade = Clamp01(2.2 * Fbm(u, v, 3, 2, 122) - 0.6);
  return Grey(Clamp01(0.2 + 0.1 * Fbm(u, v, 8, 2, 123) + 0.7 * std::pow(wisp, 8) * fade));
}

// Streaky amber art glass, plain (its own colours).
Rgb AmberStreaky(double u, double v) {
  const double n = Fbm(u, v, 4, 4, 51);
  const double streak = 0.5 + 0.5 * std::sin(2 * kPi * (4 * u + 1.5 * n));
  return Mix(Rgb{0.55, 0.25, 0.04}, Rgb{0.98, 0.72, 0.22}, Clamp01(0.2 + 0.7 * streak * n + 0.2 * n));
}

// Oak: growth rings along the board with fine pores.
Rgb Oak(double u, double v) {
  const double n = Fbm(u, v * 0.25, 4, 4, 61);
  const double rings = 0.5 + 0.5 * std::sin(2 * kPi * (6 * u + 2.5 * n));
  const double pores = PeriodicNoise(u, v, 64, 62);
  const double t = Clamp01(0.25 + 0.55 * std::pow(rings, 3) + 0.15 * pores);
  return Mix(Rgb{0.80, 0.62, 0.40}, Rgb{0.45, 0.28, 0.13}, t);
}

// Weave: threads passing over and under, grey for tinting.
Rgb Weave(double u, double v) {
  constexpr int kThreads = 16;
  const double x = u * kThreads, y = v * kThreads;
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);
  const double fx = x - cx, fy = y - cy;
  const bool warpOnTop = ((cx + cy) & 1) == 0;
  const double across = warpOnTop ? fx : fy;  // position across the visible thread
  const double along = warpOnTop ? fy : fx;
  const double round = std::sin(kPi * across);
  const double fibre = 0.08 * std::sin(2 * kPi * (along * 3 + across));
  const double gap = (across < 0.08 || across > 0.92) ? 0.5 : 1.0;
  return Grey(Clamp01((0.35 + 0.55 * round + fibre) * gap));
}

// Gingham: a red and white check woven in.
Rgb Gingham(double u, double v) {
  constexpr int kChecks = 8;
  const bool bandX = static_cast<int>(u * kChecks * 2) % 2 == 0;
  const bool bandY = static_cast<int>(v * kChecks * 2) % 2 == 0;
  const double redness = (bandX ? 0.5 : 0.0) + (bandY ? 0.5 : 0.0);
  Rgb base = Mix(Rgb{0.97, 0.96, 0.93}, Rgb{0.78, 0.10, 0.12}, redness);
  const Rgb thread = Weave(u, v);
  return Mix(base, Rgb{base.r * thread.r, base.g * thread.g, base.b * thread.b}, 0.35);
}

// Stone: mottled rock with darker veins, grey for tinting.
Rgb Stone(double u, double v) {
  const double n = Fbm(u, v, 4, 5, 71);
  double d1, d2;
  Cellular(u, v, 5, 72, d1, d2);
  const double crack = Clamp01((d2 - d1) * 5 * 6);
  return Grey(Clamp01(0.3 + 0.55 * n) * (0.55 + 0.45 * crack));
}

// Granite: speckles of black, pink and grey, plain.
Rgb Granite(double u, double v) {
  const double n = Fbm(u, v, 8, 3, 81);
  const double speck = Hash01(static_cast<std::uint32_t>(u * 4096), static_cast<std::uint32_t>(v * 4096), 82);
  Rgb c = Mix(Rgb{0.62, 0.58, 0.57}, Rgb{0.78, 0.66, 0.63}, n);
  if (speck < 0.12)
    c = Mix(c, Rgb{0.12, 0.11, 0.11}, 0.85);
  else if (speck > 0.93)
    c = Mix(c, Rgb{0.85, 0.55, 0.52}, 0.7);
  return c;
}

bool WriteRgbPng(const std::filesystem::path& path, int side, const std::vector<std::uint8_t>& rgb) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < side; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(y) * side * 3));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  const std::vector<Texture> textures = {
      {"Opal Glass", "Opal.png", 256, Opal},
      {GlassFolderName(2), "Cathedral.png", 128, Cathedral},
      {GlassFolderName(2), "Hammered.png", 128, Hammered},
      {GlassFolderName(2), "Seedy.png", 128, Seedy},
      // The tinted glasses of the default palette.
      {GlassFolderName(2), "Glue Chip.png", 128, GlueChip},
      {GlassFolderName(2), "Krinkle (Spectrum).png", 128, Krinkle},
      {GlassFolderName(2), "Artique (Spectrum).png", 128, Artique},
      {GlassFolderName(2), "Wispy (Spectrum).png", 128, Wispy},
      {GlassFolderName(3), "Amber Streaky.png", 128, AmberStreaky},
      {GlassFolderName(7), "Oak.png", 128, Oak},
      {GlassFolderName(10), "Weave.png", 64, Weave},
      {GlassFolderName(11), "Gingham.png", 128, Gingham},
      {GlassFolderName(14), "Stone.png", 128, Stone},
      {GlassFolderName(15), "Granite.png", 128, Granite},
  };
  for (const Texture& t : textures) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(t.side) * t.side * 3);
    for (int y = 0; y < t.side; ++y) {
      for (int x = 0; x < t.side; ++x) {
        const Rgb c = t.paint((x + 0.5) / t.side, (y + 0.5) / t.side);
        std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * t.side + x) * 3;
        p[0] = static_cast<std::uint8_t>(std::lround(Clamp01(c.r) * 255));
        p[1] = static_cast<std::uint8_t>(std::lround(Clamp01(c.g) * 255));
        p[2] = static_cast<std::uint8_t>(std::lround(Clamp01(c.b) * 255));
      }
    }
    const std::filesystem::path folder = root / t.folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::filesystem::path path = folder / t.name;
    if (ec || !WriteRgbPng(path, t.side, rgb)) {
      std::fprintf(stderr, "make_textures: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
