/*
 * Performs a scanline seed fill one pixel at a time through GetPixel24 and SetPixel, and records
 * the number of pixels set, their bounds and the segments a capped stack dropped.
 * ReferenceSeedFill reads the seed's map value, takes its label from the bits above the low byte,
 * and runs a Reference whose loop pops a segment, fills runs on its row and pushes rows onward and
 * back. Set writes id into the map as it goes, so when id differs from the seed's label a filled
 * pixel fails Inside and is not visited again.
 */
#include "support/reference_seed_fill.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Seg {
  int y, xl, xr, dy;
};

struct Reference {
  CRasterImage& map;
  CRasterImage& colored;
  const CRasterImage& texture;
  long s;
  int label;
  int id;
  int tolerance;
  std::size_t capacity;
  int w, h;
  std::vector<Seg> stack;
  ReferenceFillResult result;

  long Value(int x, int y) const {
    return static_cast<long>(map.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)));
  }

  // Every pixel must carry the seed's label. With label 0, its whole map value must also be within
  // tolerance of the seed's.
  bool Inside(int x, int y) const {
    const long m = Value(x, y);
    if (label == 0 && std::labs(m - s) > tolerance) return false;
    return (m >> 8) == label;
  }

  void Set(int x, int y) {
    const kit::ColorRef t =
        texture.GetPixel24(static_cast<unsigned>(x) % texture.m_width, static_cast<unsigned>(y) % texture.m_height);
    colored.SetPixel(t, static_cast<unsigned>(x), static_cast<unsigned>(y));
    const long m = Value(x, y);
    // Only the low grey byte is kept; id replaces the label above it.
    const long grey = m & 0xFF;
    map.SetPixel(static_cast<kit::ColorRef>(grey | (static_cast<long>(id) << 8)), static_cast<unsigned>(x),
                 static_cast<unsigned>(y));
    ++result.pixelCount;
    result.box.Extend(static_cast<float>(x), static_cast<float>(y), 0.0f);
  }

  void Push(int y, int xl, int xr, int dy) {
    // A segment is kept only if the row it will scan, y + dy, lies in the picture. Such a segment
    // is counted as dropped only when the stack is full.
    if ((capacity == 0 || stack.size() < capacity) && y + dy >= 0 && y + dy <= h - 1) {
      stack.push_back({y, xl, xr, dy});
    } else if (y + dy >= 0 && y + dy <= h - 1) {
      ++result.droppedSegments;
    }
  }

  void Run(int x0, int y0) {
    result.box.Extend(static_cast<float>(x0), static_cast<float>(y0), 0.0f);
    // The second segment scans row y0 itself and is popped first, because the stack is last in,
    // first out.
    Push(y0, x0, x0, 1);
    Push(y0 + 1, x0, x0, -1);
    while (!stack.empty()) {
      const Seg seg = stack.back();
      stack.pop_back();
      const int dy = seg.dy;
      const int y = seg.y + dy;
      const int x1 = seg.xl;
      const int x2 = seg.xr;
      int x;
      int l;
      // Fills leftward from x1. If x1 itself is outside, x stays at x1 and control jumps to skip,
      // which searches the rest of [x1, x2] for the next run.
      for (x = x1; x >= 0 && Inside(x, y); x--) Set(x, y);
      if (x >= x1) goto skip;
      l = x + 1;
      // A run that leaks left of the parent span is pushed back in the opposite direction.
      if (l < x1) Push(y, l, x1 - 1, -dy);
      x = x1 + 1;
      do {
        for (; x <= w - 1 && Inside(x, y); x++) Set(x, y);
        Push(y, l, x - 1, dy);
        // A run that leaks right past x2 + 1 is likewise pushed back in the opposite direction.
        if (x > x2 + 1) Push(y, x2 + 1, x - 1, -dy);
      skip:
        // Steps over outside pixels up to x2; the next run starts at l.
        for (x++; x <= x2 && !Inside(x, y); x++) {
        }
        l = x;
      } while (x <= x2);
    }
  }
};

}  // namespace

ReferenceFillResult ReferenceSeedFill(CRasterImage& map, CRasterImage& colored, const CRasterImage& texture, int seedX,
                                      int seedY, int id, int tolerance, std::size_t stackCapacity) {
  const long s = static_cast<long>(map.GetPixel24(static_cast<unsigned>(seedX), static_cast<unsigned>(seedY)));
  Reference ref{map,
                colored,
                texture,
                s,
                static_cast<int>(s >> 8),
                id,
                tolerance,
                stackCapacity,
                static_cast<int>(map.m_width),
                static_cast<int>(map.m_height),
                {},
                {}};
  ref.Run(seedX, seedY);
  return ref.result;
}
