// The image's own numbering of picture formats and the depth each is read at.
#pragma once

#include <string>

enum ImageFileType : int {
  kFileTypeJpeg = 0,
  kFileTypeJpegGray = 1,
  kFileTypeBmp = 2,
  kFileTypeBmp8 = 3,
  kFileTypePcx = 4,
  kFileTypePcx8 = 5,
  kFileTypePng = 6,
  kFileTypePng8 = 7,
  kFileTypeTiff = 8,
  kFileTypeTiff8 = 9,
  kFileTypeTga = 10,
  kFileTypeTga8 = 11,
  kFileTypeWmf = 12,
  kFileTypeEmf = 13,
  kFileTypePsd = 14,
  kFileTypePsd8 = 15,
  kFileTypeWbmp = 16,
  kFileTypeTiff1 = 17,
  kFileTypePng1 = 18,
  kFileTypeBmp1 = 19,
  kFileTypePhotoCd = 20,
  kFileTypeGif = 21,
  kFileTypeNone = 22,
};

// Unit of CRasterImage::m_xRes / m_yRes (the TIFF numbering).
enum ResolutionUnit : int {
  kResUnitUnknown = 0,
  kResUnitNone = 1,
  kResUnitInch = 2,
  kResUnitCentimetre = 3,
};

namespace kit {
struct Source;
}

// Type of a file by its content first, its extension second; 22 when it cannot be opened
// or nothing is recognised.
int DetectImageFileType(const std::string& path);
int ClassifyImageSource(kit::Source* source, const std::string& path);
int ImageTypeFromExtension(const std::string& fileName);
