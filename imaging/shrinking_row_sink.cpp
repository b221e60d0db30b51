/*
 * Turns a picture's decoded rows into 24-bit RGB and passes them to an area-averaging shrinker
 * that writes into `target`, and into a matching copy if one is set. Begin must run first: it
 * checks the target and the picture's sides, sets up a scratch row for 8- and 1-bit input, and
 * starts the shrinker. NextRow then gives the reader the shrinker's own RGB row for 24-bit input,
 * or the scratch row otherwise. RowDone expands that scratch row through the colour table into the
 * shrinker's row before handing it on.
 */
#include "imaging/shrinking_row_sink.h"

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"

ShrinkingRowSink::ShrinkingRowSink(unsigned width, unsigned height, CRasterImage& target, int bits,
                                   const kit::PaletteEntry* palette, int paletteCount)
    : m_target(target), m_bits(bits), m_width(width), m_height(height) {
  // The palette is clamped to 0..256 entries, so 300 entries give 256 and a null palette gives 0.
  // Table entries past the count stay zero, so their indices come out black.
  const int count = !palette || paletteCount < 0 ? 0 : (paletteCount > 256 ? 256 : paletteCount);
  for (int i = 0; i < count; ++i) {
    m_lut[i][0] = palette[i].red;
    m_lut[i][1] = palette[i].green;
    m_lut[i][2] = palette[i].blue;
  }
}

bool ShrinkingRowSink::Begin(unsigned width, unsigned height) {
  if (!m_target.IsValid() || m_target.m_bits != 24 || (m_bits != 24 && m_bits != 8 && m_bits != 1))
    return kit::Fail(kit::kErrBadArgument, "no 24-bit picture to shrink into");
  if (width != m_width || height != m_height)
    return kit::Fail(kit::kErrCorrupt, "picture sides differ from its header");
  if (m_bits != 24 && !m_row.Allocate(kit::RowBytesFor(width, m_bits))) return false;
  // A large picture is shrunk on worker threads while the decoder goes on with later rows.
  if (!m_shrink.Init(width, height, m_target.GetBits(), m_target.m_width, m_target.m_height, m_target.GetRowBytes(),
                     kit::AreaShrinkRows::WorkersFor(width, height)))
    return false;
  // A copy with other sides or depth is ignored without an error, and the picture is still shrunk
  // into the target.
  if (m_copy && m_copy->IsValid() && m_copy->m_width == m_target.m_width && m_copy->m_height == m_target.m_height &&
      m_copy->m_bits == 24)
    m_shrink.AlsoWriteTo(m_copy->GetBits());
  return true;
}

std::uint8_t* ShrinkingRowSink::NextRow() { return m_bits == 24 ? m_shrink.NextRow() : m_row.Get(); }

void ShrinkingRowSink::RowDone() {
  if (m_bits != 24) {
    std::uint8_t* rgb = m_shrink.NextRow();
    // With no RGB row from the shrinker, the decoded row is dropped and the shrinker's RowDone is
    // not called.
    if (!rgb) return;
    const std::uint8_t* row = m_row.Get();
    for (unsigned x = 0; x < m_width; ++x, rgb += 3) {
      // A 1-bit pixel is the index of entry 0 or 1, most significant bit first.
      const unsigned index = m_bits == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1u;
      rgb[0] = m_lut[index][0];
      rgb[1] = m_lut[index][1];
      rgb[2] = m_lut[index][2];
    }
  }
  m_shrink.RowDone();
}
