#include "shell/StraightenStep.h"

#include "document/KorvalisDoc.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_geometry.h"
#include "shell/PictureCopy.h"

namespace shell {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr kit::ColorRef kTurnBackground = 0xFFFFFF;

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

}  // namespace shell
