// One open SANE device: its options found by their standard names, values snapped to the
// device's constraints, and the settings of one scan applied in a safe order.
#pragma once

#include <string>

#include "scanning/sane/SaneApi.h"
#include "scanning/sane/ScanImage.h"

namespace scanning {

struct ScanRequest {
  PixelKind kind = PixelKind::Rgb;
  double xDpi = 300;
  double yDpi = 0;                                              // 0: same as xDpi
  double leftMm = 0, topMm = 0, rightMm = 1e9, bottomMm = 1e9;  // clamped to the bed
};

// What a scan really used, read back from the device.
struct AppliedSettings {
  double xDpi = 0;
  double yDpi = 0;
};

class SaneDevice {
public:
  SaneDevice(ISaneApi& api, SANE_Handle handle);
  SANE_Handle Handle() const { return m_handle; }
  ISaneApi& Api() const { return m_api; }

  // Reads the option descriptors again (after open and whenever the device asks).
  void Reload();

  // Bed size in mm; 0 when the device does not say.
  double BedWidthMm() const;
  double BedHeightMm() const;
  bool Offers(PixelKind kind) const;
  bool HasYResolution() const { return m_yres > 0; }
  // A resolution the device accepts, nearest to dpi.
  double SnapResolution(double dpi) const;

  // Sets mode, depth, resolution and area for one scan.
  ScanOutcome Apply(const ScanRequest& request, AppliedSettings& applied);

private:
  struct ModeChoice {
    std::string mode;  // empty: leave the mode as it is
    int depth = 8;
  };
  bool FindMode(PixelKind kind, ModeChoice& choice) const;
  bool FindModeName(const char* exact, const char* a, const char* b, std::string& name) const;
  bool DepthOffered(int depth) const;
  double Snap(int option, double value) const;
  double RangeMax(int option, double fallback) const;
  bool SetNumber(int option, double value, double* readBack);
  bool SetString(int option, const std::string& value);
  double GetNumber(int option, double fallback) const;
  double GeometryToDevice(int option, double mm, double dpi) const;
  double GeometryToMm(int option, double value, double dpi) const;

  ISaneApi& m_api;
  SANE_Handle m_handle;
  int m_mode = -1, m_depth = -1, m_res = -1, m_yres = -1, m_tlx = -1, m_tly = -1, m_brx = -1, m_bry = -1;
};

}  // namespace scanning
