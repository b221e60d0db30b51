// CKorvalisDoc: the program's one document. One object lives for the whole run and is reset
// for every new, opened or taken-in pattern. It owns every image of the pattern, the piece
// map and records, the current step, the printed size and its unit, the repetition settings,
// the measure line, the turn angle, the crop rectangle and the undo histories.
//
// Lengths are always held in inches (floats); they are shown and typed in the current unit
// as inches / g_inchesPerUnit[m_units].
//
// The document speaks to the user and the windows only through the platform services it is
// given (DocumentBase::SetServices): message boxes, the windows' notices, the profile, the
// shell. Without them it shows nothing and tells nobody.
#pragma once

#include <deque>
#include <string>

#include "document/ColorStep.h"
#include "document/Glass.h"
#include "document/PieceMap.h"
#include "document/WelcomePage.h"
#include "imaging/kit/kit_types.h"
#include "imaging/raster_image.h"
#include "platform/CmdUI.h"
#include "platform/DocumentBase.h"

// The document's step (m_step).
enum PatternStep : int {
  kStepWelcome = 0,  // welcome page, or nothing taken in yet
  kStepStraighten = 1,
  kStepCrop = 2,
  kStepBlackWhite = 3,
  kStepSizeColor = 4,  // finished: saving, Pattern Details, colouring and printing are open
};

// The unit lengths are shown and typed in (m_units).
enum PatternUnits : int {
  kUnitsInches = 1,
  kUnitsCentimetres = 2,
};
// The profile key (top section) the unit is kept under between runs.
inline constexpr const char* kProfileUnit = "unit";

// Inches per unit, indexed by PatternUnits; index 0 is never used.
extern const float g_inchesPerUnit[3];

// A unit read from outside (the profile, a pattern file): 1 and 2 stand, anything else is
// inches. Keeps every index into g_inchesPerUnit in range.
int CheckedUnits(int units);

// The title up to its first "."; the whole title when it has none ("Rose.kvp" -> "Rose").
std::string TitleStem(const std::string& title);

// Largest picture taken in, in pixels; larger ones are scaled down to about this many.
constexpr double kIntakePixelCap = 9256500.0;
// The pixel cap applied to a picture of width x height: the factor its sides and resolution
// fall by (rounded to single precision) and the sides it is taken in at (rounded up). A
// picture within the cap keeps its sides, factor 1.
struct IntakeCap {
  bool reduces = false;
  float scale = 1.0f;
  kit::KitSize size{};
};
IntakeCap IntakeCapFor(unsigned width, unsigned height);

// A picture whose shorter side is below this many pixels gets the low-detail notice.
constexpr unsigned kLowDetailSide = 400;
// Path name (file name part) of a pattern that was never saved.
inline constexpr const char* kUnsavedPatternName = "New";
// Shown when a command cannot have the memory it needs; the command has then changed nothing.
inline constexpr const char* kNoMemoryText =
    "There isn't enough memory to do that. Nothing has been changed; closing other programs or "
    "using a smaller picture may help.";

class CKorvalisDoc : public platform::DocumentBase {
public:
  CKorvalisDoc();
  ~CKorvalisDoc() override;

  // ---- life cycle (KorvalisDoc.cpp) ----
  // Frees the images, step 0, angle 0, empties histories and pieces, g_nextPieceId 0.
  // Settings that carry over from pattern to pattern are not touched.
  void DeleteContents() override;
  // The welcome page at step 0.
  bool OnNewDocument() override;
  // The next new pattern takes its welcome page from `page` (drawn elsewhere meanwhile)
  // instead of drawing its own.
  void TakeWelcomePageFrom(std::future<std::unique_ptr<WelcomePage>> page);
  // Adds the " *" marker to the main window's caption once, then stores the flag.
  void SetModifiedFlag(bool modified = true) override;

