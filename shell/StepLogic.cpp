#include "shell/StepLogic.h"

#include <cstring>

#include "document/KorvalisDoc.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_geometry.h"
#include "platform/Profile.h"

namespace shell {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr kit::ColorRef kTurnBackground = 0xFFFFFF;

bool IsPicture24(const CRasterImage& image) { return image.IsValid() && image.m_bits == 24; }

// `target` becomes a copy of `source`. Into target's own pixels when they have the same
// shape (no allocation, nothing can fail), otherwise through a new image moved in at the
// end. False, with target as it was, when the copy could not be made.
bool CopyInto(CRasterImage& target, const CRasterImage& source) {
  if (!source.IsValid()) return false;
  if (target.IsValid() && target.m_width == source.m_width && target.m_height == source.m_height &&
      target.m_bits == source.m_bits) {
    std::memcpy(target.GetBits(), source.GetBits(), source.ImageBytes());
    target.CopyPalette(source);
    return true;
  }
  CRasterImage copy;
  if (copy.CopyFrom(source) != kStatusOk) return false;
  return target.TakeOver(copy) == kStatusOk;
}

}  // namespace

double TurnStepRadians(int position, int rangeMax) {
  const int centre = rangeMax / 2;
  if (centre <= 0) return 0.0;
  const double x = static_cast<double>(position - centre);
  const double sign = x >= 0.0 ? 1.0 : -1.0;
  // The order of the operations is kept: opposite positions give exact opposites, so a
  // turn and its opposite bring the angle back to exactly 0.
  return x * x / centre * kRadiansPerDegree * sign;
}

TurnOutcome Turn(CKorvalisDoc& doc, double stepRadians) {
  if (stepRadians == 0.0) return TurnOutcome::Unchanged;
  platform::BusyCursor busy(doc.Notifier());
  const double angle = doc.m_angle + stepRadians;
  if (angle == 0.0) {
    // Back to straight: the kept picture itself, untouched by any turn.
    if (doc.m_stepSource.IsValid()) (void)doc.m_work.TakeOver(doc.m_stepSource);  // has pixels: cannot fail
    doc.m_angle = angle;
    return TurnOutcome::Turned;
  }
  // The first turn keeps the unturned picture; every turn starts from it.
  const bool keptNow = !doc.m_stepSource.IsValid();
  if (keptNow && doc.m_stepSource.CopyFrom(doc.m_work) != kStatusOk) return TurnOutcome::Failed;
  CRasterImage turned;
  if (turned.CopyFrom(doc.m_stepSource) != kStatusOk || turned.Rotate(angle, kTurnBackground, true) != kStatusOk) {
    if (keptNow) doc.m_stepSource.Free();
    return TurnOutcome::Failed;
  }
  if (doc.m_work.TakeOver(turned) != kStatusOk) return TurnOutcome::Failed;
  doc.m_angle = angle;
  return TurnOutcome::Turned;
}

bool Mirror(CKorvalisDoc& doc) {
  CRasterImage& work = doc.m_work;
  CRasterImage& source = doc.m_stepSource;
  // The row reversal moves 3-byte pixels: any other depth would be scrambled.
  if (!IsPicture24(work) || (source.IsValid() && source.m_bits != 24)) return false;
  platform::BusyCursor busy(doc.Notifier());
  kit::MirrorHorizontal(work.GetBits(), work.m_width, work.m_height, 3, work.GetRowBytes());
  if (source.IsValid())
    kit::MirrorHorizontal(source.GetBits(), source.m_width, source.m_height, 3, source.GetRowBytes());
  (void)kit::GetLastKitError();
  doc.m_angle = doc.m_angle * -1.0;
  return true;
}

bool Flip(CKorvalisDoc& doc) {
  CRasterImage& work = doc.m_work;
  CRasterImage& source = doc.m_stepSource;
  if (!IsPicture24(work) || (source.IsValid() && source.m_bits != 24)) return false;
  platform::BusyCursor busy(doc.Notifier());
  kit::FlipVertical(work.GetBits(), work.GetRowBytes(), work.m_height);
  if (source.IsValid()) kit::FlipVertical(source.GetBits(), source.GetRowBytes(), source.m_height);
  (void)kit::GetLastKitError();
  doc.m_angle = doc.m_angle * -1.0;
  return true;
}

// ---- black and white ----

