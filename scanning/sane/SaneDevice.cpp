/*
 * Drives one open SANE handle through ISaneApi. Reload walks the option descriptors and records
 * the index of each standard option, and later calls fetch the descriptor again each time because
 * a reload may change it. Numbers are snapped to the device's range or word list before SetNumber
 * writes them, and any set that reports SANE_INFO_RELOAD_OPTIONS triggers Reload. Apply sets the
 * mode first, then depth, then resolution, then the scan area, because each step can change the
 * options the next step uses.
 */
#include "scanning/sane/SaneDevice.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace scanning {
namespace {

// Bounds every option count, word list and string list walk, so device-supplied sizes cannot drive
// an unbounded loop.
constexpr int kMaxOptions = 4096;
constexpr SANE_Int kMaxStringOption = 4096;

// Accepts only single-word INT or FIXED options that are active and settable, because GetNumber
// and SetNumber pass exactly one SANE_Word.
bool UsableNumber(const SANE_Option_Descriptor* d) {
  return d && (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) &&
         d->size == static_cast<SANE_Int>(sizeof(SANE_Word)) && SANE_OPTION_IS_ACTIVE(d->cap) &&
         SANE_OPTION_IS_SETTABLE(d->cap);
}

// FIXED words are 16.16 fixed point, so 0x00018000 reads as 1.5.
double WordToDouble(const SANE_Option_Descriptor* d, SANE_Word w) {
  return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : static_cast<double>(w);
}

// FIXED values are clamped to ±32767 so that v * 65536 fits in a word; 25.4 becomes
// lround(1664614.4) = 1664614. INT values are rounded and clamped to the 32-bit signed range.
SANE_Word DoubleToWord(const SANE_Option_Descriptor* d, double v) {
  if (d->type == SANE_TYPE_FIXED) {
    v = std::clamp(v, -32767.0, 32767.0);
    return static_cast<SANE_Word>(std::lround(v * 65536.0));
  }
  return static_cast<SANE_Word>(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

}  // namespace

SaneDevice::SaneDevice(ISaneApi& api, SANE_Handle handle) : m_api(api), m_handle(handle) { Reload(); }

void SaneDevice::Reload() {
  // Every index is reset first, so an option that disappears after a reload is not used under its
  // old index.
  m_mode = m_depth = m_res = m_yres = m_tlx = m_tly = m_brx = m_bry = -1;
  // Option 0 holds the option count. If its descriptor is not a single INT, or reading it fails,
  // the count is 0 and no options are found.
  const SANE_Option_Descriptor* d0 = m_api.GetOptionDescriptor(m_handle, 0);
  SANE_Int count = 0;
  if (d0 && d0->type == SANE_TYPE_INT && d0->size == static_cast<SANE_Int>(sizeof(SANE_Word)))
    if (m_api.ControlOption(m_handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) count = 0;
  count = std::clamp(count, 0, kMaxOptions);
  for (int i = 1; i < count; ++i) {
    const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, i);
    if (!d || !d->name) continue;
    const std::string name = d->name;
    // The mode option only needs to be a settable string; numeric options must pass UsableNumber.
    // If a name repeats, the later index wins.
    if (name == "mode" && d->type == SANE_TYPE_STRING && SANE_OPTION_IS_SETTABLE(d->cap))
      m_mode = i;
    else if (!UsableNumber(d))
      continue;
    else if (name == "depth")
      m_depth = i;
    else if (name == "resolution")
      m_res = i;
    else if (name == "y-resolution")
      m_yres = i;
    else if (name == "tl-x")
      m_tlx = i;
    else if (name == "tl-y")
      m_tly = i;
    else if (name == "br-x")
      m_brx = i;
    else if (name == "br-y")
      m_bry = i;
  }
}

// Returns the range maximum, or the largest word-list entry, where word_list[0] gives the length;
// an empty list or any other constraint returns the fallback.
double SaneDevice::RangeMax(int option, double fallback) const {
  if (option < 0) return fallback;
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, option);
  if (!UsableNumber(d)) return fallback;
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range)
    return WordToDouble(d, d->constraint.range->max);
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    const SANE_Word n = std::clamp(d->constraint.word_list[0], 0, kMaxOptions);
    double best = fallback;
    for (SANE_Word i = 1; i <= n; ++i)
      best = i == 1 ? WordToDouble(d, d->constraint.word_list[i])
                    : std::max(best, WordToDouble(d, d->constraint.word_list[i]));
    return best;
  }
  return fallback;
}

