#include "shell/ScanCommands.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "imaging/image_file_type.h"
#include "imaging/kit/kit_stream.h"
#include "platform/AppFolders.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/Notifier.h"
#include "platform/ProcessRunner.h"
#include "scanning/DibImage.h"
#include "shell/FrameSettings.h"
#include "shell/Texts.h"

namespace shell {

namespace {

// The TWAIN state below which no source is open (the manager itself may be).
constexpr int kStateManagerOpen = 3;
// Above this a transfer is ready or under way.
constexpr int kStateSourceEnabled = 5;

// Why the helper gave nothing, for the error output (the helper itself reports its own
// failures there).
std::string HelperFailure(const platform::ProcessOutcome& outcome) {
  using State = platform::ProcessOutcome::State;
  switch (outcome.state) {
    case State::NotStarted: return "could not be started: " + outcome.error;
    case State::Signalled: return "was ended by signal " + std::to_string(outcome.signal);
    case State::TimedOut: return "took too long and was stopped";
    case State::Cancelled: return "was cancelled";
    case State::Exited: break;
  }
  return "ended with code " + std::to_string(outcome.exitCode);
}

}  // namespace

ScanCommands::ScanCommands(Services& services, IScanSession& session, IScanActions& wait)
    : m_ctx(services), m_session(session), m_wait(wait) {}

void ScanCommands::Register(platform::CommandTarget& frame) {
  namespace cmd = platform::cmd;
  // Scan's update handler changes nothing: the command is enabled because it has a handler.
  frame.On(
      cmd::kScan, [this] { OnScan(); }, [](platform::CmdUI&) {});
  // The settings' update handler stays: Select Scanner is greyed while the helper is chosen.
  frame.OnCommand(cmd::kSelectScanner, [this] { OnSelectScanner(); });
}

bool ScanCommands::IsTwainReady() {
  if (!m_session.IsAvailable()) return false;
  if (m_session.GetState() > kStateSourceEnabled) return false;
  return m_session.DropToState(kStateManagerOpen);
}

void ScanCommands::OnScan() {
  // The source manager ships with the program: without it the install is broken, and a
  // Scan button that does nothing at all looks dead. Say so (the check stands for both
  // methods, as the readiness check does).
  if (!m_session.IsAvailable()) {
    m_ctx.notifier->Message(texts::kScanNotStarted);
    return;
  }
  // A transfer in progress, or a source that will not close: nothing to say, the scan under
  // way goes on.
  if (!IsTwainReady()) return;
  CKorvalisDoc& doc = *m_ctx.doc;
  if (!doc.SaveModified()) return;
  const platform::Answer answer = m_ctx.notifier->Show(platform::MessageBox{texts::kScanInstructions,
                                                                            platform::Buttons::OkCancel,
                                                                            platform::Icon::Information,
                                                                            {},
                                                                            platform::Owner::MainWindow});
  if (answer != platform::Answer::Ok) return;
  // No earlier picture may be handed on by mistake.
  m_scanImage.Free();
  m_changesAtScan = doc.ChangeCount();
  if (m_ctx.settings && m_ctx.settings->ScansWithHelper()) {
    ScanThroughHelper();
  } else {
    ScanThroughSession();
  }
}

void ScanCommands::ScanThroughSession() {
  const bool automatic = !m_ctx.settings || m_ctx.settings->ScanAutomatically();
  if (beforeAcquire) beforeAcquire();
  try {
    m_session.SetShowUI(automatic ? 0 : 1);
    if (automatic) {
      // The command returns with the source enabled; the picture arrives later, through the
      // frame's wake events, at OnImage.
      while (!m_session.BeginAcquire()) {
        const platform::Answer again = m_ctx.notifier->Show(platform::MessageBox{texts::kScanNotStarted,
                                                                                 platform::Buttons::OkCancel,
                                                                                 platform::Icon::Default,
                                                                                 {},
                                                                                 platform::Owner::MainWindow});
        if (again != platform::Answer::Ok) return;
      }
    } else if (!m_session.Acquire()) {
      // No scanner, or it is busy: without a word, OK would seem to do nothing.
      m_ctx.notifier->Message(texts::kScanNotStarted);
    }
  } catch (...) {
    // Whatever the session, the manager or the program threw on the way.
    m_ctx.notifier->Message(texts::kScanProblem, platform::Buttons::Ok, platform::Icon::Information);
  }
}

void ScanCommands::ScanThroughHelper() {
  // The file lives in the program's private folder (mode 0700), never at a fixed name in the
  // shared temporary folder, where another user could plant or link it.
  const std::string folder = m_ctx.folders ? m_ctx.folders->PrivateTempFolder() : std::string();
  if (folder.empty()) {
    m_ctx.notifier->Message(texts::kScanNotStarted);
    return;
  }
  const std::string output = folder + kScanFileName;
  std::error_code ec;
  std::filesystem::remove(output, ec);
  const std::vector<std::string> argv = {g_programFolder + kScanHelperName, output};

  // The event loop runs while the helper works: the window repaints, the user can cancel, and
  // the file is read only once the helper has finished writing it.
  platform::ProcessOutcome outcome;
  m_wait.Begin();
  try {
    outcome = m_ctx.runner->Run(argv, kScanHelperTimeout, platform::OnTimeout::Terminate,
                                [this] { return m_wait.KeepWaiting(); });
  } catch (...) {
    m_wait.End();
    throw;
  }
  m_wait.End();

  using State = platform::ProcessOutcome::State;
  if (outcome.state == State::Cancelled ||
      (outcome.state == State::Exited && outcome.exitCode == kScanHelperCancelled)) {
    std::filesystem::remove(output, ec);
    return;
  }
  if (!outcome.Succeeded()) {
    // Not started, ended by a signal, still running after the longest wait (it was ended),
    // or a failure of its own: the helper leaves no file then, and none is read.
    std::filesystem::remove(output, ec);
    if (outcome.state != State::Exited)
      std::fprintf(stderr, "Korvalis: the scan helper %s\n", HelperFailure(outcome).c_str());
    m_ctx.notifier->Message(texts::kScanNotStarted);
    return;
  }

  kit::SourceHandle source = kit::OpenFileSource(output);
  if (!source) {
    m_ctx.notifier->Message(texts::kScanNotStarted);
    return;
  }
  const int type = DetectImageFileType(output);
  const int status = m_scanImage.ReadByType(source, type, 0);
  kit::CloseSource(source);
  std::filesystem::remove(output, ec);
  if (status != 0) {
    m_scanImage.Free();
    m_ctx.notifier->Message(texts::ScanLoadError(status));
    m_ctx.notifier->Message(texts::kScanNotStarted);
    return;
  }
  HandOver();
}

void ScanCommands::OnImage(TW_HANDLE handle) {
  const int status = scanning::ImageFromDibHandle(handle, m_scanImage);
  std::free(handle);
  // One Scan brings in one picture: the automatic or modal scan ends here.
  m_session.CloseSource();
  if (status != 0) {
    // A block that is not a readable picture: nothing is handed on, the pattern stays.
    m_scanImage.Free();
    return;
  }
  // The source's window may have stayed open while the pattern was edited: those edits get
  // the save question before the picture replaces them.
  CKorvalisDoc& doc = *m_ctx.doc;
  if (doc.ChangeCount() != m_changesAtScan && !doc.SaveModified()) {
    m_scanImage.Free();
    return;
  }
  HandOver();
}

void ScanCommands::HandOver() {
  // Both the values and their unit: a PNG read back says centimetres and a transferred
  // picture says nothing, so 300 alone would size the pattern at 761 or 72 dpi.
  m_scanImage.m_xRes = kScanDpi;
  m_scanImage.m_yRes = kScanDpi;
  m_scanImage.m_resUnit = kResUnitInch;
  if (!m_ctx.doc->SetNewImage(m_scanImage)) m_ctx.notifier->Message(texts::kErrorImporting);
}

void ScanCommands::OnSelectScanner() {
  try {
    if (IsTwainReady()) m_session.SelectSource();
  } catch (...) {
    m_ctx.notifier->Message(texts::kScanSourceProblem, platform::Buttons::Ok, platform::Icon::Information);
  }
}

}  // namespace shell
