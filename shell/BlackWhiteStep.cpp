#include "shell/BlackWhiteStep.h"

#include "document/KorvalisDoc.h"
#include "imaging/kit/kit_error.h"
#include "platform/Profile.h"
#include "shell/PictureCopy.h"

namespace shell {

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
