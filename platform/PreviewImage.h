// The picture a file dialog previews beside its chooser: what a selected file shows (a
// picture in its own colours, a pattern file as the grey line drawing stored in it) and
// where that picture goes in the preview area.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/raster_image.h"

namespace platform {

// Previews stop here: a picture beyond this many pixels shows nothing rather than
// taking memory and time while the user only browses. 64 Mpx keeps a 6000 x 8000 photo.
inline constexpr std::uint64_t kPreviewMaxPixels = 64ull * 1024 * 1024;
// Any one buffer a preview decode may ask for: the 24-bit picture at the pixel cap, or a
// progressive JPEG's coefficients at that size (two bytes for each of three channels).
inline constexpr std::uint64_t kPreviewMaxBytes = 6 * kPreviewMaxPixels;

struct PreviewRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PreviewRect&) const = default;
};

// Where a picture of image size goes in an area of area size: a picture smaller than the
// area both ways is shown at its own size, centred; any other is scaled to fill the
// area's width or its height, whichever keeps it inside, and centred the other way.
// Integer arithmetic, divisions truncating; an empty size gives an empty rectangle.
PreviewRect PreviewPlacement(int imageWidth, int imageHeight, int areaWidth, int areaHeight);

// True when the path ends in the pattern extension ".kvp", in any letter case.
bool IsPatternFileName(const std::string& path);

// Fills `image` (24-bit) with the preview of the file: for a pattern file the piece map
// stored after its 16-byte head, each pixel's red (its line grey) in all three channels;
// for anything else the picture detected by content. False, with `image` empty, for a
// file that cannot be read, is no picture, or is beyond the preview caps (checked on the
// header before decoding, and held to as a limit while decoding).
bool LoadPreview(const std::string& path, CRasterImage& image);

}  // namespace platform