  // ---- taking in a picture (KorvalisDocIntake.cpp) ----
  // Takes a picture from any source and begins a new pattern at step 1. False when it
  // cannot be taken; the caller shows its own message. The picture's pixels are moved in.
  bool SetNewImage(CRasterImage& picture);
  // Reads a picture file to be taken in by SetNewImage(picture, fullSize): LoadFile's
  // picture and status, except that a JPEG or PNG over the pixel cap comes in already at
  // the capped sides, shrunk as it was decoded, so the full-size picture is never held.
  // `fullSize` receives the sides the file's picture has at full size.
  // `historyCopy`, when given, may receive a copy of the shrunk picture made beside the
  // decoding, for SetNewImage to keep as the history's first image.
  static int ReadPictureFile(const std::string& path, CRasterImage& picture, kit::KitSize* fullSize,
                             CRasterImage* historyCopy = nullptr);
  // SetNewImage of a picture ReadPictureFile read: the cap and the resolution's fall follow
  // the full-size sides, so the document ends as SetNewImage of the full-size picture
  // leaves it. A picture at neither its full nor its capped sides is refused.
  // `historyCopy` (from ReadPictureFile, possibly without pixels) is taken as the copy the
  // history keeps when step 1 begins, instead of copying the picture then.
  bool SetNewImage(CRasterImage& picture, kit::KitSize fullSize, CRasterImage* historyCopy = nullptr);

  // ---- crop rectangle (KorvalisDocCrop.cpp) ----
  // m_crop around the content of m_work, then constrained; on entering the crop step.
  void AutoCrop();
  // Normalises m_crop, gives it a minimum size and keeps it inside m_work.
  void ConstrainCrop();

  // ---- lengths in the current unit ----
  float GetWidthInUnits() const;
  float GetHeightInUnits() const;
  float GetMeasureLengthInUnits() const;

  // ---- small commands (KorvalisDocCommands.cpp) ----
  void OnFileDelete();
  void OnTintRed();
  // Save, Save As and Pattern Details: enabled exactly at the last step.
  void OnUpdatePatternReady(platform::CmdUI& ui);
  // True while the document's path is that of a pattern never saved.
  bool IsUnsavedPattern() const;

  // ---- pieces (KorvalisDocPieces.cpp) ----
  void BuildPieceMap();
  bool FillPiece(kit::KitPoint seed, CGlass& glass, int tolerance);
  void NumberPieces();
  PieceRecord* FindNextPieceToNumber(const CGlass* previousGlass);
  kit::KitPoint ComputeLabelPoint(int id, int left, int top, int right, int bottom);

  // ---- pattern file (KorvalisDocFile.cpp) ----
  // Writes the finished pattern; refuses before the last step. The old file is replaced only
  // once the new one is complete.
  bool OnSaveDocument(const std::string& path) override;
  // Reads a pattern file; on any refusal the open pattern stays as it was.
  bool OnOpenDocument(const std::string& path) override;

  // ---- undo and redo (KorvalisDocUndo.cpp) ----
  // Undo takes back the last colouring, or else steps back one image; Redo brings an image
  // forward, or else gives back a colouring taken back.
  void OnEditUndo();
  void OnEditRedo();
  void OnUpdateEditUndo(platform::CmdUI& ui);
  void OnUpdateEditRedo(platform::CmdUI& ui);
  bool CanUndo() const;
  bool CanRedo() const;
  // The history side of showing a step: at step n (1..4) with n - 1 images kept, keep a copy
  // of the working image as the step begins. Calling it again changes nothing. When the copy
  // cannot be had (memory) nothing is kept, and undo from this step steps back from the
  // working image itself.
  void EnterStepHistory();
  // A new edit that moves forward (a step panel going on) makes what was taken back
  // unreachable: both redo stacks are emptied.
  void ForgetRedo();
  // A colouring by a click: fills the piece or region under the point with the glass and,
  // when that worked, records it for undo, empties the colour redo stack and marks the
  // document modified.
  bool ColorPieceAt(kit::KitPoint point, CGlass& glass);
  // Piece id in the map at a point; -1 outside the map.
  int PieceIdAtPoint(int x, int y) const;

