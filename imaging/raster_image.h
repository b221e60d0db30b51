// CRasterImage: the program's one picture type. An uncompressed raster of 1, 8 or 24 bits
// per pixel, rows top to bottom and never padded, 24-bit pixels stored red, green, blue.
//
// Ownership: exactly one of two buffers is active. A buffer the kit handed over is freed
// with kit::KitFree; a buffer the image made itself (Create) is freed with delete[]. Images
// are never copied member by member: CopyFrom is the deep copy, TakeOver the move.
//
// Status codes of every operation that can fail: 0 success, 1 out of memory (or beyond the
// size limit), 2 empty path, 5 no pixels or a type that cannot be determined; any other
// value is the kit's own error code, passed through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/image_file_type.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_types.h"

enum RasterStatus : int {
  kStatusOk = 0,
  kStatusNoMemory = 1,
  kStatusEmptyPath = 2,
  kStatusNoPixels = 5,
};

// Settings read by the writers. Nothing changes them after construction.
struct SaveOptions {
  int threshold = 128;
  int jpegQuality = 75;
  bool jpegProgressive = false;
  int exportXRes = 300;
  int exportYRes = 300;
  int exportUnit = 1;  // ResolutionUnit: none
};

// Resampling methods of Resize/ResizeFrom. 3 is the smooth one used for intake, display
// and previews; 0 (or -1) the fast one.
enum ResizeMode : int {
  kResizeFast = 0,
  kResizeBicubic = 1,
  kResizeAreaShrink = 2,
  kResizeSmooth = 3,
  kResizeNearest = 4,
  kResizeLanczos = 5,
  kResizeCatmullRom = 6,
  kResizeMitchell = 7,
};

class CRasterImage {
public:
  CRasterImage();
  virtual ~CRasterImage();
  CRasterImage(const CRasterImage&) = delete;
  CRasterImage& operator=(const CRasterImage&) = delete;

  // ---- the image itself ----
  virtual void Free();
  bool IsValid() const { return ActiveBuffer() != nullptr; }
  std::uint8_t* GetBits() { return ActiveBuffer(); }
  const std::uint8_t* GetBits() const { return ActiveBuffer(); }
  unsigned GetRowBytes() const;
  // Bytes of an unpadded picture; 0 for depths below 8 other than 1. Saturates at
  // UINT_MAX rather than wrapping (the allocation itself goes through the 64-bit gate).
  static unsigned CalcImageSize(unsigned width, unsigned height, int bits);
  // Total bytes of this image's pixels, in 64 bits.
  std::size_t ImageBytes() const;

  [[nodiscard]] int Create(unsigned width, unsigned height, int bits);
  [[nodiscard]] int Create(kit::KitSize size, int bits) {
    return Create(static_cast<unsigned>(size.cx < 0 ? 0 : size.cx), static_cast<unsigned>(size.cy < 0 ? 0 : size.cy),
                  bits);
  }
  // Moves src's pixels and description into this image, leaving src empty. 5 when src has
  // no pixels: this image is then empty too.
  [[nodiscard]] int TakeOver(CRasterImage& src);
  // The description only (palette and depth; resolution, path, page, type): cannot fail,
  // always 0.
  int CopyPalette(const CRasterImage& src);
  int CopyInfo(const CRasterImage& src);
  // Deep copy. On failure (1 no memory, 5 an empty source) this image ends empty: a caller
  // that must keep its pixels copies into a temporary and takes that over.
  [[nodiscard]] int CopyFrom(const CRasterImage& src);