// Pixel units are converted through dpi: 2550 px at 300 dpi is 215.9 mm. Other units are returned
// unchanged, and a dpi of 0 gives 0.
double SaneDevice::GeometryToMm(int option, double value, double dpi) const {
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, option);
  if (d && d->unit == SANE_UNIT_PIXEL) return dpi > 0 ? value * 25.4 / dpi : 0;
  return value;
}

double SaneDevice::GeometryToDevice(int option, double mm, double dpi) const {
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, option);
  // Inverse of GeometryToMm: 215.9 mm at 300 dpi becomes 2550 px.
  if (d && d->unit == SANE_UNIT_PIXEL) return mm / 25.4 * dpi;
  return mm;
}

double SaneDevice::BedWidthMm() const {
  // The current resolution, or 300 without one, is used to convert a pixel-unit br-x maximum into
  // the bed width.
  const double dpi = m_res >= 0 ? GetNumber(m_res, 300) : 300;
  return m_brx >= 0 ? std::max(0.0, GeometryToMm(m_brx, RangeMax(m_brx, 0), dpi)) : 0;
}

double SaneDevice::BedHeightMm() const {
  const double dpi = m_res >= 0 ? GetNumber(m_res, 300) : 300;
  return m_bry >= 0 ? std::max(0.0, GeometryToMm(m_bry, RangeMax(m_bry, 0), dpi)) : 0;
}

bool SaneDevice::FindModeName(const char* exact, const char* a, const char* b, std::string& name) const {
  if (m_mode < 0) return false;
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, m_mode);
  if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST || !d->constraint.string_list) return false;
  const SANE_String_Const* list = d->constraint.string_list;
  // The first pass looks for the exact, case-sensitive name across the whole list, so it wins over
  // a case-insensitive alias listed earlier. The list is null-terminated and walked at most
  // kMaxOptions entries.
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < kMaxOptions && list[i]; ++i) {
      const bool hit =
          pass == 0 ? std::strcmp(list[i], exact) == 0 : (strcasecmp(list[i], a) == 0 || strcasecmp(list[i], b) == 0);
      if (hit) {
        name = list[i];
        return true;
      }
    }
  }
  return false;
}

bool SaneDevice::DepthOffered(int depth) const {
  // Without a usable depth option only 8 counts as offered. A word list needs an exact match, a
  // range is inclusive, and no constraint accepts any depth.
  if (m_depth < 0) return depth == 8;
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, m_depth);
  if (!UsableNumber(d)) return depth == 8;
  if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    const SANE_Word n = std::clamp(d->constraint.word_list[0], 0, kMaxOptions);
    for (SANE_Word i = 1; i <= n; ++i)
      if (WordToDouble(d, d->constraint.word_list[i]) == depth) return true;
    return false;
  }
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range)
    return depth >= WordToDouble(d, d->constraint.range->min) && depth <= WordToDouble(d, d->constraint.range->max);
  return true;
}

