// A slow, literal seed fill to hold the fast one to: every pixel goes through the picture's
// checked accessors, inside() and set() are written as the fill's description has them, and
// segments live on a stack that can be given a fixed capacity (segments beyond it dropped).
#pragma once

#include <cstddef>

#include "document/PieceMap.h"
#include "imaging/raster_image.h"

struct ReferenceFillResult {
  int pixelCount = 0;
  FloatRect box;  // starts with the seed, then grows by every pixel set
  std::size_t droppedSegments = 0;
};

// stackCapacity 0: unlimited.
ReferenceFillResult ReferenceSeedFill(CRasterImage& map, CRasterImage& colored, const CRasterImage& texture, int seedX,
                                      int seedY, int id, int tolerance, std::size_t stackCapacity = 0);
