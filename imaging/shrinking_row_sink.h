// Rows of a picture as a reader decodes them, brought to 24-bit RGB the way
// CRasterImage::ConvertToRgb brings a whole picture, and shrunk on the way by the exact
// area average of the smooth Resize, so a picture taken in under a pixel cap never exists
// at its full size.
#pragma once

#include <cstdint>

#include "imaging/kit/kit_resample.h"
#include "imaging/kit/kit_row_sink.h"
#include "imaging/kit/kit_scratch.h"
#include "imaging/raster_image.h"

class ShrinkingRowSink final : public kit::RowSink {
public:
  // `width` x `height` are the picture's sides as its header gives them: a reader that
  // finds other sides has a broken file. `target` is a 24-bit image of the sides to shrink
  // to, no larger than the picture either way. Rows come at `bits` (24, 8 or 1); for 8 and
  // 1 bits the first `paletteCount` of `palette` give the colours and any other index is
  // black, as ConvertToRgb has it.
  ShrinkingRowSink(unsigned width, unsigned height, CRasterImage& target, int bits, const kit::PaletteEntry* palette,
                   int paletteCount);
  // A second image of the target's sides and depth that receives the same rows.
  void AlsoWriteTo(CRasterImage* copy) { m_copy = copy; }

  bool Begin(unsigned width, unsigned height) override;
  std::uint8_t* NextRow() override;
  void RowDone() override;
  // Rows at the reader's depth go through one row of their own, so only RGB rows come several
  // at a time.
  unsigned RowsTogether() override { return m_bits == 24 ? m_shrink.RowsTogether() : 1; }

  // Every row came and every row of the target is written.
  bool Finished() const { return m_shrink.Finished(); }

private:
  CRasterImage& m_target;
  CRasterImage* m_copy = nullptr;
  int m_bits;
  unsigned m_width;
  unsigned m_height;
  std::uint8_t m_lut[256][3] = {};
  kit::Scratch<std::uint8_t> m_row;  // one row at the reader's depth, for 8 and 1 bits
  kit::AreaShrinkRows m_shrink;
};
