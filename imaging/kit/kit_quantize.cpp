/*
 * Reduces colours in two ways. A ColorMatcher copies up to 256 palette colours and answers
 * nearest-colour queries by linear search, keeping each answer in a hashed cache; it is created
 * once, queried any number of times, then destroyed. ReduceRgbTo8Bit maps 24-bit rows onto a fixed
 * 252-entry colour cube, optionally spreading each pixel's rounding error to neighbours not yet
 * visited. Every entry point clears the kit error first.
 */
#include "imaging/kit/kit_quantize.h"

#include <cstring>
#include <new>

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_scratch.h"

namespace kit {

struct ColorMatcher {
  int count = 0;
  int rgb[256][3] = {};
  // Direct-mapped cache of recent answers: pictures repeat colours a lot, and a resampled
  // 8-bit picture asks for the same few blends over and over.
  static constexpr unsigned kCacheSize = 4096;
  // A slot is a hit only when its stored key equals the whole query key, so two colours sharing a
  // slot never return each other's answer.
  std::uint32_t cacheKey[kCacheSize];
  std::uint8_t cacheIndex[kCacheSize];
};

ColorMatcher* CreateColorMatcher(const PaletteEntry* palette, int count) {
  ClearKitError();
  if (!palette || count <= 0) {
    Fail(kErrNoPixels, "empty palette");
    return nullptr;
  }
  auto* m = new (std::nothrow) ColorMatcher;
  if (!m) {
    Fail(kErrNoMemory, "out of memory");
    return nullptr;
  }
  // Entries past 256 are ignored.
  m->count = count > 256 ? 256 : count;
  for (int i = 0; i < m->count; ++i) {
    m->rgb[i][0] = palette[i].red;
    m->rgb[i][1] = palette[i].green;
    m->rgb[i][2] = palette[i].blue;
  }
  std::memset(m->cacheKey, 0xFF, sizeof m->cacheKey);  // no 24-bit colour has the top byte set
  return m;
}

int FindNearestPaletteIndex(ColorMatcher* m, int red, int green, int blue) {
  ClearKitError();
  if (!m) {
    Fail(kErrNoPixels, "no colour matcher");
    return -1;
  }
  const std::uint32_t key = static_cast<std::uint32_t>(MakeColorRef(red, green, blue));
  // Multiplies by a fixed odd constant and keeps bits 20 to 31 of the product as one of 4096
  // slots. A new colour simply overwrites whatever answer held its slot.
  const unsigned slot = ((key * 2654435761u) >> 20) & (ColorMatcher::kCacheSize - 1);
  if (m->cacheKey[slot] == key) return m->cacheIndex[slot];
  const int r = red & 0xFF, g = green & 0xFF, b = blue & 0xFF;
  int best = 0;
  int bestDistance = 1 << 30;
  // The strict comparison keeps the lowest index among equal distances, and an exact match ends
  // the search early.
  for (int i = 0; i < m->count; ++i) {
    const int dr = m->rgb[i][0] - r, dg = m->rgb[i][1] - g, db = m->rgb[i][2] - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  m->cacheKey[slot] = key;
  m->cacheIndex[slot] = static_cast<std::uint8_t>(best);
  return best;
}

void DestroyColorMatcher(ColorMatcher* matcher) {
  ClearKitError();
  delete matcher;
}

namespace {
// 6 x 7 x 6 gives 252 entries, so every cube index fits in a byte.
constexpr int kLevelsR = 6, kLevelsG = 7, kLevelsB = 6;

// Rounds to the nearest level: 200 with 6 levels gives (1000 + 127) / 255 = 4, and LevelValue(4,
// 6) is 204.
int Level(int v, int levels) { return (v * (levels - 1) + 127) / 255; }
int LevelValue(int level, int levels) { return level * 255 / (levels - 1); }
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
}  // namespace

bool ReduceRgbTo8Bit(const std::uint8_t* src, unsigned width, unsigned height, std::size_t srcRowBytes,
                     std::uint8_t* dst, std::size_t dstRowBytes, int colours, PaletteEntry* palette, int dithering,
                     int errorLimit, int /*flags*/) {
  ClearKitError();
  if (!src || !dst || !palette || width == 0 || height == 0) return Fail(kErrNoPixels, "no pixels");
  if (srcRowBytes < 3ull * width || dstRowBytes < width) return Fail(kErrBadArgument, "row too short");
  if (colours < kLevelsR * kLevelsG * kLevelsB) return Fail(kErrUnsupported, "fewer colours than the fixed cube");
  // Error rows for this and the next line, per channel, with one spare pixel each side.
  Scratch<int> errors;
  if (!errors.Allocate(6ull * (width + 2))) return false;
  std::memset(errors.Get(), 0, sizeof(int) * 6 * (width + 2));
  int* cur = errors.Get();
  // Errors are stored in sixteenths. Pixel x sits at index x + 1, so the x - 1 and x + 1
  // neighbours never fall outside the row.
  int* next = cur + 3 * (width + 2);

  for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry{};
  for (int r = 0; r < kLevelsR; ++r)
    for (int g = 0; g < kLevelsG; ++g)
      for (int b = 0; b < kLevelsB; ++b) {
        PaletteEntry& e = palette[(r * kLevelsG + g) * kLevelsB + b];
        e.red = static_cast<std::uint8_t>(LevelValue(r, kLevelsR));
        e.green = static_cast<std::uint8_t>(LevelValue(g, kLevelsG));
        e.blue = static_cast<std::uint8_t>(LevelValue(b, kLevelsB));
      }
  // A negative limit becomes 0, which clamps every diffused error to zero.
  const int limit = errorLimit < 0 ? 0 : errorLimit;
  const int levels[3] = {kLevelsR, kLevelsG, kLevelsB};
  for (unsigned y = 0; y < height; ++y) {
    const std::uint8_t* s = src + y * srcRowBytes;
    std::uint8_t* d = dst + y * dstRowBytes;
    std::memset(next, 0, sizeof(int) * 3 * (width + 2));
    for (unsigned x = 0; x < width; ++x) {
      int level[3];
      for (int c = 0; c < 3; ++c) {
        const int want = dithering ? Clamp(s[3 * x + c] + cur[3 * (x + 1) + c] / 16, 0, 255) : s[3 * x + c];
        level[c] = Level(want, levels[c]);
        if (dithering) {
          const int err = Clamp(want - LevelValue(level[c], levels[c]), -limit, limit);
          // The weights 7, 3, 5 and 1 go right, below-left, below and below-right, and they sum to
          // 16.
          cur[3 * (x + 2) + c] += err * 7;
          next[3 * x + c] += err * 3;
          next[3 * (x + 1) + c] += err * 5;
          next[3 * (x + 2) + c] += err;
        }
      }
      // Levels (5, 6, 5) give (5 * 7 + 6) * 6 + 5 = 251, the last cube entry.
      d[x] = static_cast<std::uint8_t>((level[0] * kLevelsG + level[1]) * kLevelsB + level[2]);
    }
    // The row of errors gathered for the next line becomes current, and the old row is zeroed at
    // the top of the next pass.
    int* t = cur;
    cur = next;
    next = t;
  }
  return true;
}

}  // namespace kit