  // ---- Pattern Details ----
  void OnPatternDetails();
  float GetPieceGlassArea(int id);

  // ---- saving as and sending (KorvalisDocSaveSend.cpp) ----
  // Save As (no path) asks for a name: "New" in the Patterns folder until a Save As or Open
  // of this run has been confirmed (g_firstSave), then the current path. Save of a pattern
  // never saved asks too, so it never writes over a file that happens to be called "New".
  bool DoSave(const std::string& path, bool replace = true) override;
  // Send: the pattern file, or a JPG of the shown image, to the mail program.
  void OnFileSendMail();
  // A PNG of the shown image on the desktop, under a name no existing file has, then mailed.
  void OnSendToPrintShop();
  // Where the copies handed to the mail program go (MailCopies.h); empty: the user's cache.
  void SetMailCopiesFolder(std::string folder) { m_mailCopiesRoot = std::move(folder); }

  // ---- pictures and the palette (KorvalisDocExport.cpp) ----
  // The image the view shows: the coloured one when Show Colors is on and it has pixels,
  // else the line image. Every picture taken out of the pattern is made from it.
  CRasterImage& ShownImage();
  void OnFileExport();
  void OnUseAsPaletteTexture();
  // The ten glasses most pieces use go into palette entries 0..9, most used first; glasses
  // used equally often in the order of their first piece.
  void OnFillPaletteFromPattern();

  // ---- data, in the order the rest of the program knows it ----
  CRasterImage m_pieceMap;       // 24-bit; coding in document/PieceMap.h
  CRasterImage m_colored;        // line image with the pieces' glass textures
  CRasterImage m_work;           // the current line image (working image of every step)
  CRasterImage m_stepSource;     // the image the current step works from (kept by the panels)
  int m_step = kStepWelcome;     // PatternStep
  int m_sizeMode = 0;            // size panel's entry: 0 width and height, 1 measure line
  float m_width = 0.0f;          // printed width, inches
  float m_height = 0.0f;         // printed height, inches
  float m_measureLength = 0.0f;  // real length of the measure line, inches
  bool m_repeat = false;
  int m_repeatAcross = 3;
  int m_repeatDown = 3;
  float m_repeatSpacingX = 1.0f;  // inches
  float m_repeatSpacingY = 1.0f;  // inches
  unsigned int m_dpi = 72;        // pixels per inch of the picture last taken in
  int m_measureX1 = 0;            // measure line end points, m_work pixels
  int m_measureY1 = 0;
  int m_measureX2 = 0;
  int m_measureY2 = 0;
  int m_units = kUnitsInches;  // PatternUnits
  PieceMap m_pieces;
  double m_angle = 0.0;                    // turn angle, radians; positive turns clockwise
  kit::KitRect m_crop;                     // crop rectangle, m_work pixels; inclusive once constrained
  std::deque<CRasterImage> m_history;      // one image per step entered
  std::deque<CRasterImage> m_redoHistory;  // images taken back by image undo
  std::deque<ColorStep> m_colorUndo;
  std::deque<ColorStep> m_colorRedo;

private:
  // SetNewImage; `fullSize`, when given, is the picture's full-size sides (it may have come
  // in shrunk to the cap already).
  bool TakeInPicture(CRasterImage& given, const kit::KitSize* fullSize, CRasterImage* historyCopy);
  void BuildCommandMap();
  // Send's two answers: the pattern file, or a JPG picture.
  void SendPatternFile();
  void SendPicture();
  std::string MailCopiesRoot() const;
  // The desktop folder (ending in "/") when it exists; empty otherwise.
  std::string ExistingDesktopFolder() const;

  std::string m_mailCopiesRoot;
  std::future<std::unique_ptr<WelcomePage>> m_welcomeAside;  // see TakeWelcomePageFrom
  // The picture just taken in, copied already; the history's first image when step 1 begins.
  CRasterImage m_intakeCopy;
  // Takes a piece out of the map and the records, its pixels back to the working image's.
  void UncolorPiece(int id);
};
