// The document side of moving between the five steps: which panel a step shows, where the
// palette may be used, what entering a step does to the document, and the Next and
// New Project moves. The step window calls these and only replaces its panel around them.
#pragma once

class CKorvalisDoc;

namespace platform {
class INotifier;
}

namespace shell {

// The panel template each step shows. A step outside 0..4 shows the bring-in panel.
enum class PanelTemplate : int {
  BringIn = 145,
  Straighten = 146,
  Crop = 147,
  BlackWhite = 148,
  SizeColor = 149,
};

PanelTemplate TemplateForStep(int step);

// The glass palette is usable on the welcome page and at the last step only.
bool PaletteEnabledAt(int step);

struct PrintedSize {
  float width = 0.0f;
  float height = 0.0f;
};

// The printed size a pattern starts its last step with: the picture at its resolution, or,
// when the resolution is unknown (0), 10 inches along the longer side (the width when the
// sides are equal) and the shorter side in proportion. A side of 0 pixels keeps 10 x 10.
PrintedSize FirstPrintedSize(unsigned pixelsWide, unsigned pixelsHigh, unsigned dpi);

// Steps whose entry fits the zoom to the picture. The step column takes the new panel's
// width after the entry work, so the window fits once more when the view's width changed.
bool EntryFitsZoom(int step);

// Prepares the document for the step m_step has just been set to: keeps the step's starting
// image in the history (once per step), then the step's own entry work:
//   1 straighten: angle 0, no kept source;
//   2 crop: zoom to fit, crop rectangle around the picture's content;
//   3 black and white: the working image cropped, kept as the step's source, zoom to fit;
//   4 size and colour: the coloured image, piece map and first printed size, made only while
//     there is no coloured image yet; then zoom to fit.
// Callers enter each step exactly once per change of m_step: entering step 3 twice would
// crop twice.
void EnterStep(CKorvalisDoc& doc);

// Next, from steps 1 to 3: what was undone can no longer be redone, the step's source is let
// go, and the step goes up by one. False (nothing changed) at any other step.
bool AdvanceStep(CKorvalisDoc& doc);

// New Project: true when the user may leave the pattern for the bring-in panel, asking
// first ("New Project", OK and Cancel) when it has unsaved changes. Then the caller sets the
// step to 0 (StartNewProject) and shows it; nothing else of the pattern is reset.
bool ConfirmNewProject(const CKorvalisDoc& doc, platform::INotifier& notifier);
void StartNewProject(CKorvalisDoc& doc);

}  // namespace shell