BlackWhiteStep::BlackWhiteStep(CKorvalisDoc& doc, platform::IProfile& profile) : m_doc(doc), m_profile(profile) {}

void BlackWhiteStep::Init() {
  m_controls.blackWhite = m_profile.GetInt("", kProfileThreshold, 1) != 0;
  m_controls.manual = false;
  m_controls.level = m_doc.m_stepSource.FindAutoThreshold();
  m_controls.outline = m_profile.GetInt("", kProfileOutline, 0) != 0;
  m_controls.findEdges = false;
  m_converted = false;
  if (m_controls.blackWhite) Apply(-1);
}

void BlackWhiteStep::OnBlackWhiteClicked(bool ticked) {
  m_controls.blackWhite = ticked;
  m_profile.WriteInt("", kProfileThreshold, ticked ? 1 : 0);
  if (ticked) {
    Apply(-1);
    return;
  }
  // With nothing kept (a copy that could not be made) the picture stays as it is rather
  // than being emptied.
  if (RestoreUnconverted(m_doc)) m_converted = false;
  m_doc.Notices().UpdateAllViews();
}

void BlackWhiteStep::OnAutomaticClicked() {
  m_controls.manual = false;
  m_controls.blackWhite = true;
  Apply(-1);
}

void BlackWhiteStep::OnManualClicked() {
  m_controls.manual = true;
  m_controls.blackWhite = true;
  Apply(-1);
}

void BlackWhiteStep::OnOutlineClicked(bool ticked) {
  m_controls.outline = ticked;
  WriteOptions();
  Apply(-1);
}

void BlackWhiteStep::OnFindEdgesClicked(bool ticked) {
  m_controls.findEdges = ticked;
  WriteOptions();
  Apply(-1);
}

void BlackWhiteStep::WriteOptions() {
  m_profile.WriteInt("", kProfileOutline, m_controls.outline ? 1 : 0);
  m_profile.WriteInt("", kProfileFindEdges, m_controls.findEdges ? 1 : 0);
  if (m_controls.outline || m_controls.findEdges) m_controls.blackWhite = true;
}

void BlackWhiteStep::OnLevelChanged(int level) {
  m_controls.level = level < 0 ? 0 : (level > kLevelMax ? kLevelMax : level);
  if (m_controls.blackWhite && m_converted && m_controls.manual && m_convertedLevel == m_controls.level &&
      m_convertedOutline == m_controls.outline && m_convertedEdges == m_controls.findEdges) {
    return;  // the picture shown is already this conversion
  }
  Apply(m_controls.level);
}

void BlackWhiteStep::Apply(int level) {
  if (m_controls.blackWhite) {
    if (m_controls.manual) level = m_controls.level;
    m_controls.manual = level >= 0;
    CRasterImage& work = m_doc.m_work;
    CRasterImage& source = m_doc.m_stepSource;
    platform::BusyCursor busy(m_doc.Notifier());
    // Start again from the unconverted picture; keep it first when the box was just ticked
    // again. Without it nothing is converted, so the picture is never lost.
    const bool haveSource = source.IsValid() ? true : source.CopyFrom(work) == kStatusOk;
    if (haveSource) {
      // With Outline, the thresholded picture goes into a scratch image and the outline is
      // drawn from it straight into the working image's own pixels: no step can fail half
      // way and leave the working image changed.
      CRasterImage scratch;
      const bool outline = m_controls.outline && CopyInto(scratch, source);
      CRasterImage& target = outline ? scratch : work;
      if (outline || CopyInto(work, source)) {
        if (m_controls.findEdges) target.FindEdges(target);
        target.Threshold(level);
        if (outline) {
          if (!(IsPicture24(work) && work.m_width == scratch.m_width && work.m_height == scratch.m_height))
            CopyInto(work, scratch);
          work.Outline(scratch);
        }
        ++m_conversions;
        m_converted = true;
        m_convertedLevel = level;
        m_convertedOutline = outline;
        m_convertedEdges = m_controls.findEdges;
      }
    }
  }
  m_doc.Notices().UpdateAllViews();
}

bool RestoreUnconverted(CKorvalisDoc& doc) {
  if (!doc.m_stepSource.IsValid()) return false;
  return doc.m_work.TakeOver(doc.m_stepSource) == kStatusOk;
}

}  // namespace shell
