// The source's negotiable settings and their unit conversions. Pure: no device calls.
// Internally resolution is always dots per inch and the area millimetres.
#pragma once

#include "scanning/twain.h"

namespace scanning {

double FromFix32(TW_FIX32 v);
// Rounded half away from zero, clamped to the representable range.
TW_FIX32 MakeFix32(double v);
TW_UINT32 Fix32Bits(TW_FIX32 v);
TW_FIX32 Fix32FromBits(TW_UINT32 bits);

// Millimetres per unit and back.
double MmPerUnit(TW_UINT16 units);
// Pixels per unit to dots per inch.
double DpiFromUnits(double perUnit, TW_UINT16 units);
double UnitsFromDpi(double dpi, TW_UINT16 units);

struct CapState {
  TW_UINT16 units = TWUN_INCHES;
  double xDpi = 300;
  double yDpi = 300;
  TW_UINT16 pixelType = TWPT_RGB;
  double leftMm = 0, topMm = 0, rightMm = 0, bottomMm = 0;
};

// The capabilities this source answers, in the order CAP_SUPPORTEDCAPS lists them.
extern const TW_UINT16 kSupportedCaps[];
extern const int kSupportedCapCount;

}  // namespace scanning
