// Scan and Select Scanner. A picture comes in one of two ways, by the "scan method"
// setting: through the TWAIN session (with or without the scanner's own window, by "scan
// automatically"), or through the scan helper program KVOScan in the program folder, which
// writes one page to a PNG file that is read back here. Either way the picture is taken as
// 300 pixels per inch and becomes the new pattern at step 1.
//
// Everything here decides without a window: the session, the helper's wait and the message
// boxes come in through interfaces, so tests drive every path with fakes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/raster_image.h"
#include "scanning/twain.h"
#include "shell/ScanTexts.h"

class CKorvalisDoc;

namespace platform {
class AppFolders;
class CommandTarget;
class INotifier;
class IProcessRunner;
}  // namespace platform

namespace shell {

class FrameSettings;

// The helper program's file name in the program folder, and the file it writes, in the
// private temporary folder.
inline constexpr const char* kScanHelperName = "KVOScan";
inline constexpr const char* kScanFileName = "tns-scan.png";
// The longest the helper is waited for.
inline constexpr std::chrono::milliseconds kScanHelperTimeout{300000};
// The helper's exit code when it was asked to stop (the user is not told); 0 means the file
// was written, and any other code is a failure.
inline constexpr int kScanHelperCancelled = 4;

// Every scanned picture is taken as this many pixels per inch, whatever the scanner used.
inline constexpr std::uint32_t kScanDpi = 300;

// What the commands use of the TWAIN session (CTwainSession's operations of these names).
class IScanSession {
public:
  virtual ~IScanSession() = default;
  virtual bool IsAvailable() = 0;
  virtual int GetState() const = 0;
  virtual bool DropToState(int target) = 0;
  virtual bool SelectSource() = 0;
  virtual void SetShowUI(int show) = 0;
  virtual bool BeginAcquire() = 0;
  virtual bool Acquire() = 0;
  virtual bool CloseSource() = 0;
};

// What scanning needs from the windows: the wait for the helper program, a progress box
// with Cancel while input elsewhere is refused and windows keep repainting.
class IScanActions {
public:
  virtual ~IScanActions() = default;
  virtual void Begin() = 0;
  // Called about every 20 ms during the wait; false once the user cancelled.
  virtual bool KeepWaiting() = 0;
  virtual void End() = 0;
};

class ScanCommands {
public:
  // What the scanning commands work with. The helper writes its page into the private
  // temporary folder; without settings the session scans automatically.
  struct Services {
    CKorvalisDoc* doc = nullptr;
    platform::INotifier* notifier = nullptr;
    platform::IProcessRunner* runner = nullptr;
    const platform::AppFolders* folders = nullptr;
    const FrameSettings* settings = nullptr;
  };

  ScanCommands(Services& services, IScanSession& session, IScanActions& wait);

  // Scan (always enabled) and Select Scanner (its enabling is the scan method setting's) on
  // the main window's command table.
  void Register(platform::CommandTarget& frame);

  void OnScan();
  void OnSelectScanner();
  // The source manager is there, no transfer is ready or under way, and the session could be
  // brought down to state 3 (an open or waiting source is closed, so a second Scan during
  // an automatic scan starts over).
  bool IsTwainReady();
  // The session hands each transferred picture here: a malloc block holding a packed DIB,
  // which this takes over and frees. The source is closed after the first picture.
  void OnImage(TW_HANDLE handle);

  const CRasterImage& ScanImage() const { return m_scanImage; }

  // Run before each scan through the session: the windows side brings what the scanner's
  // dialog shows up to date (the unit its sizes are in).
  std::function<void()> beforeAcquire;

private:
  void ScanThroughHelper();
  void ScanThroughSession();
  // Marks the picture 300 pixels per inch and gives it to the document; a refusal is said.
  void HandOver();

  Services& m_ctx;
  IScanSession& m_session;
  IScanActions& m_wait;
  CRasterImage m_scanImage;
  // The document's change count when Scan started; a picture arriving after the pattern
  // changed asks the save question again.
  unsigned m_changesAtScan = 0;
};

}  // namespace shell
