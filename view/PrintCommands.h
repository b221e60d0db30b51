// The view's printing commands without a window system: Print, Print Preview, print
// without the dialog, the orientation and alignment choices with their radio marks, and
// the checks a print makes before any dialog opens (a printed size above zero, the line
// width decision, the orientation with fewer pages, a question before a print of many
// sheets). What actually prints is behind IPrintActions: wxPrintout on the wx side, a
// recorder in tests.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/CommandRouter.h"
#include "view/PrintLayout.h"
#include "view/PrintRender.h"
#include "view/PrintSettings.h"

class CKorvalisDoc;

namespace view {

inline constexpr const char* kSizeMustBePositive = "Both the printed width and height must be greater than 0.";
inline constexpr const char* kErrorTestingOrientations = "Error testing page orientations";
inline constexpr const char* kPrintErrorPrefix = "Print error: ";
// The question before a print of more than kSheetsWithoutQuestion sheets; %d is the count.
inline constexpr const char* kManySheetsQuestion = "This print needs %d sheets of paper. Print it anyway?";

// A job as decided before the print dialog.
struct PreparedPrint {
  PageOrientation orientation = PageOrientation::Portrait;
  int pages = 0;  // on the default paper in that orientation; 0 when it could not be counted
  PrintJobSettings settings;
};

class IPrintActions {
public:
  virtual ~IPrintActions() = default;
  // The print dialog (or none), then the job.
  virtual void RunPrint(const PreparedPrint& job, bool showDialog) = 0;
  virtual void RunPreview(const PreparedPrint& job) = 0;
  // The page setup dialog on the application's paper settings.
  virtual void RunPrintSetup() = 0;
  // The paper the next job starts from (the application's printer settings).
  virtual PaperSpec DefaultPaper() const = 0;
};

// How the view's state reaches printing.
struct PrintViewState {
  std::function<CKorvalisDoc*()> document;
  std::function<bool()> showColors;
  std::function<bool()> showNumbers;
};

class PrintCommands {
public:
  // The profile holds the orientation and alignment (read now) and the line width (read
  // per job). `frameSettings` null: the profile's values stand in for the main window's.
  PrintCommands(platform::IProfile& profile, PrintViewState view, IPrintActions* actions,
                const IPrintSettings* frameSettings = nullptr);

  void SetActions(IPrintActions* actions) { m_actions = actions; }
  void SetFrameSettings(const IPrintSettings* settings) { m_frame = settings; }
  const PrintPreferences& Preferences() const { return m_prefs; }

  // Adds Print, Print Preview, print without dialog, and the orientation and alignment
  // commands with their update handlers to the view's command table.
  void Register(platform::CommandTarget& target);
  // Print Setup, for the application's table.
  void RegisterPrintSetup(platform::CommandTarget& target);

  // ---- commands ----
  void OnPrint(bool showDialog = true);
  void OnPrintPreview();
  void SetOrientation(int value);
  void SetHorzAlignment(int value);
  void SetVertAlignment(int value);

  // The checks before a print or preview; nullopt when it must not start (a message has
  // been shown, or the user declined a print of many sheets).
  std::optional<PreparedPrint> Prepare(bool preview);
  // The settings of a job for the current document and view.
  PrintJobSettings MakeJobSettings() const;

  // Enabled only when the pattern is finished (step 4).
  bool CanPrint() const;

private:
  platform::INotifier& Notifier() const;

  platform::IProfile& m_profile;
  PrintViewState m_view;
  IPrintActions* m_actions = nullptr;
  const IPrintSettings* m_frame = nullptr;
  ProfilePrintSettings m_profileSettings;
  PrintPreferences m_prefs;
};

}  // namespace view
