// Pictures reach the document from files, the clipboard, the web and scanners, with any
// sides, depth and recorded resolution. Taking one in must leave a valid document (or
// refuse it), a finite printed size, a unit that indexes the table, and a crop rectangle
// that Crop accepts, whatever rectangle the view hands to the constraint. A picture said to
// come from a file of other full-size sides (read shrunk to the cap) is taken only at those
// sides or at their capped ones.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "document/KorvalisDoc.h"
#include "platform/Profile.h"
#include "tests/fuzz/fuzz_limits.h"

namespace {

struct Reader {
  const std::uint8_t* p;
  std::size_t n;
  std::uint32_t U32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | Byte();
    return v;
  }
  std::uint8_t Byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseFuzzLimits();
  Reader in{data, size};
  const unsigned w = 1 + in.U32() % 700;
  const unsigned h = 1 + in.U32() % 700;
  const int depths[] = {1, 8, 24};
  const int bits = depths[in.Byte() % 3];

  CRasterImage picture;
  if (picture.Create(w, h, bits) != 0) return 0;
  std::uint8_t* px = picture.GetBits();
  const std::size_t bytes = picture.ImageBytes();
  for (std::size_t i = 0; i < bytes; ++i) px[i] = in.n ? in.Byte() : static_cast<std::uint8_t>(i * 31);
  for (int i = 0; i < 256; ++i) {
    picture.m_palette[i].red = picture.m_palette[i].green = picture.m_palette[i].blue = static_cast<std::uint8_t>(i);
  }
  picture.m_paletteCount = bits == 1 ? 2 : 256;
  picture.m_xRes = in.U32();
  picture.m_yRes = picture.m_xRes;
  picture.m_resUnit = static_cast<int>(in.Byte() % 5);

  platform::MemoryProfile profile;
  profile.WriteInt("", "unit", static_cast<int>(in.U32()));
  platform::DocServices services;
  services.profile = &profile;
  CKorvalisDoc doc;
  doc.SetServices(services);

  // Full-size sides: the picture's own, those of a picture it could be the capped form of,
  // or any.
  const int fullMode = in.Byte() % 3;
  kit::KitSize full{static_cast<int>(w), static_cast<int>(h)};
  if (fullMode == 1) {
    const unsigned k = 2 + in.Byte() % 6;
    full = kit::KitSize{static_cast<int>(w * k), static_cast<int>(h * k)};
  } else if (fullMode == 2) {
    full = kit::KitSize{static_cast<int>(in.U32() % 20000), static_cast<int>(in.U32() % 20000)};
  }
  const bool taken = fullMode == 0 ? doc.SetNewImage(picture) : doc.SetNewImage(picture, full);
  if (!taken) return 0;
  if (fullMode != 0) {
    const IntakeCap cap = IntakeCapFor(static_cast<unsigned>(full.cx), static_cast<unsigned>(full.cy));
    const kit::KitSize workSides{static_cast<int>(doc.m_work.m_width), static_cast<int>(doc.m_work.m_height)};
    if (workSides != cap.size) __builtin_trap();
  }
  if (!doc.m_work.IsValid() || doc.m_work.m_bits != 24 || doc.m_step != kStepStraighten) __builtin_trap();
  if (doc.m_units != kUnitsInches && doc.m_units != kUnitsCentimetres) __builtin_trap();
  if (!std::isfinite(doc.m_width) || !std::isfinite(doc.m_height) || doc.m_width <= 0 || doc.m_height <= 0) {
    __builtin_trap();
  }
  if (!std::isfinite(doc.GetWidthInUnits())) __builtin_trap();

  doc.AutoCrop();
  for (int round = 0; round < 2; ++round) {
    const kit::KitRect c = doc.m_crop;
    if (c.left < 0 || c.top < 0 || c.left > c.right || c.top > c.bottom ||
        c.right >= static_cast<int>(doc.m_work.m_width) || c.bottom >= static_cast<int>(doc.m_work.m_height)) {
      __builtin_trap();
    }
    CRasterImage copy;
    if (copy.CopyFrom(doc.m_work) != 0) return 0;
    if (copy.Crop(c) != 0) __builtin_trap();
    // A box as the view's drag may leave it: anywhere, any way round.
    doc.m_crop = kit::KitRect{static_cast<int>(in.U32()), static_cast<int>(in.U32()), static_cast<int>(in.U32()),
                              static_cast<int>(in.U32())};
    doc.ConstrainCrop();
  }
  return 0;
}
