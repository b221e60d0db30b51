// Resampling of unpadded pixel buffers. Every function takes
// (src, srcWidth, srcHeight, srcRowBytes, dst, dstWidth, dstHeight, dstRowBytes, ...),
// sets the kit's last error on entry and returns false with the error set on failure.
// The source row length is independent of its width, so a sub-rectangle of a larger
// picture can be resampled by pointing at its top-left pixel with the picture's row length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imaging/kit/kit_types.h"

namespace kit {

// Cubic convolution over 4 x 4 source pixels with Keys' kernel, a = -1. Output pixel i
// samples source position i * (srcSize / dstSize) (no half-pixel offset); taps outside
// the picture repeat the edge pixel; each channel is sum + 0.5 truncated, clamped 0..255.
// Computed separably in double precision; equal to the 16-tap form except possibly by
// one at exact .5 ties.
[[nodiscard]] bool ResizeBicubic(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                 std::size_t srcRowBytes, std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight,
                                 std::size_t dstRowBytes, int bytesPerPixel);

// Each output pixel is the average of the source area it covers; source pixels cut by the
// area's border count with the fraction covered. Exact integer weights, rounded to nearest
// (halves up). `weighting` must be 1 (fractional weights), the only kind offered.
[[nodiscard]] bool ShrinkAreaAverage(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                     std::size_t srcRowBytes, std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight,
                                     std::size_t dstRowBytes, int bytesPerPixel, int weighting);

// ShrinkAreaAverage (3 bytes per pixel, fractional weighting) of a picture whose rows
// arrive one at a time, top to bottom, as a decoder delivers them: only the few source rows
// one output row covers are held, never the whole source. The rows written into `dst` are
// byte for byte those ShrinkAreaAverage writes. Neither side may grow.
class AreaShrinkRows {
public:
  AreaShrinkRows();
  ~AreaShrinkRows();
  AreaShrinkRows(const AreaShrinkRows&) = delete;
  AreaShrinkRows& operator=(const AreaShrinkRows&) = delete;

  // False with the kit error set for sizes ShrinkAreaAverage would refuse, a side that
  // grows, or working memory that cannot be had. `dst` holds dstHeight rows of
  // dstRowBytes and is written as the source rows come, by `workers` threads beside the
  // caller's (none: on the caller's thread as each output row completes). The bytes are
  // the same either way.
  [[nodiscard]] bool Init(unsigned srcWidth, unsigned srcHeight, std::uint8_t* dst, unsigned dstWidth,
                          unsigned dstHeight, std::size_t dstRowBytes, unsigned workers = 0);
  // The workers worth starting for a source of this size on this machine.
  static unsigned WorkersFor(unsigned srcWidth, unsigned srcHeight);
  // For tests: while one lives, WorkersFor gives `workers` on the thread that made it,
  // whatever the picture's size, so the threaded paths run on small pictures and on
  // machines of any number of cores.
  class ScopedWorkers {
  public:
    explicit ScopedWorkers(unsigned workers);
    ~ScopedWorkers();
    ScopedWorkers(const ScopedWorkers&) = delete;
    ScopedWorkers& operator=(const ScopedWorkers&) = delete;

  private:
    long m_saved;
  };
  // Before the first row: each output row is also copied into `copy` (rows of the same
  // length), by the thread that writes it, so a second copy of the picture costs the
  // caller's thread nothing.
  void AlsoWriteTo(std::uint8_t* copy);
  // Where the next source row goes (3 x srcWidth bytes); null once every row has come.
  std::uint8_t* NextRow();
  // Rows from NextRow's on that lie one after another in free slots (at least 1 while rows
  // are still to come), so a decoder may fill them in one call before their RowDone calls.
  unsigned RowsTogether() const;
  // The row NextRow gave is filled; the output row it completes, if any, is written (or
  // queued for a worker; after the last source row, every output row is written).
  void RowDone();
  // Every source row has come, so every output row is written.
  bool Finished() const;

private:
  struct State;
  std::unique_ptr<State> m_state;
};

// Bilinear interpolation of the four nearest source pixels, pixel centres aligned
// ((i + 0.5) * src / dst - 0.5, clamped to the picture), weights in 1/256.
[[nodiscard]] bool ResizeBilinear(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                  std::size_t srcRowBytes, std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight,
                                  std::size_t dstRowBytes, int bytesPerPixel);

// The source pixel under each output pixel's centre.
[[nodiscard]] bool ResizeNearest(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                 std::size_t srcRowBytes, std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight,
                                 std::size_t dstRowBytes, int bytesPerPixel);

enum ResampleKernel : int {
  kKernelLanczos3 = 8,
  kKernelMitchell = 9,
  kKernelCatmullRom = 13,
};
// Separable filtered resampling, the kernel widened by the reduction factor when shrinking.
[[nodiscard]] bool ResampleFiltered(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                    std::size_t srcRowBytes, std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight,
                                    std::size_t dstRowBytes, int bytesPerPixel, int kernel);

// 8-bit indexed pictures: palette colours interpolated bilinearly, then the nearest entry
// (squared RGB distance, lowest index among equals) stored. The palette is not changed.
[[nodiscard]] bool ResizePalette8(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                  std::size_t srcRowBytes, std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight,
                                  std::size_t dstRowBytes, int paletteCount, const PaletteEntry* palette);

// 8-bit indexed pictures: area average of the palette colours, then the nearest entry.
[[nodiscard]] bool ShrinkPalette8AreaAverage(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                             std::size_t srcRowBytes, std::uint8_t* dst, unsigned dstWidth,
                                             unsigned dstHeight, std::size_t dstRowBytes, const PaletteEntry* palette,
                                             int paletteCount, int flags);

// 1-bit pictures (most significant bit first): nearest sampling.
[[nodiscard]] bool Resize1Bit(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight, std::size_t srcRowBytes,
                              std::uint8_t* dst, unsigned dstWidth, unsigned dstHeight, std::size_t dstRowBytes);

// Counts the 0 and 1 bits of a 1-bit picture (padding bits of a row are not counted).
[[nodiscard]] bool Count1BitPixels(const std::uint8_t* src, unsigned width, unsigned height, std::size_t rowBytes,
                                   std::uint64_t* zeroBits, std::uint64_t* oneBits);

// 1-bit area shrink: each output bit is 1 when the covered area, with 1 bits counting
// 255, averages at least `threshold`.
[[nodiscard]] bool Shrink1BitThreshold(const std::uint8_t* src, unsigned srcWidth, unsigned srcHeight,
                                       std::size_t srcRowBytes, std::uint8_t* dst, unsigned dstWidth,
                                       unsigned dstHeight, std::size_t dstRowBytes, int threshold, int flags);

}  // namespace kit
