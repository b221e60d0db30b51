// CKorvalisDoc: construction, the command table, the reset, the welcome page and the
// modified marker.
#include "document/KorvalisDoc.h"

#include "platform/CommandIds.h"

// Index 0 holds 0.0 and is never read, because CheckedUnits only ever yields 1 or 2. Worked
// example: 8 inches shown in centimetres is 8 / 0.3937, about 20.32.
const float g_inchesPerUnit[3] = {0.0f, 1.0f, 0.3937f};

namespace {

// The welcome page's printed width and height, in inches.
constexpr float kWelcomePrintedSide = 8.0f;

}  // namespace

// Any other value, such as 0, 3 or a negative, becomes inches, so a length is never divided by the
// 0.0 at index 0.
int CheckedUnits(int units) { return (units == kUnitsInches || units == kUnitsCentimetres) ? units : kUnitsInches; }

std::string TitleStem(const std::string& title) {
  // The cut is at the first dot, not the last: "Rose.kvp.bak" gives "Rose".
  const std::size_t dot = title.find('.');
  return dot == std::string::npos ? title : title.substr(0, dot);
}

// The document lives for the whole run, so the command table is built once, here.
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
  // Save, Save As and Pattern Details share one update handler, so all three are enabled only at
  // the last step.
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
  m_intakeCopy.Free();
  m_angle = 0.0;
  m_step = kStepWelcome;
  m_colorUndo.clear();
  m_colorRedo.clear();
  m_history.clear();
  m_redoHistory.clear();
  m_pieces.clear();
  // Piece ids start again from 0 for the next pattern. Units, printed size and repetition settings
  // are left as they are.
  g_nextPieceId = 0;
}

void CKorvalisDoc::TakeWelcomePageFrom(std::future<std::unique_ptr<WelcomePage>> page) {
  m_welcomeAside = std::move(page);
}

bool CKorvalisDoc::OnNewDocument() {
  if (!DocumentBase::OnNewDocument()) return false;
  // The path is named "New", so IsUnsavedPattern holds and a later Save asks for a name.
  SetPathName(kUnsavedPatternName, false);
  m_step = kStepWelcome;
  Notices().ShowStep();

  // get() waits until the page drawn elsewhere is ready and leaves the future invalid, so only the
  // next new pattern uses it. Later ones draw their own. When no page comes back, the images are
  // left as they are.
  const std::unique_ptr<WelcomePage> page = m_welcomeAside.valid() ? m_welcomeAside.get() : DrawWelcomePage();
  if (page) {
    // The pixels are the page's; the images keep the description they had, as if drawn in place.
    page->colored.CopyInfo(m_colored);
    (void)m_colored.TakeOver(page->colored);
    // m_work takes m_colored's description only when its own pixels were moved in.
    if (m_work.TakeOver(page->work) == kStatusOk) (void)m_work.CopyInfo(m_colored);
    (void)m_pieceMap.TakeOver(page->pieceMap);
  }

  m_width = kWelcomePrintedSide;
  m_height = kWelcomePrintedSide;
  // The welcome page's size is always stated in inches, whatever unit the user had.
  m_units = kUnitsInches;
  return true;
}

void CKorvalisDoc::SetModifiedFlag(bool modified) {
  if (modified) {
    const std::string caption = Notices().GetCaption();
    // The marker is added only when the caption does not already end in '*': "Rose" becomes "Rose
    // *", and a second call leaves it alone. Clearing the flag never removes the marker.
    if (caption.empty() || caption.back() != '*') Notices().SetCaption(caption + " *");
  }
  DocumentBase::SetModifiedFlag(modified);
}

float CKorvalisDoc::GetWidthInUnits() const { return m_width / g_inchesPerUnit[CheckedUnits(m_units)]; }

float CKorvalisDoc::GetHeightInUnits() const { return m_height / g_inchesPerUnit[CheckedUnits(m_units)]; }

float CKorvalisDoc::GetMeasureLengthInUnits() const { return m_measureLength / g_inchesPerUnit[CheckedUnits(m_units)]; }