  // Unchecked 24-bit pixel access; the caller keeps x and y inside the image.
  std::uint32_t GetPixel24(unsigned x, unsigned y) const {
    const std::uint8_t* p = ActiveBuffer() + static_cast<std::size_t>(y) * GetRowBytes() + 3u * x;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16);
  }
  void SetPixel(kit::ColorRef colour, unsigned x, unsigned y) {
    std::uint8_t* p = ActiveBuffer() + static_cast<std::size_t>(y) * GetRowBytes() + 3u * x;
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
  }

  // Installs a kit buffer (from a reader) as this image's pixels. The image must be empty.
  void AdoptKitBuffer(std::uint8_t* pixels, unsigned width, unsigned height, int bits);

  // ---- reading picture files ----
  [[nodiscard]] int LoadFile(const std::string& path, int type = kFileTypeNone, int page = 0);
  [[nodiscard]] int ReadByType(kit::SourceHandle source, int type, int page);
  void ReadResolution(kit::SourceHandle source, int type);

  // The sides a picture of width x height is to be brought down to; false to keep them.
  using ShrinkRule = bool (*)(unsigned width, unsigned height, kit::KitSize* to);
  // LoadFile (type detected, page 0) of a picture that is to be shrunk straight after, by
  // ConvertToRgb and then Resize with kResizeSmooth to the sides `rule` gives for the
  // file's own sides. A JPEG or PNG is shrunk as its rows are decoded instead, so the
  // full-size picture never exists: it comes out 24-bit, at the smaller sides, with the
  // very pixels and description that reading, converting and resizing give. Any other
  // file, or one the rule keeps at its own sides, is read by LoadFile as it is. The size
  // limits and refusals are LoadFile's. `fullSize` receives the sides of the picture as
  // read at full size. Status as LoadFile's. `copy`, when given, receives a second copy of
  // the picture when it was shrunk on the way (made beside the decoding, where copying after
  // would cost the caller its time); otherwise it is left without pixels.
  [[nodiscard]] int LoadFileShrunk(const std::string& path, ShrinkRule rule, kit::KitSize* fullSize,
                                   CRasterImage* copy = nullptr);
  // The same from an open source, as ReadByType (page 0) reads it.
  [[nodiscard]] int ReadByTypeShrunk(kit::SourceHandle source, int type, ShrinkRule rule, kit::KitSize* fullSize,
                                     CRasterImage* copy = nullptr);

  // ---- writing picture files ----
  [[nodiscard]] int SaveFile(const std::string& path, int type);
  [[nodiscard]] int WriteByType(kit::DestinationHandle dest, int type);
  void GetExportResolution(int type, kit::ResolutionRecord& record) const;

  // ---- depth conversion and geometry ----
  [[nodiscard]] int MakeRgb();
  [[nodiscard]] int ConvertToRgb(CRasterImage& target) const;
  [[nodiscard]] int ConvertTo8Bit(CRasterImage& target) const;
  [[nodiscard]] int MakeGray();
  [[nodiscard]] int ConvertToGray(CRasterImage& target) const;
  [[nodiscard]] int Resize(kit::KitSize size, int mode);
  [[nodiscard]] int ResizeFrom(const CRasterImage& src, unsigned width, unsigned height, int mode);
  [[nodiscard]] int ResizeFrom(const CRasterImage& src, kit::KitSize size, int mode) {
    return ResizeFrom(src, static_cast<unsigned>(size.cx < 0 ? 0 : size.cx),
                      static_cast<unsigned>(size.cy < 0 ? 0 : size.cy), mode);
  }
  // Fails only on an image without pixels (or of an unknown depth).
  int Fill(kit::ColorRef colour);
  [[nodiscard]] int Rotate(double angle, kit::ColorRef background, bool fast);
  // The rectangle is inclusive of its right column and bottom row.
  [[nodiscard]] int Crop(kit::KitRect rect);

  // ---- black-and-white and line algorithms (24-bit images only) ----
  void Threshold(int t);
  int FindAutoThreshold() const;
  void Outline(const CRasterImage& src);
  void FindEdges(const CRasterImage& src);
  // Status: 0 done, 1 when working memory could not be had (the image is then unchanged).
  [[nodiscard]] int ThinLines();
  void ThickenLines(int n, int t);
  void MakeLinesRed();
  bool IsAllWhite() const;

  // ---- fields (public, as the rest of the program reads them directly) ----
  std::uint32_t m_xRes = 0;
  std::uint32_t m_yRes = 0;
  int m_resUnit = 0;
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  int m_bits = 0;
  int m_paletteCount = 0;
  kit::PaletteEntry m_palette[256] = {};
  int m_fileType = kFileTypeNone;
  std::string m_path;
  int m_page = 0;
  bool m_kitOwnsPixels = true;
  std::uint8_t* m_ownPixels = nullptr;
  std::uint8_t* m_kitPixels = nullptr;
  SaveOptions m_saveOptions;
  int m_tiffCompression = 1;
  bool m_bmpRle = false;

private:
  std::uint8_t* ActiveBuffer() const { return m_kitOwnsPixels ? m_kitPixels : m_ownPixels; }
};
