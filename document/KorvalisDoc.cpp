// CKorvalisDoc: construction, the command table, the reset, the welcome page and the
// modified marker.
#include "document/KorvalisDoc.h"

#include <cstring>

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_text.h"
#include "platform/CommandIds.h"

const float g_inchesPerUnit[3] = {0.0f, 1.0f, 0.3937f};

namespace {

// The welcome page: a white square with a short greeting, drawn from the top left.
constexpr unsigned kWelcomeSide = 1000;
constexpr kit::KitRect kWelcomeTextRect{20, 20, 980, 980};
constexpr int kWelcomeFontHeight = 48;
constexpr float kWelcomePrintedSide = 8.0f;

std::string WelcomeText() {
  return std::string("Hello ") + "\n\nTo resize a pattern or image, follow the instructions on the left." +
         "\n\nFor more help, click on the Help menu above." + "\n\nIf you need a pattern, try the Patterns menu." +
         "\n\nExplore the menus above for other features." + "\n\n\nVersion " + "3.5";
}

}  // namespace

int CheckedUnits(int units) { return (units == kUnitsInches || units == kUnitsCentimetres) ? units : kUnitsInches; }

std::string TitleStem(const std::string& title) {
  const std::size_t dot = title.find('.');
  return dot == std::string::npos ? title : title.substr(0, dot);
}

CKorvalisDoc::CKorvalisDoc() { BuildCommandMap(); }

CKorvalisDoc::~CKorvalisDoc() = default;

void CKorvalisDoc::BuildCommandMap() {
  namespace cmd = platform::cmd;
  platform::CommandTarget& t = m_commands;
  t.OnCommand(cmd::kFileDelete, [this] { OnFileDelete(); });
  t.OnCommand(cmd::kTintRed, [this] { OnTintRed(); });
  t.On(
      cmd::kEditUndo, [this] { OnEditUndo(); }, [this](platform::CmdUI& ui) { OnUpdateEditUndo(ui); });
  t.On(
      cmd::kEditRedo, [this] { OnEditRedo(); }, [this](platform::CmdUI& ui) { OnUpdateEditRedo(ui); });
  const auto ready = [this](platform::CmdUI& ui) { OnUpdatePatternReady(ui); };
  t.OnUpdate(cmd::kFileSave, ready);
  t.OnUpdate(cmd::kFileSaveAs, ready);
  t.On(
      cmd::kPatternDetails, [this] { OnPatternDetails(); }, ready);
  // Send keeps the framework's enabling (a mail program is available); the picture commands
  // and Fill Palette from Pattern have no update handler, so they are always enabled.
  t.OnCommand(cmd::kFileSendMail, [this] { OnFileSendMail(); });
  t.OnCommand(cmd::kSendToPrintShop, [this] { OnSendToPrintShop(); });
  t.OnCommand(cmd::kFileExport, [this] { OnFileExport(); });
  t.OnCommand(cmd::kUseAsPaletteTexture, [this] { OnUseAsPaletteTexture(); });
  t.OnCommand(cmd::kFillPaletteFromPattern, [this] { OnFillPaletteFromPattern(); });
}

void CKorvalisDoc::DeleteContents() {
  m_colored.Free();
  m_pieceMap.Free();
  m_work.Free();
  m_stepSource.Free();
  m_angle = 0.0;
  m_step = kStepWelcome;
  m_colorUndo.clear();
  m_colorRedo.clear();
  m_history.clear();
  m_redoHistory.clear();
  m_pieces.clear();
  g_nextPieceId = 0;
}

bool CKorvalisDoc::OnNewDocument() {
  if (!DocumentBase::OnNewDocument()) return false;
  SetPathName(kUnsavedPatternName, false);
  m_step = kStepWelcome;
  Notices().ShowStep();

  if (m_colored.Create(kWelcomeSide, kWelcomeSide, 24) == kStatusOk) {
    std::memset(m_colored.GetBits(), 0xFF, m_colored.ImageBytes());
    kit::KitTextStyle style;
    style.font.face = "Times New Roman";
    style.font.height = kWelcomeFontHeight;
    style.font.weight = 400;
    style.color = 0x000000;
    style.opaque = true;
    kit::KitRect rect = kWelcomeTextRect;
    // A page without its text is still a usable welcome page: the error is not reported.
    (void)kit::DrawTextIntoImage(m_colored.GetBits(), m_colored.m_width, m_colored.m_height, m_colored.GetRowBytes(),
                                 WelcomeText(), rect, style, kit::kDtWordBreak);
    (void)kit::GetLastKitError();
  }
  // The welcome page is a courtesy: without the memory for it (or for its working copy) the
  // document starts empty at step 0, as before anything is taken in, never half made.
  if (!m_colored.IsValid() || m_work.CopyFrom(m_colored) != kStatusOk) {
    m_colored.Free();
    m_work.Free();
  }
  BuildPieceMap();

  m_width = kWelcomePrintedSide;
  m_height = kWelcomePrintedSide;
  m_units = kUnitsInches;
  return true;
}

void CKorvalisDoc::SetModifiedFlag(bool modified) {
  if (modified) {
    const std::string caption = Notices().GetCaption();
    if (caption.empty() || caption.back() != '*') Notices().SetCaption(caption + " *");
  }
  DocumentBase::SetModifiedFlag(modified);
}

float CKorvalisDoc::GetWidthInUnits() const { return m_width / g_inchesPerUnit[CheckedUnits(m_units)]; }

float CKorvalisDoc::GetHeightInUnits() const { return m_height / g_inchesPerUnit[CheckedUnits(m_units)]; }

float CKorvalisDoc::GetMeasureLengthInUnits() const { return m_measureLength / g_inchesPerUnit[CheckedUnits(m_units)]; }
