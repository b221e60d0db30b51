// CStepPanelDlg: the panel of one step in the step window, built on that step's template.
// It keeps no pattern state: every control works on the document (through the display-free
// step logic) and on the profile. One class serves the five templates; its handlers are
// spread over StepPanel*.cpp by template.
#pragma once

#include <wx/panel.h>

#include <functional>
#include <map>
#include <memory>

#include "shell/StepFlow.h"
#include "shell/wx/StepWnd.h"

class CKorvalisDoc;
class CKorvalisView;
class wxNotebook;

namespace platform {
class ControlTable;
class INotifier;
class IProfile;
}  // namespace platform

namespace shell {
class BlackWhiteStep;
class SizeStep;
}  // namespace shell

// The templates' control ids.
namespace panel_id {
constexpr int kOpenFile = 1040;
constexpr int kScan = 1041;
constexpr int kPaste = 1043;
constexpr int kFindPatterns = 1055;
constexpr int kTurnSlider = 1028;
constexpr int kTurn = 1044;
constexpr int kMirror = 1023;
constexpr int kFlip = 1024;
constexpr int kNext = 1045;
constexpr int kBlackWhite = 1034;
constexpr int kAutomatic = 1050;
constexpr int kManual = 1051;
constexpr int kLevelSlider = 1006;
constexpr int kOutline = 1053;
constexpr int kFindEdges = 1058;
constexpr int kSizeTabs = 1059;
constexpr int kWidthLabel = 1061;
constexpr int kWidth = 1004;
constexpr int kBar1 = 1063;
constexpr int kLock = 1007;
constexpr int kBar2 = 1064;
constexpr int kHeightLabel = 1062;
constexpr int kHeight = 1005;
constexpr int kTimes = 1068;
constexpr int kPercent = 1069;
constexpr int kPercentButton = 1070;
constexpr int kMeasureHint = 1066;
constexpr int kLengthLabel = 1065;
constexpr int kLength = 1038;
constexpr int kUnits = 1047;
constexpr int kLineWidth = 1049;
constexpr int kPreviewFirst = 1018;
constexpr int kThenPrint = 1042;
constexpr int kRepeat = 1071;
constexpr int kNewProject = 1057;
}  // namespace panel_id

class CStepPanelDlg : public wxPanel {
public:
  CStepPanelDlg(CStepWnd* stepWindow, const CStepWnd::Services& services, shell::PanelTemplate panelTemplate);
  ~CStepPanelDlg() override;

  // The template's start-up (after creation, before the panel is shown).
  void Init();
  // Replaced by a newer panel: hidden and disabled until its deletion.
  void Retire();

  shell::PanelTemplate Template() const { return m_template; }
  // A control of the template by id (on the size tabs' pages too); null if there is none.
  wxWindow* FindControl(int id) const;

  // The measure points moved (a Ctrl+click in the view): the size panel on By Part follows.
  void MeasurePointsMoved();

  // The display-free state of the black-and-white and size panels (null on other panels).
  shell::BlackWhiteStep* BlackWhite() const { return m_blackWhite.get(); }
  shell::SizeStep* Size() const { return m_size.get(); }

private:
  CKorvalisDoc& Doc() const;
  platform::INotifier& Notifier() const;
  platform::IProfile& Profile() const;
  CKorvalisView* View() const;
  // Binds a control's event to a handler that runs with the step window's handler mark.
  template <typename Event>
  void Handle(const wxEventTypeTag<Event>& type, int id, std::function<void(Event&)> handler) {
    Bind(
        type,
        [this, handler = std::move(handler)](Event& event) {
          CStepWnd::HandlerScope running(m_stepWindow);
          handler(event);
        },
        id);
  }
  void HandleClick(int id, std::function<void()> handler);

  // ---- templates 145, 146, 147, 148 (StepPanelBringIn.cpp, StepPanelStraighten.cpp,
  // StepPanelCrop.cpp, StepPanelBlackWhite.cpp); Next and New Project in StepPanel.cpp ----
  void BuildBringIn();
  void BuildStraighten();
  void BuildCrop();
  void BuildBlackWhite();
  void InitStraighten();
  void InitBlackWhite();
  void RunCommand(int commandId);
  void OnPaste();
  void OnNext();
  void OnNewProject();
  void OnTurn();
  void OnMirror();
  void OnFlip();
  void ShowBlackWhiteState();

  // ---- template 149 (StepPanelSizeColor.cpp) ----
  void BuildSizeColor();
  void InitSizeColor();
  void ShowSizeBoxes(unsigned refresh);
  void OnRepeat();

  // Lays the table out and sizes the panel to hold it and its template's own size.
  void FitTemplate(int widthDu, int heightDu, const std::map<int, wxSize>& minSizes = {});

  CStepWnd& m_stepWindow;
  CStepWnd::Services m_services;
  shell::PanelTemplate m_template;
  std::unique_ptr<platform::ControlTable> m_controls;
  // The size tabs: the notebook and the controls of its two pages.
  wxNotebook* m_tabs = nullptr;
  std::unique_ptr<platform::ControlTable> m_allPage;
  std::unique_ptr<platform::ControlTable> m_byPartPage;
  std::unique_ptr<shell::BlackWhiteStep> m_blackWhite;
  std::unique_ptr<shell::SizeStep> m_size;
};