bool SaneDevice::FindMode(PixelKind kind, ModeChoice& choice) const {
  std::string name;
  choice = ModeChoice{};
  // Returns true with an empty mode, so Apply leaves the mode untouched.
  if (m_mode < 0) return true;  // a device without modes scans as it is
  switch (kind) {
    case PixelKind::Rgb:
      if (FindModeName("Color", "color", "colour", name)) {
        choice.mode = name;
        return true;
      }
      if (FindModeName("Gray", "gray", "grey", name)) {
        choice.mode = name;
        return true;
      }
      return false;
    case PixelKind::Gray:
      if (FindModeName("Gray", "gray", "grey", name)) {
        choice.mode = name;
        return true;
      }
      if (FindModeName("Color", "color", "colour", name)) {
        choice.mode = name;
        return true;
      }
      return false;
    case PixelKind::Bw:
      if (FindModeName("Lineart", "lineart", "binary", name)) {
        choice.mode = name;
        // Lineart is asked for at 1 bit. Grey uses 1 bit only when the depth option offers it, and
        // otherwise 8 bits, which FrameAssembler then thresholds.
        choice.depth = 1;
        return true;
      }
      if (FindModeName("Gray", "gray", "grey", name)) {
        choice.mode = name;
        choice.depth = DepthOffered(1) ? 1 : 8;
        return true;
      }
      if (FindModeName("Color", "color", "colour", name)) {
        choice.mode = name;
        return true;
      }
      return false;
  }
  return false;
}

// Unlike FindMode, Rgb here requires a colour mode and does not fall back to grey; Gray accepts
// grey or colour, and Bw reuses FindMode.
bool SaneDevice::Offers(PixelKind kind) const {
  std::string name;
  if (m_mode < 0) return true;
  switch (kind) {
    case PixelKind::Rgb: return FindModeName("Color", "color", "colour", name);
    case PixelKind::Gray:
      return FindModeName("Gray", "gray", "grey", name) || FindModeName("Color", "color", "colour", name);
    case PixelKind::Bw: {
      ModeChoice c;
      return FindMode(PixelKind::Bw, c);
    }
  }
  return false;
}

// A range clamps to [lo, max(lo, hi)] and rounds to quant steps counted from lo, capped at hi:
// with lo 50, hi 1200, quant 25, a value of 310 gives 50 + round(260 / 25) * 25 = 300. A word list
// picks the nearest entry, and on a tie the first one stays.
double SaneDevice::Snap(int option, double value) const {
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, option);
  if (!UsableNumber(d)) return value;
  if (d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range) {
    const double lo = WordToDouble(d, d->constraint.range->min);
    const double hi = WordToDouble(d, d->constraint.range->max);
    const double q = WordToDouble(d, d->constraint.range->quant);
    value = std::clamp(value, lo, std::max(lo, hi));
    if (q > 0) value = std::min(std::max(lo, hi), lo + std::round((value - lo) / q) * q);
  } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list) {
    const SANE_Word n = std::clamp(d->constraint.word_list[0], 0, kMaxOptions);
    double best = value, dist = -1;
    for (SANE_Word i = 1; i <= n; ++i) {
      const double v = WordToDouble(d, d->constraint.word_list[i]);
      if (dist < 0 || std::fabs(v - value) < dist) {
        dist = std::fabs(v - value);
        best = v;
      }
    }
    value = best;
  }
  // INT options are rounded after snapping, so an unconstrained value such as 299.6 becomes 300.
  if (d->type == SANE_TYPE_INT) value = std::round(value);
  return value;
}

double SaneDevice::SnapResolution(double dpi) const { return m_res >= 0 ? Snap(m_res, dpi) : dpi; }

double SaneDevice::GetNumber(int option, double fallback) const {
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, option);
  // Returns the fallback when the descriptor is unusable or the read fails.
  if (!UsableNumber(d)) return fallback;
  SANE_Word w = 0;
  if (m_api.ControlOption(m_handle, option, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD) return fallback;
  return WordToDouble(d, w);
}

bool SaneDevice::SetNumber(int option, double value, double* readBack) {
  if (option < 0) return false;
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, option);
  if (!UsableNumber(d)) return false;
  // The value is snapped before conversion, so the device is sent a value its constraint allows.
  SANE_Word w = DoubleToWord(d, Snap(option, value));
  SANE_Int info = 0;
  if (m_api.ControlOption(m_handle, option, SANE_ACTION_SET_VALUE, &w, &info) != SANE_STATUS_GOOD) return false;
  if (info & SANE_INFO_RELOAD_OPTIONS) Reload();
  // The read-back returns what the device actually holds, which may differ from the value sent.
  if (readBack) *readBack = GetNumber(option, value);
  return true;
}

