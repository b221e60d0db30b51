// The scan-line seed fill that makes a piece, and the other pixel work on the piece map:
// building it, erasing a speck, and the label point. Plain functions over rows, so tests and
// benchmarks call them without a document.
//
// The fill is P. Heckbert's scan-line fill with a stack of filled segments (Graphics Gems,
// 1990), with its segments in 32-bit coordinates on a stack that grows as needed, so any
// picture the intake accepts fills completely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/PieceMap.h"
#include "imaging/kit/kit_types.h"
#include "imaging/raster_image.h"

// The three 24-bit images a fill reads and writes, as row views. The map and the coloured
// image have the same size; the texture is tiled from the picture's origin.
struct FillImages {
  std::uint8_t* map = nullptr;
  std::size_t mapRowBytes = 0;
  std::uint8_t* colored = nullptr;
  std::size_t coloredRowBytes = 0;
  int width = 0;
  int height = 0;
  const std::uint8_t* texture = nullptr;
  std::size_t textureRowBytes = 0;
  int textureWidth = 0;
  int textureHeight = 0;
};

// Views of the document's images; false when any is missing, not 24-bit, or when the map and
// the coloured image differ in size.
bool MakeFillImages(CRasterImage& map, CRasterImage& colored, const CRasterImage& texture, FillImages& out);

struct FillResult {
  int pixelCount = 0;
  FloatRect box;  // of the pixels set (empty when none was)
};

// A run of pixels a fill set: row y, columns left..right (inclusive).
struct FillRun {
  std::int32_t y;
  std::int32_t left;
  std::int32_t right;
};

// Fills the 4-connected region around the seed with the piece id `id`: each pixel set gets
// the texture's pixel in the coloured image and the id in the map's G and B bytes (R kept).
// Which pixels belong: with s the map value at the seed and label = s >> 8, a pixel of value
// m is inside when m >> 8 == label and, for label 0 only, |m - s| <= tolerance.
// Assumes: the seed lies inside the images and 1 <= id <= 65535. A seed whose region already
// carries `id` fills nothing.
// `runs` (optional) receives the runs set, every pixel in exactly one; it is left empty when
// they would pass kMaxFillRuns (a piece of that many runs is better read from the map).
constexpr std::size_t kMaxFillRuns = std::size_t{1} << 20;
FillResult SeedFillRegion(const FillImages& images, int seedX, int seedY, int id, int tolerance,
                          std::vector<FillRun>* runs = nullptr);

// Turns every map pixel with the id inside the inclusive bounds into a line pixel (0, 0, 0)
// and the coloured image's pixel there black. Bounds are clipped to the images.
void EraseRegion(const FillImages& images, int id, int left, int top, int right, int bottom);

// Label point of the piece `id` inside its inclusive bounds (clipped to the map): the box
// peels, one pixel at a time, the edges that hold fewest of the piece's pixels until it is at
// most two pixels wide or high; the point is the box's centre.
kit::KitPoint PieceLabelPoint(const std::uint8_t* map, std::size_t mapRowBytes, int width, int height, int id, int left,
                              int top, int right, int bottom);

// The same label point for a piece given as the runs of its pixels (as a fill reports them),
// with its bounds: equal to PieceLabelPoint on a map where those pixels, and no others, carry
// the id. It reads only the runs, so a large piece with a large box (the paper round a
// pattern) costs little beyond its fill.
kit::KitPoint PieceLabelPointOfRuns(const std::vector<FillRun>& runs, int left, int top, int right, int bottom);

// Map pixel (grey, 0, 0) for each pixel of a 24-bit image of the same size.
void BuildMapRows(const std::uint8_t* colored, std::size_t coloredRowBytes, std::uint8_t* map, std::size_t mapRowBytes,
                  int width, int height);
