// What the black-and-white panel does to the document, without the panel: the conversion
// with its check boxes and profile values.
#pragma once

class CKorvalisDoc;

namespace platform {
class IProfile;
}

namespace shell {

// The profile values of the black-and-white step, under the application's key.
inline constexpr const char* kProfileThreshold = "threshold";  // 1: convert on entering
inline constexpr const char* kProfileOutline = "outline";
inline constexpr const char* kProfileFindEdges = "findedges";  // written only

inline constexpr int kLevelMax = 255;

// The black-and-white panel's state and what its controls do. The panel shows State()
// after each call; the document's m_work / m_stepSource pair holds the pictures:
//   box ticked:  m_stepSource the unconverted picture, m_work the converted one;
//   box cleared: m_work the unconverted picture.
// Every conversion starts again from the unconverted picture, so settings never compound.
class BlackWhiteStep {
public:
  struct Controls {
    bool blackWhite = true;  // "Black & White"
    bool manual = false;     // Manual (else Automatic)
    int level = 0;           // the level slider, 0..255
    bool outline = false;
    bool findEdges = false;  // hidden; nothing ticks it
  };

  BlackWhiteStep(CKorvalisDoc& doc, platform::IProfile& profile);

  // The panel's start: the box from "threshold", Automatic, the slider at the kept picture's
  // automatic level, Outline from "outline"; converts at once when "threshold" is set.
  void Init();

  void OnBlackWhiteClicked(bool ticked);
  void OnAutomaticClicked();
  void OnManualClicked();
  void OnOutlineClicked(bool ticked);
  void OnFindEdgesClicked(bool ticked);
  // A finished move of the level slider (not each position while it is dragged). A level
  // that would give the picture it already shows converts nothing.
  void OnLevelChanged(int level);

  const Controls& State() const { return m_controls; }
  // Conversions actually run so far.
  int Conversions() const { return m_conversions; }

private:
  // Converts at `level` (negative: adaptive) or, with Manual ticked, at the slider's level;
  // with the box cleared only repaints.
  void Apply(int level);
  void WriteOptions();

  CKorvalisDoc& m_doc;
  platform::IProfile& m_profile;
  Controls m_controls;
  int m_conversions = 0;
  // What m_work shows now, to skip a conversion that would give the same picture.
  bool m_converted = false;
  int m_convertedLevel = 0;
  bool m_convertedOutline = false;
  bool m_convertedEdges = false;
};

// Restores the unconverted picture into m_work in place of the converted one. The kept
// picture is used up. False, with m_work left as it is, when nothing is kept.
bool RestoreUnconverted(CKorvalisDoc& doc);

}  // namespace shell