bool SaneDevice::SetString(int option, const std::string& value) {
  const SANE_Option_Descriptor* d = m_api.GetOptionDescriptor(m_handle, option);
  // The buffer has the descriptor's size and is zero-filled, so the string is terminated; with a
  // size of 32, at most 31 characters fit.
  if (!d || d->type != SANE_TYPE_STRING || d->size <= 0 || d->size > kMaxStringOption) return false;
  if (value.size() + 1 > static_cast<std::size_t>(d->size)) return false;
  std::vector<char> buffer(static_cast<std::size_t>(d->size), 0);
  std::memcpy(buffer.data(), value.c_str(), value.size());
  SANE_Int info = 0;
  if (m_api.ControlOption(m_handle, option, SANE_ACTION_SET_VALUE, buffer.data(), &info) != SANE_STATUS_GOOD)
    return false;
  if (info & SANE_INFO_RELOAD_OPTIONS) Reload();
  return true;
}

ScanOutcome SaneDevice::Apply(const ScanRequest& request, AppliedSettings& applied) {
  ModeChoice choice;
  if (!FindMode(request.kind, choice)) return {ScanStatus::DeviceError, "The scanner cannot scan in this mode."};
  // The mode is set and the options reloaded before anything else, because a mode change can add,
  // remove or renumber the depth and resolution options.
  if (!choice.mode.empty()) {
    if (!SetString(m_mode, choice.mode)) return {ScanStatus::DeviceError, "The scanner refused the scan mode."};
    Reload();
  }
  if (m_depth >= 0 && DepthOffered(choice.depth)) SetNumber(m_depth, choice.depth, nullptr);

  double xDpi = request.xDpi, yDpi = request.yDpi > 0 ? request.yDpi : request.xDpi;
  if (m_res >= 0) {
    // When setting fails, the device's current resolution is used; the y resolution defaults to x
    // unless a y-resolution option exists.
    if (!SetNumber(m_res, request.xDpi, &xDpi)) xDpi = GetNumber(m_res, request.xDpi);
    yDpi = xDpi;
    if (m_yres >= 0) {
      if (!SetNumber(m_yres, request.yDpi > 0 ? request.yDpi : request.xDpi, &yDpi)) yDpi = GetNumber(m_yres, xDpi);
    }
  }
  applied.xDpi = xDpi;
  applied.yDpi = yDpi;

  // Open the bottom-right corner first so the top-left is never clamped against an old one.
  const double bedW = BedWidthMm(), bedH = BedHeightMm();
  // Coordinates are clamped to the bed when its size is known, otherwise only to at least 0; the
  // default request of 1e9 mm for right and bottom therefore selects the full bed.
  auto clampX = [&](double v) { return bedW > 0 ? std::clamp(v, 0.0, bedW) : std::max(0.0, v); };
  auto clampY = [&](double v) { return bedH > 0 ? std::clamp(v, 0.0, bedH) : std::max(0.0, v); };
  if (m_brx >= 0) SetNumber(m_brx, RangeMax(m_brx, 0), nullptr);
  if (m_bry >= 0) SetNumber(m_bry, RangeMax(m_bry, 0), nullptr);
  if (m_tlx >= 0) SetNumber(m_tlx, GeometryToDevice(m_tlx, clampX(request.leftMm), xDpi), nullptr);
  if (m_tly >= 0) SetNumber(m_tly, GeometryToDevice(m_tly, clampY(request.topMm), yDpi), nullptr);
  if (m_brx >= 0) SetNumber(m_brx, GeometryToDevice(m_brx, clampX(request.rightMm), xDpi), nullptr);
  if (m_bry >= 0) SetNumber(m_bry, GeometryToDevice(m_bry, clampY(request.bottomMm), yDpi), nullptr);
  return {};
}

}  // namespace scanning
