// Piece maps come back from pattern files, so a fill may meet any bytes in the map: ids the
// counter never handed out, ids next to lines, greys anywhere. The fill must end, stay inside
// the picture, and leave exactly the pixels it counted under the new id. Its runs hold those
// pixels once each, and where the id was new to the map the label point from the runs is
// the one read from the map.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/SeedFill.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  const int w = 1 + data[0] % 48;
  const int h = 1 + data[1] % 48;
  const int seedX = data[2] % w;
  const int seedY = data[3] % h;
  const int tolerance = data[4];
  const int id = 1 + (data[5] | ((size > 6 ? data[6] : 0) << 8)) % 65535;
  data += 7 < size ? 7 : size;
  size -= size > 7 ? 7 : size;

  CRasterImage map, colored, texture;
  if (map.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24) != 0) return 0;
  if (colored.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24) != 0) return 0;
  if (texture.Create(3, 2, 24) != 0) return 0;
  std::memset(colored.GetBits(), 0x7F, colored.ImageBytes());
  std::memset(texture.GetBits(), 0xA5, texture.ImageBytes());
  // Map bytes from the input, repeated to fill the picture.
  for (std::size_t i = 0; i < map.ImageBytes(); ++i) map.GetBits()[i] = size ? data[i % size] : 0xFF;

  FillImages images;
  if (!MakeFillImages(map, colored, texture, images)) __builtin_trap();
  const std::uint8_t* seed = map.GetBits() + seedY * map.GetRowBytes() + 3 * seedX;
  const int label = PieceIdAt(seed);
  int before = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) before += PieceIdAt(map.GetBits() + y * map.GetRowBytes() + 3 * x) == id;

  std::vector<FillRun> runs;
  const FillResult r = SeedFillRegion(images, seedX, seedY, id, tolerance, &runs);
  long inRuns = 0;
  for (const FillRun& run : runs) {
    if (run.left > run.right || run.left < 0 || run.right > w - 1 || run.y < 0 || run.y > h - 1) __builtin_trap();
    for (int x = run.left; x <= run.right; ++x)
      if (PieceIdAt(map.GetBits() + run.y * map.GetRowBytes() + 3 * x) != id) __builtin_trap();
    inRuns += run.right - run.left + 1;
  }
  int after = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) after += PieceIdAt(map.GetBits() + y * map.GetRowBytes() + 3 * x) == id;
  if (label == id) {
    if (r.pixelCount != 0) __builtin_trap();
    return 0;
  }
  if (after - before != r.pixelCount) __builtin_trap();
  if (inRuns != r.pixelCount) __builtin_trap();
  if (r.pixelCount > 0) {
    if (r.box.left < 0 || r.box.top < 0 || r.box.right > w - 1 || r.box.bottom > h - 1) __builtin_trap();
    const kit::KitPoint p =
        PieceLabelPoint(map.GetBits(), map.GetRowBytes(), w, h, id, static_cast<int>(r.box.left),
                        static_cast<int>(r.box.top), static_cast<int>(r.box.right), static_cast<int>(r.box.bottom));
    if (p.x < r.box.left || p.x > r.box.right || p.y < r.box.top || p.y > r.box.bottom) __builtin_trap();
    const kit::KitPoint fromRuns =
        PieceLabelPointOfRuns(runs, static_cast<int>(r.box.left), static_cast<int>(r.box.top),
                              static_cast<int>(r.box.right), static_cast<int>(r.box.bottom));
    if (before == 0 && (fromRuns.x != p.x || fromRuns.y != p.y)) __builtin_trap();
    EraseRegion(images, id, static_cast<int>(r.box.left), static_cast<int>(r.box.top), static_cast<int>(r.box.right),
                static_cast<int>(r.box.bottom));
  }
  return 0;
}
