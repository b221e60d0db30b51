// The piece map's pixels before any piece is made: (grey, 0, 0) with grey = (R + G + B) / 3
// of the coloured image's pixel, truncated.
#pragma once

#include <cstddef>
#include <cstdint>

// Map pixels of n coloured pixels (rgb and map must not overlap). Uses a vector form when
// kit::VectorKernelsOn(). `stream` writes the map past the caches, for a map far larger than
// they are: it is written once and not read again soon.
void MapPixelsFromColour(const std::uint8_t* rgb, std::size_t n, std::uint8_t* map, bool stream);
