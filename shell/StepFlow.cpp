/*
 * Drives the document through its steps: it maps a step to its panel template, says where zoom
 * fitting and the palette apply, and does each step's entry work on the document's images (m_work,
 * m_stepSource, m_colored) and fields. AdvanceStep runs before m_step changes and EnterStep after:
 * AdvanceStep frees the step's source and raises the step, then the caller enters the new one.
 * ConfirmNewProject comes before StartNewProject.
 */
#include "shell/StepFlow.h"

#include "document/KorvalisDoc.h"
#include "platform/Notifier.h"
#include "shell/StepTexts.h"

namespace shell {

namespace {

// The longer side's printed length when the picture does not say its resolution.
constexpr float kNoResolutionSide = 10.0f;

void EnterCropStep(CKorvalisDoc& doc) {
  doc.Notices().SetZoom(0.0f);
  doc.AutoCrop();
}

void EnterBlackWhiteStep(CKorvalisDoc& doc) {
  platform::BusyCursor busy(doc.Notifier());
  // A failed crop or copy leaves its image as the operation left it; the step is entered
  // all the same and the panel works from what there is.
  (void)doc.m_work.Crop(doc.m_crop);
  (void)doc.m_stepSource.CopyFrom(doc.m_work);
  doc.Notices().SetZoom(0.0f);
  doc.Notices().UpdateAllViews();
}

void EnterSizeColorStep(CKorvalisDoc& doc) {
  // An existing coloured image means the step was built before; entry then only refits the zoom,
  // leaving the printed size and piece map as they are.
  if (!doc.m_colored.IsValid()) {
    platform::BusyCursor busy(doc.Notifier());
    (void)doc.m_colored.CopyFrom(doc.m_work);
    doc.BuildPieceMap();
    const PrintedSize size = FirstPrintedSize(doc.m_work.m_width, doc.m_work.m_height, doc.m_dpi);
    doc.m_width = size.width;
    doc.m_height = size.height;
  }
  doc.Notices().SetZoom(0.0f);
}

}  // namespace

PanelTemplate TemplateForStep(int step) {
  switch (step) {
    case kStepStraighten: return PanelTemplate::Straighten;
    case kStepCrop: return PanelTemplate::Crop;
    case kStepBlackWhite: return PanelTemplate::BlackWhite;
    case kStepSizeColor: return PanelTemplate::SizeColor;
    default: return PanelTemplate::BringIn;
  }
}

bool EntryFitsZoom(int step) { return step >= kStepCrop && step <= kStepSizeColor; }

bool PaletteEnabledAt(int step) { return step == kStepWelcome || step == kStepSizeColor; }

PrintedSize FirstPrintedSize(unsigned pixelsWide, unsigned pixelsHigh, unsigned dpi) {
  PrintedSize size;
  if (dpi != 0) {
    size.width = static_cast<float>(pixelsWide) / static_cast<float>(dpi);
    size.height = static_cast<float>(pixelsHigh) / static_cast<float>(dpi);
    return size;
  }
  size.width = kNoResolutionSide;
  size.height = kNoResolutionSide;
  // With dpi 0 and 3000 x 2000 pixels, the width stays 10 and the height is 10 * 2000 / 3000 =
  // 6.67; at dpi 300 the same picture also gives 10 x 6.67. A side of 0 skips the proportion, so
  // nothing divides by zero.
  if (pixelsWide != 0 && pixelsHigh != 0) {
    if (pixelsWide >= pixelsHigh) {
      size.height = kNoResolutionSide * static_cast<float>(pixelsHigh) / static_cast<float>(pixelsWide);
    } else {
      size.width = kNoResolutionSide * static_cast<float>(pixelsWide) / static_cast<float>(pixelsHigh);
    }
  }
  return size;
}

void EnterStep(CKorvalisDoc& doc) {
  // The history keeps the working image as each step begins, before the step's own work.
  doc.EnterStepHistory();
  switch (doc.m_step) {
    case kStepStraighten:
      doc.m_angle = 0.0;
      doc.m_stepSource.Free();
      break;
    case kStepCrop: EnterCropStep(doc); break;
    case kStepBlackWhite: EnterBlackWhiteStep(doc); break;
    case kStepSizeColor: EnterSizeColorStep(doc); break;
    default: break;
  }
}

bool AdvanceStep(CKorvalisDoc& doc) {
  // Only the steps from straighten through black and white advance; welcome, the size and colour
  // step or any out-of-range value returns false with nothing touched.
  if (doc.m_step < kStepStraighten || doc.m_step > kStepBlackWhite) return false;
  doc.ForgetRedo();
  // The source is freed before the step rises, so the next step's entry starts without one; black
  // and white entry then copies the working image into it.
  doc.m_stepSource.Free();
  ++doc.m_step;
  return true;
}

bool ConfirmNewProject(const CKorvalisDoc& doc, platform::INotifier& notifier) {
  if (!doc.IsModified()) return true;
  platform::MessageBox box;
  box.text = texts::kNewProjectQuestion;
  box.caption = texts::kNewProjectCaption;
  box.buttons = platform::Buttons::OkCancel;
  // Cancel, or any answer other than Ok, keeps the pattern.
  return notifier.Show(box) == platform::Answer::Ok;
}

void StartNewProject(CKorvalisDoc& doc) { doc.m_step = kStepWelcome; }

}  // namespace shell
