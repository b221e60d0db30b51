/*
 * Helpers for the source with no device calls: conversions between doubles and TWAIN fixed point,
 * between TWAIN units and millimetres or dots per inch, and the list of capabilities the source
 * answers.
 */
#include "scanning/dsm/Capabilities.h"

#include <cmath>
#include <cstring>

namespace scanning {

// Frac is an unsigned fraction added to Whole, so -1.5 is stored as Whole -2 and Frac 32768.
double FromFix32(TW_FIX32 v) { return static_cast<double>(v.Whole) + static_cast<double>(v.Frac) / 65536.0; }

// The input is clamped in units before scaling, and the scaled value is bounded again because
// rounding adds a half: kMax times 65536 is 2147483647, and adding 0.5 would pass the int32 range.
TW_FIX32 MakeFix32(double v) {
  constexpr double kMax = 2147483647.0 / 65536.0;
  constexpr double kMin = -2147483648.0 / 65536.0;
  if (std::isnan(v)) v = 0;
  if (v > kMax) v = kMax;
  if (v < kMin) v = kMin;
  const double scaled = v * 65536.0 + (v >= 0 ? 0.5 : -0.5);
  const double bounded = scaled > 2147483647.0 ? 2147483647.0 : scaled < -2147483648.0 ? -2147483648.0 : scaled;
  const auto bits = static_cast<std::int32_t>(bounded);
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(bits >> 16);
  f.Frac = static_cast<TW_UINT16>(bits & 0xFFFF);
  return f;
}

TW_UINT32 Fix32Bits(TW_FIX32 v) {
  TW_UINT32 bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

TW_FIX32 Fix32FromBits(TW_UINT32 bits) {
  TW_FIX32 v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Any value other than centimetres is treated as inches.
double MmPerUnit(TW_UINT16 units) { return units == TWUN_CENTIMETERS ? 10.0 : 25.4; }

// Example: 118.11 per centimetre times 2.54 gives about 300 dpi.
double DpiFromUnits(double perUnit, TW_UINT16 units) { return units == TWUN_CENTIMETERS ? perUnit * 2.54 : perUnit; }

double UnitsFromDpi(double dpi, TW_UINT16 units) { return units == TWUN_CENTIMETERS ? dpi / 2.54 : dpi; }

// Capability rejects any id missing from this list before doing anything else.
const TW_UINT16 kSupportedCaps[] = {CAP_XFERCOUNT,     ICAP_PIXELTYPE,     ICAP_UNITS,         ICAP_XFERMECH,
                                    CAP_SUPPORTEDCAPS, CAP_UICONTROLLABLE, ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT,
                                    ICAP_XRESOLUTION,  ICAP_YRESOLUTION};
const int kSupportedCapCount = static_cast<int>(sizeof kSupportedCaps / sizeof kSupportedCaps[0]);

}  // namespace scanning
