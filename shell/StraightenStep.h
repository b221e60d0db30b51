// What the straighten panel does to the document, without the panel: turning from the kept
// unturned picture, mirroring and flipping.
#pragma once

class CKorvalisDoc;

namespace shell {

// The turn a click of Turn adds, in radians, for the turn slider's position and range
// maximum: (position - centre)^2 / centre degrees with the sign of position - centre, so
// 0 at the centre, the centre's value in degrees at either end, and fine steps near the
// centre. 0 for a slider without a range.
double TurnStepRadians(int position, int rangeMax);

enum class TurnOutcome {
  Unchanged,  // a step of 0: nothing happened and nothing needs repainting
  Turned,     // the picture (or at least the angle) changed
  Failed,     // out of memory: the picture and the angle are as they were
};

// Adds the step to the document's angle and rebuilds the working image from the unturned
// picture kept as the step's source (kept on the first turn), so turning never turns a
// turned picture. When the angle comes back to exactly 0 the kept picture itself returns.
TurnOutcome Turn(CKorvalisDoc& doc, double stepRadians);

// Mirror (left to right) and Flip (top to bottom) the working image and the kept source in
// place, and reverse the angle: the reflection of a picture turned by a is the reflected
// picture turned by -a. False, with nothing changed, when an image is not a 24-bit picture.
bool Mirror(CKorvalisDoc& doc);
bool Flip(CKorvalisDoc& doc);

}  // namespace shell
