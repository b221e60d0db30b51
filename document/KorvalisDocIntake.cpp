// Taking a picture into the document, from any source (file, clipboard, web, scanner).
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/KorvalisDoc.h"

namespace {

// Resolution units as the picture readers record them.
constexpr int kResolutionPerInch = 2;
constexpr int kResolutionPerCentimetre = 3;
// Inches per centimetre's reciprocal: the double nearest 1 / 0.393701.
constexpr double kCentimetresPerInch = 2.5399986284007405;
// Resolution assumed for pictures that do not record one.
constexpr unsigned kDefaultDpi = 72;
// Printed size of the longer side when the picture's resolution is 0.
constexpr double kNoResolutionSide = 10.0;

unsigned ClampToUnsigned(double v) {
  if (!(v > 0.0)) return 0;
  if (v >= static_cast<double>(std::numeric_limits<unsigned>::max())) {
    return std::numeric_limits<unsigned>::max();
  }
  return static_cast<unsigned>(v);
}

// Pixels per inch from the picture's horizontal resolution and its unit.
unsigned DpiOf(const CRasterImage& picture) {
  switch (picture.m_resUnit) {
    case kResolutionPerCentimetre:
      return ClampToUnsigned(std::trunc(static_cast<double>(picture.m_xRes) * kCentimetresPerInch));
    case kResolutionPerInch: return picture.m_xRes;
    default: return kDefaultDpi;
  }
}

}  // namespace

IntakeCap IntakeCapFor(unsigned width, unsigned height) {
  IntakeCap cap;
  cap.size = kit::KitSize{static_cast<int>(width), static_cast<int>(height)};
  // Sides and their product are taken in double, so neither a 1 x 1 nor a picture of the
  // largest sides the readers allow can overflow or divide by zero.
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  if (!(pixels > 0.0)) return cap;
  const double f = std::sqrt(kIntakePixelCap / pixels);
  if (!(f < 1.0)) return cap;
  cap.reduces = true;
  cap.scale = static_cast<float>(f);
  const double newWidth = std::ceil(static_cast<double>(width) * cap.scale);
  const double newHeight = std::ceil(static_cast<double>(height) * cap.scale);
  cap.size = kit::KitSize{static_cast<int>(std::max(1.0, newWidth)), static_cast<int>(std::max(1.0, newHeight))};
  return cap;
}

int CKorvalisDoc::ReadPictureFile(const std::string& path, CRasterImage& picture, kit::KitSize* fullSize,
                                  CRasterImage* historyCopy) {
  const CRasterImage::ShrinkRule toCap = [](unsigned width, unsigned height, kit::KitSize* to) {
    const IntakeCap cap = IntakeCapFor(width, height);
    *to = cap.size;
    return cap.reduces;
  };
  return picture.LoadFileShrunk(path, toCap, fullSize, historyCopy);
}

bool CKorvalisDoc::SetNewImage(CRasterImage& picture) { return TakeInPicture(picture, nullptr, nullptr); }

bool CKorvalisDoc::SetNewImage(CRasterImage& picture, kit::KitSize fullSize, CRasterImage* historyCopy) {
  return TakeInPicture(picture, &fullSize, historyCopy);
}

bool CKorvalisDoc::TakeInPicture(CRasterImage& given, const kit::KitSize* fullSize, CRasterImage* historyCopy) {
  if (!given.IsValid()) return false;
  // One of the document's own images (a step panel re-taking the working image) would be
  // freed by the reset below before it is taken over: move it out first.
  CRasterImage own;
  const bool isOwn = &given == &m_work || &given == &m_colored || &given == &m_stepSource || &given == &m_pieceMap;
  if (isOwn && own.TakeOver(given) != kStatusOk) return false;
  CRasterImage& picture = isOwn ? own : given;
  // A refusal leaves the document as it was: an image of its own gets its pixels back.
  auto refuse = [&] {
    if (isOwn) (void)given.TakeOver(own);  // own holds given's pixels: the move cannot fail
    return false;
  };
  const bool cameAsRgb = picture.m_bits == 24;
  if (!cameAsRgb && picture.MakeRgb() != kStatusOk) return refuse();

  unsigned dpi = DpiOf(picture);

  // The pixel cap, from the picture's full-size sides even when it came in shrunk already.
  const kit::KitSize sides{static_cast<int>(picture.m_width), static_cast<int>(picture.m_height)};
  const kit::KitSize full = fullSize ? *fullSize : sides;
  if (full.cx < 0 || full.cy < 0) return refuse();
  const IntakeCap cap = IntakeCapFor(static_cast<unsigned>(full.cx), static_cast<unsigned>(full.cy));
  if (sides != full && sides != cap.size) return refuse();
  if (cap.reduces) {
    // The resolution falls with the sides, so the printed size stays that of the picture.
    dpi = ClampToUnsigned(std::ceil(static_cast<double>(dpi) * cap.scale));
    // A picture that cannot be brought under the cap is refused rather than taken in at
    // full size with a resolution meant for the smaller one.
    if (sides != cap.size && picture.Resize(cap.size, kResizeSmooth) != kStatusOk) return refuse();
    if (picture.m_width != static_cast<unsigned>(cap.size.cx) ||
        picture.m_height != static_cast<unsigned>(cap.size.cy)) {
      return refuse();
    }
  }
  const bool changed = !cameAsRgb || (cap.reduces && sides != cap.size);
  m_dpi = dpi;
  const unsigned shorterSide = std::min(picture.m_width, picture.m_height);

  DeleteContents();
  SetPathName(kUnsavedPatternName, false);

  if (m_work.TakeOver(picture) != kStatusOk) return false;
  // A copy read beside the picture is the picture only while nothing above changed it.
  if (historyCopy && historyCopy->IsValid() && historyCopy->m_bits == m_work.m_bits &&
      historyCopy->m_width == m_work.m_width && historyCopy->m_height == m_work.m_height && !changed)
    (void)m_intakeCopy.TakeOver(*historyCopy);

  Notices().SetShowColors(false);
  platform::BusyCursor busy(Notifier());

  m_step = kStepStraighten;

  const double w = m_work.m_width;
  const double h = m_work.m_height;
  if (m_dpi > 0) {
    m_width = static_cast<float>(w / m_dpi);
    m_height = static_cast<float>(h / m_dpi);
  } else {
    m_width = static_cast<float>(kNoResolutionSide);
    m_height = static_cast<float>(kNoResolutionSide);
    if (w > 0.0 && h > 0.0) {
      if (w >= h) {
        m_height = static_cast<float>(h * kNoResolutionSide / w);
      } else {
        m_width = static_cast<float>(w * kNoResolutionSide / h);
      }
    }
  }

  m_units = CheckedUnits(Profile().GetInt("", kProfileUnit, kUnitsInches));

  Notices().ShowStep();
  // Kept only for the step's entry, which has run by now.
  m_intakeCopy.Free();
  Notices().SetZoom(0.0f);
  Notices().UpdateAllViews();
  SetModifiedFlag(true);

  if (shorterSide < kLowDetailSide) {
    platform::MessageBox box;
    box.text =
        "This image isn't very detailed. (Technically, it's small in terms of pixels.) It may "
        "not enlarge well. If possible, find a higher resolution copy.";
    box.buttons = platform::Buttons::Ok;
    box.icon = platform::Icon::Information;
    box.caption = "Low-Detail Image";
    box.owner = platform::Owner::None;
    Notifier().Show(box);
  }
  return true;
}
