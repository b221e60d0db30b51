// Thickening when every collected pixel has one colour c. Then every colour spread is c
// and the order in which points are handled no longer matters: `passes` passes paint c
// on the 3 x 3 dilation of the collected set, grown pass by pass (a painted pixel is dark
// from then on). Done on bit rows, in one stream down the picture: each row is classified,
// the dilation levels follow one row behind each other, and a row is painted `passes`
// rows after it was read, while it is still in the cache.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imaging {

// `bits`: a 24-bit picture of w x h (w, h >= 3), rows unpadded. Collected are the pixels
// off the outer ring with R + G + B < darkBelow. Returns false, with the picture exactly
// as it was, when the collected pixels are not all one colour or memory runs out: the
// caller then takes the pass-by-pass way.
bool ThickenUniform(std::uint8_t* bits, std::size_t w, std::size_t h, unsigned darkBelow, int passes);

}  // namespace imaging
