// Scan and Select Scanner without a window: the gates before a scan, both ways through the
// session, the helper program's outcomes, the picture handed to the document at 300 pixels
// per inch, and the settings asked of every source.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "document/Glass.h"
#include "document/KorvalisDoc.h"
#include "imaging/image_file_type.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_png.h"
#include "imaging/kit/kit_stream.h"
#include "platform/AppFolders.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/ProcessRunner.h"
#include "platform/Profile.h"
#include "shell/FrameSettings.h"
#include "shell/ScanCommands.h"
#include "shell/ScanSession.h"
#include "shell/Texts.h"
#include "support/FakeNotifier.h"

namespace fs = std::filesystem;
using platform::Answer;
using platform::Buttons;
using platform::Icon;
using State = platform::ProcessOutcome::State;

namespace {

// At 300 per inch these sides make a pattern of 2 by 1.5 inches; AtStepOneAt300Dpi checks the
// document's width against kW / 300.0, which is 2.0.
constexpr unsigned kW = 600, kH = 450;  // large enough not to be called a low-detail picture

// Scripted scan session. The counters record how often each call came, and `state` moves only as
// the calls below move it, so a test can check the state the command leaves behind.
class FakeScanSession final : public shell::IScanSession {
public:
  bool available = true;
  // Starts at 1. A successful BeginAcquire sets 5, CloseSource lowers anything above 3 to 3, and
  // DropToState lowers to its target only when dropOk.
  int state = 1;
  bool dropOk = true;
  // Each BeginAcquire takes the front answer. Once the queue is used up, every further call
  // succeeds.
  std::deque<bool> beginResults;  // empty: succeeds
  bool acquireResult = true;
  bool throwInScan = false;
  bool throwInSelect = false;
  // Called from inside Acquire, and only when Acquire succeeds, so a picture can reach OnImage
  // while the command is still running.
  std::function<void()> whileScanning;  // what arrives while the scanner works

  int drops = 0, selects = 0, begins = 0, acquires = 0, closes = 0;
  // Stays -1 until SetShowUI is called, so a test can tell "no window" (0) from "never set".
  int showUI = -1;

  bool IsAvailable() override { return available; }
  int GetState() const override { return state; }
  // The commands are expected to drop only to 3. The call reports dropOk even when the state was
  // already at or below the target.
  bool DropToState(int target) override {
    ++drops;
    EXPECT_EQ(target, 3);
    if (dropOk && state > target) state = target;
    return dropOk;
  }
  bool SelectSource() override {
    ++selects;
    if (throwInSelect) throw std::runtime_error("picker failed");
    return true;
  }
  void SetShowUI(int show) override { showUI = show; }
  // The throw comes before the queue is read, so a throwing call uses up no scripted answer.
  bool BeginAcquire() override {
    ++begins;
    if (throwInScan) throw std::runtime_error("driver failed");
    bool ok = true;
    if (!beginResults.empty()) {
      ok = beginResults.front();
      beginResults.pop_front();
    }
    if (ok) state = 5;
    return ok;
  }
  // Unlike BeginAcquire, a successful Acquire leaves the state alone; only whileScanning and
  // CloseSource change it here.
  bool Acquire() override {
    ++acquires;
    if (throwInScan) throw std::runtime_error("driver failed");
    if (acquireResult && whileScanning) whileScanning();
    return acquireResult;
  }
  bool CloseSource() override {
    ++closes;
    if (state > 3) state = 3;
    return true;
  }
};

class FakeWait final : public shell::IScanActions {
public:
  int begins = 0, ends = 0, ticks = 0;
  int cancelAtTick = -1;  // KeepWaiting answers false from this tick on
  bool open = false;
  void Begin() override {
    ++begins;
    open = true;
  }
  bool KeepWaiting() override {
    EXPECT_TRUE(open);
    ++ticks;
    // With cancelAtTick 2, the first call counts tick 1 and answers true; the second counts tick 2
    // and answers false.
    return cancelAtTick < 0 || ticks < cancelAtTick;
  }
  void End() override {
    ++ends;
    open = false;
  }
};

// What the helper program leaves behind in a scripted run.
enum class Leaves { Nothing, Picture, GreyPicture, Garbage };

// Runs the "helper" by script: waits a few ticks (honouring Cancel), leaves a file, ends.
class HelperRunner final : public platform::IProcessRunner {
public:
  // Returned as scripted after the ticks, whatever file was left. This lets a case pair a failing
  // exit with a picture on disk.
  platform::ProcessOutcome outcome;  // as scripted; Cancelled when the wait was cancelled
  Leaves leaves = Leaves::Picture;
  int ticks = 3;
  std::vector<std::vector<std::string>> runs;
  std::chrono::milliseconds timeout{0};
  platform::OnTimeout onTimeout = platform::OnTimeout::LeaveRunning;
  // Set before any waiting or writing, so it shows whether a file already stood at the output path
  // when the helper began.
  bool staleFileSeen = false;

  HelperRunner() {
    outcome.state = State::Exited;
    outcome.exitCode = 0;
  }
  // Records the arguments, the time limit and the timeout rule. When Cancel comes during the
  // ticks, it returns a Cancelled outcome and leaves no file. Otherwise it leaves the scripted
  // file at argv[1] and then returns the scripted outcome.
  platform::ProcessOutcome Run(const std::vector<std::string>& argv, std::chrono::milliseconds limit,
                               platform::OnTimeout onTimeoutGiven, const std::function<bool()>& keepWaiting) override {
    runs.push_back(argv);
    timeout = limit;
    onTimeout = onTimeoutGiven;
    // Only a run with exactly one argument after the program counts as a helper run that names an
    // output file.
    if (argv.size() == 2) staleFileSeen = fs::exists(argv[1]);
    for (int i = 0; i < ticks; ++i) {
      if (keepWaiting && !keepWaiting()) {
        platform::ProcessOutcome cancelled;
        cancelled.state = State::Cancelled;
        return cancelled;
      }
    }
    if (argv.size() == 2) Leave(argv[1]);
    return outcome;
  }
  // Starting in the background always fails; the scan route under test runs the helper through
  // Run.
  bool Start(const std::vector<std::string>&, std::string&) override { return false; }

private:
  // Nothing writes no file. Garbage writes plain text, which no picture reader accepts.
  void Leave(const std::string& path) const {
    if (leaves == Leaves::Garbage) std::ofstream(path) << "not a picture at all";
    // As the helper writes it: 300 per inch, which a PNG records as 11811 per metre and
    // which reads back as 118 per centimetre.
    kit::ResolutionRecord record;
    // 11811 per metre with a metre unit, so the PNG carries a resolution that differs from 300 in
    // its own numbers.
    record.x = record.y = 11811;
    record.unit = 1;
    // A flat 24-bit picture, every byte 0xC0, written as PNG with the resolution record above.
    if (leaves == Leaves::Picture) {
      CRasterImage picture;
      ASSERT_EQ(picture.Create(kW, kH, 24), 0);
      std::memset(picture.GetBits(), 0xC0, picture.ImageBytes());
      kit::DestinationHandle dest = kit::OpenFileDestination(path, kit::kDestTruncate);
      ASSERT_TRUE(dest);
      ASSERT_TRUE(
          kit::WritePng(dest, picture.GetBits(), kW, kH, picture.GetRowBytes(), 8, 0, nullptr, 2, 0.0, record, 0));
      ASSERT_TRUE(kit::CloseDestination(dest));
    } else if (leaves == Leaves::GreyPicture) {
      WriteGreyBmp(path);
    }
  }
  // A picture read as 8 bits with a palette, which the document must turn into colour: an
  // uncompressed 8-bit BMP (files are known by their content, whatever their name says).
  static void WriteGreyBmp(const std::string& path) {
    // Rows are padded to a multiple of 4 bytes: 600 stays 600. Pixels start after the 14- and
    // 40-byte headers and 256 four-byte palette entries, at 1078, so the file is 1078 + 600 × 450
    // = 271078 bytes.
    const std::uint32_t stride = (kW + 3) / 4 * 4, offset = 14 + 40 + 256 * 4, size = offset + stride * kH;
    // Filled with 0xC0 so every pixel is palette index 0xC0. The header bytes are then overwritten
    // below.
    std::vector<std::uint8_t> b(size, 0xC0);
    auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(&b[at], &v, 2); };
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&b[at], &v, 4); };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(6, 0);
    put32(10, offset);
    put32(14, 40);
    put32(18, kW);
    put32(22, kH);
    put16(26, 1);
    put16(28, 8);
    put32(30, 0);
    put32(34, stride * kH);
    put32(38, 11811);
    put32(42, 11811);
    put32(46, 256);
    put32(50, 0);
    // A grey ramp: entry i holds i in each of its three colour bytes.
    for (std::uint32_t i = 0; i < 256; ++i) {
      const std::uint8_t g = static_cast<std::uint8_t>(i);
      const std::uint8_t entry[4] = {g, g, g, 0};
      std::memcpy(&b[54 + i * 4], entry, 4);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
};

// Home and temp both point into the test's own directory, so the private temp folder is created
// there and removed with it.
platform::FolderEnvironment TempEnvironment(const std::string& root) {
  platform::FolderEnvironment env;
  env.home = root;
  env.tempDir = root;
  env.programOverride = "/opt/korvalis";
  return env;
}

// A document, the settings and the services, with the scanning commands over the fakes.
struct ScanRig {
  std::string root;
  fakes::EventLog log;
  fakes::FakeNotifier notifier{&log};
  fakes::FakeDocNotices notices{&log};
  platform::MemoryProfile profile;
  // Members are built in declaration order, so ctx, session and wait exist before commands is
  // built from them. The fields of ctx are only set in the constructor body below.
  CKorvalisDoc doc;
  shell::FrameSettings settings{profile};
  HelperRunner runner;
  std::optional<platform::AppFolders> folders;
  shell::ScanCommands::Services ctx;
  FakeScanSession session;
  FakeWait wait;
  shell::ScanCommands commands{ctx, session, wait};

  ScanRig() {
    char tmpl[] = "/tmp/kv-scan-XXXXXX";
    root = ::mkdtemp(tmpl);
    folders.emplace(TempEnvironment(root));
    platform::DocServices s;
    s.notifier = &notifier;
    s.notices = &notices;
    s.profile = &profile;
    doc.SetServices(s);
    ctx.doc = &doc;
    ctx.notifier = &notifier;
    ctx.runner = &runner;
    ctx.folders = &*folders;
    ctx.settings = &settings;
    // The helper is run from the program folder; with this value its path is
    // "/opt/korvalis/KVOScan", as the helper test expects.
    g_programFolder = "/opt/korvalis/";
  }
  ~ScanRig() {
    // The folders go first, so nothing they hold remains when the directory tree is removed.
    folders.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The file the helper is told to write. The commands are expected to delete it before and after
  // each helper run.
  std::string Output() const { return folders->PrivateTempFolder() + "tns-scan.png"; }
  // A pattern that is not the welcome page, with unsaved changes.
  void ModifiedPattern() {
    CRasterImage picture;
    ASSERT_EQ(picture.Create(kW, kH, 24), 0);
    std::memset(picture.GetBits(), 0x40, picture.ImageBytes());
    ASSERT_TRUE(doc.SetNewImage(picture));
    ASSERT_TRUE(doc.IsModified());
  }
};

// A packed DIB in a malloc block, as the source manager hands it over.
TW_HANDLE MakeDib(unsigned w, unsigned h, std::uint32_t headerSize = 40) {
  // Rows padded to 4 bytes: 600 × 3 = 1800 stays 1800, and 602 × 3 = 1806 becomes 1808. The block
  // is the 40-byte header followed by the rows.
  const std::size_t stride = (w * 3 + 3) / 4 * 4;
  const std::size_t bytes = 40 + stride * h;
  // Zero-filled, so every header field not set below reads as zero.
  auto* p = static_cast<std::uint8_t*>(std::calloc(1, bytes));
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(p + at, &v, 4); };
  // A size other than 40 (the tests use 12) makes a block the commands must reject.
  put32(0, headerSize);
  put32(4, w);
  put32(8, h);
  const std::uint16_t planes = 1, bits = 24;
  std::memcpy(p + 12, &planes, 2);
  std::memcpy(p + 14, &bits, 2);
  put32(20, static_cast<std::uint32_t>(stride * h));
  put32(24, 11811);  // 300 dpi in pixels per metre, which must not matter
  put32(28, 11811);
  // Pixel bytes 0x80. These differ from ModifiedPattern's 0x40, so the picture that arrived is the
  // one in the document.
  std::memset(p + 40, 0x80, stride * h);
  return p;
}

// True only at the straightening step, at 300 per inch, with the test picture's size, and with its
// width in inches equal to pixels / 300.
bool AtStepOneAt300Dpi(const CKorvalisDoc& doc) {
  return doc.m_step == kStepStraighten && doc.m_dpi == 300 && doc.m_work.m_width == kW && doc.m_work.m_height == kH &&
         doc.m_width == static_cast<float>(kW / 300.0);
}

// ---------------------------------------------------------------- texts

TEST(ScanTexts, TheThreeLongTextsEndWithTheFixText) {
  // Only the start and end of the fix text are pinned. The three long texts are checked to be
  // their own opening plus that whole fix text.
  const std::string start = "\n\nTo fix scanning problems, close this message and click on the File menu:\n   1. Try";
  const std::string end = "\nAlso ensure that your scanner is on. Turning it off and on may help.";
  ASSERT_GT(shell::texts::kScanFix.size(), start.size() + end.size());
  EXPECT_EQ(shell::texts::kScanFix.substr(0, start.size()), start);
  EXPECT_EQ(shell::texts::kScanFix.substr(shell::texts::kScanFix.size() - end.size()), end);
  EXPECT_EQ(shell::texts::kScanInstructions,
            "1. Place the page in your scanner.\n\n2. Ensure that it's straight and your scanner is closed.\n\n"
            "3. Click on the OK button.\n" +
                shell::texts::kScanFix);
  EXPECT_EQ(shell::texts::kScanNotStarted, "I couldn't start the scan." + shell::texts::kScanFix);
  EXPECT_EQ(shell::texts::kScanProblem, "There was a problem using the scanner." + shell::texts::kScanFix);
  // The error code is appended as a plain number, sign included.
  EXPECT_EQ(shell::texts::ScanLoadError(-7), "Error loading scanned file: -7");
}

// ---------------------------------------------------------------- before a scan

TEST(ScanCommand, GatesBeforeTheScanStarts) {
  // Each case sets the session and the document, scripts one answer per box in order, and lists
  // the boxes OnScan must show and whether a scan began.
  struct Case {
    const char* name;
    bool available;
    int state;
    bool dropOk;
    bool modified;
    std::vector<Answer> answers;  // the save question (when modified), then the instructions
    std::vector<std::string> boxes;
    bool scanned;
  } cases[] = {
      {"no source manager: said, not silent", false, 1, true, false, {}, {shell::texts::kScanNotStarted}, false},
      {"a transfer under way", true, 6, true, false, {}, {}, false},
      {"the open source will not close", true, 4, false, false, {}, {}, false},
      {"instructions cancelled", true, 1, true, false, {Answer::Cancel}, {shell::texts::kScanInstructions}, false},
      {"save question cancelled", true, 1, true, true, {Answer::Cancel}, {"Save changes to New?"}, false},
      {"an automatic scan waiting starts over",
       true,
       5,
       true,
       false,
       {Answer::Ok},
       {shell::texts::kScanInstructions},
       true},
      {"changes not saved, scan",
       true,
       3,
       true,
       true,
       {Answer::No, Answer::Ok},
       {"Save changes to New?", shell::texts::kScanInstructions},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanRig rig;
    if (c.modified) rig.ModifiedPattern();
    rig.session.available = c.available;
    rig.session.state = c.state;
    rig.session.dropOk = c.dropOk;
    // Each Script call queues one answer for the next box.
    for (Answer a : c.answers) rig.notifier.Script({a});
    const std::size_t before = rig.notifier.Boxes().size();
    rig.commands.OnScan();
    std::vector<std::string> shown;
    // Only the boxes shown during this OnScan are compared.
    for (std::size_t i = before; i < rig.notifier.Boxes().size(); ++i) shown.push_back(rig.notifier.Boxes()[i].text);
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(rig.session.begins, c.scanned ? 1 : 0);
    // A drop is expected whenever a session exists and its state is 5 or lower. The state-6 case
    // (a transfer under way) and the case without a session are stopped before any drop.
    EXPECT_EQ(rig.session.drops, c.available && c.state <= 5 ? 1 : 0);
    if (c.scanned) {
      // An automatic scan left waiting is the state BeginAcquire's success leaves.
      EXPECT_EQ(rig.session.state, 5);
    }
  }
}

TEST(ScanCommand, InstructionsAreAnInformationBoxWithOkAndCancel) {
  ScanRig rig;
  rig.notifier.Script({Answer::Ok});
  rig.commands.OnScan();
  ASSERT_FALSE(rig.notifier.Boxes().empty());
  EXPECT_EQ(rig.notifier.Boxes()[0].buttons, Buttons::OkCancel);
  EXPECT_EQ(rig.notifier.Boxes()[0].icon, Icon::Information);
}

// ---------------------------------------------------------------- through the session

TEST(ScanCommand, AutomaticScanRetriesAsOftenAsTheUserAsks) {
  // After a failed start, each Not Started box asks whether to try again: OK retries, Cancel
  // stops. For example, false, false, true with OK, OK gives three starts and two boxes; false,
  // false with OK, Cancel gives two of each.
  struct Case {
    std::deque<bool> results;
    std::vector<Answer> answers;  // after the instructions' OK
    int begins;
    int notStartedBoxes;
  } cases[] = {
      {{true}, {}, 1, 0},
      {{false, false, true}, {Answer::Ok, Answer::Ok}, 3, 2},
      {{false, false}, {Answer::Ok, Answer::Cancel}, 2, 2},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.session.beginResults = c.results;
    rig.notifier.Script({Answer::Ok});
    for (Answer a : c.answers) rig.notifier.Script({a});
    rig.commands.OnScan();
    // An automatic scan asks for no scanner window and never calls Acquire.
    EXPECT_EQ(rig.session.showUI, 0);
    EXPECT_EQ(rig.session.begins, c.begins);
    EXPECT_EQ(rig.session.acquires, 0);
    int notStarted = 0;
    for (const auto& box : rig.notifier.Boxes()) {
      if (box.text != shell::texts::kScanNotStarted) continue;
      ++notStarted;
      EXPECT_EQ(box.buttons, Buttons::OkCancel);
    }
    EXPECT_EQ(notStarted, c.notStartedBoxes);
  }
}

TEST(ScanCommand, ScanWithTheScannersWindowRunsInsideTheCommand) {
  ScanRig rig;
  // Toggles the automatic setting, which the rig starts with on, so this scan shows the scanner's
  // own window.
  rig.settings.OnScanAutomatically();  // off
  // The picture arrives from inside Acquire, as from a scanner window, and must be in the document
  // by the time OnScan returns.
  rig.session.whileScanning = [&] { rig.commands.OnImage(MakeDib(kW, kH)); };
  rig.notifier.Script({Answer::Ok});
  rig.commands.OnScan();
  EXPECT_EQ(rig.session.showUI, 1);
  EXPECT_EQ(rig.session.acquires, 1);
  EXPECT_EQ(rig.session.begins, 0);
  EXPECT_EQ(rig.session.closes, 1);
  EXPECT_TRUE(AtStepOneAt300Dpi(rig.doc));
  EXPECT_EQ(rig.notifier.Texts(), std::vector<std::string>{shell::texts::kScanInstructions});
}

// Each case runs after the instructions' OK and expects exactly one more box, with an OK button
// only. The document stays on the welcome step.
TEST(ScanCommand, FailuresThroughTheSessionAreSaid) {
  struct Case {
    bool automatic;
    bool acquireResult;
    bool throws;
    std::string text;
    Icon icon;
  } cases[] = {
      // The source could not be enabled (no scanner, busy): OK must not seem to do nothing.
      {false, false, false, shell::texts::kScanNotStarted, Icon::Default},
      {false, true, true, shell::texts::kScanProblem, Icon::Information},
      {true, true, true, shell::texts::kScanProblem, Icon::Information},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    if (!c.automatic) rig.settings.OnScanAutomatically();
    rig.session.acquireResult = c.acquireResult;
    rig.session.throwInScan = c.throws;
    rig.notifier.Script({Answer::Ok});
    rig.commands.OnScan();
    ASSERT_EQ(rig.notifier.Boxes().size(), 2u);
    EXPECT_EQ(rig.notifier.Boxes()[1].text, c.text);
    EXPECT_EQ(rig.notifier.Boxes()[1].buttons, Buttons::Ok);
    EXPECT_EQ(rig.notifier.Boxes()[1].icon, c.icon);
    EXPECT_EQ(rig.doc.m_step, kStepWelcome);
  }
}

TEST(ScanPicture, APictureArrivesAtStepOneAt300DotsPerInch) {
  ScanRig rig;
  rig.notifier.Script({Answer::Ok});
  rig.commands.OnScan();
  // An automatic scan only starts; the picture arrives later through OnImage.
  ASSERT_EQ(rig.session.state, 5);
  // A DIB records its resolution in pixels per metre, which a transferred picture keeps
  // nothing of: only the unit set with the values makes it 300 per inch, not 72.
  rig.commands.OnImage(MakeDib(kW, kH));
  EXPECT_EQ(rig.session.closes, 1);
  EXPECT_EQ(rig.session.state, 3);
  EXPECT_TRUE(AtStepOneAt300Dpi(rig.doc));
  EXPECT_EQ(rig.notifier.Boxes().size(), 1u);
}

// A rejected block still closes the source, changes nothing in the document and shows no box. Both
// a wrong header size and a null block are tried.
TEST(ScanPicture, ABlockThatIsNoPictureGivesNothingAndSaysNothing) {
  ScanRig rig;
  rig.ModifiedPattern();
  const unsigned changes = rig.doc.ChangeCount();
  rig.commands.OnImage(MakeDib(kW, kH, 12));  // a header that is not the 40-byte one
  rig.commands.OnImage(nullptr);
  EXPECT_EQ(rig.session.closes, 2);
  EXPECT_FALSE(rig.commands.ScanImage().IsValid());
  EXPECT_EQ(rig.doc.ChangeCount(), changes);
  EXPECT_EQ(rig.doc.m_work.m_bits, 24);
  // The pattern it had, taken in without a resolution, reads 72.
  EXPECT_EQ(rig.doc.m_dpi, 72u);  // the pattern it had, taken in without a resolution
  EXPECT_TRUE(rig.notifier.Boxes().empty());
}

// A save question is asked again only when the document was changed after the first question.
// Cancel then keeps the old pattern; No takes the picture.
TEST(ScanPicture, EditsMadeWhileTheScannerWorkedAreAskedAboutAgain) {
  struct Case {
    bool editDuringScan;
    std::optional<Answer> answer;  // the second save question, when asked
    bool pictureTaken;
  } cases[] = {
      {false, std::nullopt, true},
      {true, Answer::Cancel, false},
      {true, Answer::No, true},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.ModifiedPattern();
    rig.notifier.Script({Answer::No, Answer::Ok});  // keep the changes unsaved; scan
    rig.commands.OnScan();
    ASSERT_EQ(rig.session.state, 5);
    if (c.editDuringScan) rig.doc.SetModifiedFlag(true);
    if (c.answer) rig.notifier.Script({*c.answer});
    const std::size_t before = rig.notifier.Boxes().size();
    // Two pixels wider than the pattern, so the width alone shows whether the picture was taken.
    rig.commands.OnImage(MakeDib(kW + 2, kH));
    const std::size_t asked = rig.notifier.Boxes().size() - before;
    EXPECT_EQ(asked, c.answer ? 1u : 0u);
    EXPECT_EQ(rig.doc.m_work.m_width == kW + 2, c.pictureTaken);
    EXPECT_EQ(rig.session.state, 3);  // the source is closed either way
  }
}

// ---------------------------------------------------------------- through the helper

TEST(ScanHelperRoute, RunsTheHelperFromTheProgramFolderIntoThePrivateFolder) {
  ScanRig rig;
  rig.settings.SetScanMethod(1);
  // A stale output file the commands must delete before running the helper; staleFileSeen below
  // checks that it was gone.
  std::ofstream(rig.Output()) << "an old scan";  // never read: it goes before the helper runs
  rig.notifier.Script({Answer::Ok});
  rig.commands.OnScan();
  ASSERT_EQ(rig.runner.runs.size(), 1u);
  EXPECT_EQ(rig.runner.runs[0], (std::vector<std::string>{"/opt/korvalis/KVOScan", rig.Output()}));
  EXPECT_FALSE(rig.runner.staleFileSeen);
  struct stat st {};
  ASSERT_EQ(::stat(rig.folders->PrivateTempFolder().c_str(), &st), 0);
  // The private temp folder must be open to its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The helper may run for 300000 ms, five minutes, and is ended when it runs longer.
  EXPECT_EQ(rig.runner.timeout, std::chrono::milliseconds(300000));
  EXPECT_EQ(rig.runner.onTimeout, platform::OnTimeout::Terminate);
  EXPECT_EQ(rig.wait.begins, 1);
  EXPECT_EQ(rig.wait.ends, 1);
  // Three ticks, all answered true, so the wait ran to its end without Cancel.
  EXPECT_EQ(rig.wait.ticks, 3);
  // The helper route must not touch the scan session.
  EXPECT_EQ(rig.session.begins + rig.session.acquires, 0);
  // The PNG says 118 per centimetre; the pattern is sized at 300 per inch, not 761.
  EXPECT_TRUE(AtStepOneAt300Dpi(rig.doc));
  EXPECT_FALSE(fs::exists(rig.Output()));
  EXPECT_EQ(rig.notifier.Texts(), std::vector<std::string>{shell::texts::kScanInstructions});
}

TEST(ScanHelperRoute, OnlyAFileFinishedWithExitZeroIsRead) {
  auto exited = [](int code) {
    platform::ProcessOutcome o;
    o.state = State::Exited;
    o.exitCode = code;
    return o;
  };
  auto ended = [](State s) {
    platform::ProcessOutcome o;
    o.state = s;
    // A signalled outcome is given a signal number, as a real kill would have.
    if (s == State::Signalled) o.signal = 9;
    return o;
  };
  const std::string notStarted = shell::texts::kScanNotStarted;
  struct Case {
    const char* name;
    platform::ProcessOutcome outcome;
    Leaves leaves;
    int cancelAtTick;
    std::vector<std::string> boxes;
    bool taken;
  } cases[] = {
      {"written", exited(0), Leaves::Picture, -1, {}, true},
      {"exit 0 but no file", exited(0), Leaves::Nothing, -1, {notStarted}, false},
      {"exit 0, not a picture", exited(0), Leaves::Garbage, -1, {"Error loading scanned file: ", notStarted}, false},
      {"scanner error, a file anyway", exited(3), Leaves::Picture, -1, {notStarted}, false},
      {"no scanner", exited(2), Leaves::Nothing, -1, {notStarted}, false},
      {"could not write", exited(5), Leaves::Nothing, -1, {notStarted}, false},
      {"too large a scan", exited(6), Leaves::Nothing, -1, {notStarted}, false},
      {"asked to stop", exited(4), Leaves::Nothing, -1, {}, false},
      {"killed by a signal, half a file", ended(State::Signalled), Leaves::Picture, -1, {notStarted}, false},
      {"still running at the limit", ended(State::TimedOut), Leaves::Picture, -1, {notStarted}, false},
      {"not started", ended(State::NotStarted), Leaves::Nothing, -1, {notStarted}, false},
      {"cancelled in the progress box", exited(0), Leaves::Nothing, 2, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScanRig rig;
    rig.ModifiedPattern();
    const unsigned changes = rig.doc.ChangeCount();
    rig.settings.SetScanMethod(1);
    rig.runner.outcome = c.outcome;
    rig.runner.leaves = c.leaves;
    rig.wait.cancelAtTick = c.cancelAtTick;
    // No to the save question keeps the pattern modified, so ChangeCount shows whether a picture
    // replaced it.
    rig.notifier.Script({Answer::No, Answer::Ok});
    rig.commands.OnScan();
    std::vector<std::string> shown = rig.notifier.Texts();
    ASSERT_GE(shown.size(), 2u);
    shown.erase(shown.begin(), shown.begin() + 2);  // the save question and the instructions
    for (std::string& s : shown)
      if (s.rfind("Error loading scanned file: ", 0) == 0) s = "Error loading scanned file: ";
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(rig.doc.ChangeCount() != changes, c.taken);
    if (c.taken) {
      EXPECT_TRUE(AtStepOneAt300Dpi(rig.doc));
    }
    // Every outcome, Cancel included, must close the progress box once and leave no output file.
    EXPECT_EQ(rig.wait.ends, 1);
    EXPECT_FALSE(fs::exists(rig.Output())) << "a file left behind";
  }
}

TEST(ScanHelperRoute, APictureTheDocumentRefusesIsSaid) {
  ScanRig rig;
  rig.settings.SetScanMethod(1);
  rig.runner.leaves = Leaves::GreyPicture;
  rig.notifier.Script({Answer::Ok});
  // Room for the grey picture as read, none for its colour copy: the document refuses it.
  kit::KitLimits limits = kit::GetKitLimits();
  // 600 × 450 × 2 = 540000 bytes: room for the 8-bit picture as read (270000), none for a 24-bit
  // copy (810000).
  limits.maxBytes = static_cast<std::uint64_t>(kW) * kH * 2;
  {
    kit::ScopedKitLimits small(limits);
    rig.commands.OnScan();
  }
  EXPECT_EQ(rig.notifier.Texts(),
            (std::vector<std::string>{shell::texts::kScanInstructions, shell::texts::kErrorImporting}));
  EXPECT_EQ(rig.doc.m_step, kStepWelcome);
  EXPECT_FALSE(fs::exists(rig.Output()));
}

// ---------------------------------------------------------------- Select Scanner

TEST(SelectScanner, PicksOnlyWhenReadyAndSaysWhenThePickerFails) {
  // A state of 6 or no session means nothing is picked. At 5 a waiting automatic scan is closed
  // first, then the picker runs. A picker that throws is reported with an information box.
  struct Case {
    bool available;
    int state;
    bool throws;
    int selects;
    std::vector<std::string> boxes;
  } cases[] = {
      {true, 1, false, 1, {}}, {true, 5, false, 1, {}},  // a waiting automatic scan is closed first
      {true, 6, false, 0, {}}, {false, 1, false, 0, {}}, {true, 1, true, 1, {shell::texts::kScanSourceProblem}},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    rig.session.available = c.available;
    rig.session.state = c.state;
    rig.session.throwInSelect = c.throws;
    rig.commands.OnSelectScanner();
    EXPECT_EQ(rig.session.selects, c.selects);
    EXPECT_EQ(rig.notifier.Texts(), c.boxes);
    if (c.throws) {
      EXPECT_EQ(rig.notifier.Boxes()[0].icon, Icon::Information);
    }
  }
}

// Select Scanner is on only when the scan method is 0. A disabled command's Execute answers false
// without calling the session.
TEST(ScanCommandsTable, ScanIsAlwaysOnAndSelectScannerFollowsTheMethod) {
  ScanRig rig;
  platform::CommandRouter router;
  platform::CommandTarget frame;
  router.SetTarget(platform::CommandRouter::Slot::Frame, &frame);
  rig.settings.Register(frame);
  rig.commands.Register(frame);
  namespace cmd = platform::cmd;
  EXPECT_TRUE(router.QueryState(cmd::kScan).enabled);
  EXPECT_TRUE(router.QueryState(cmd::kSelectScanner).enabled);
  rig.settings.SetScanMethod(1);
  EXPECT_TRUE(router.QueryState(cmd::kScan).enabled);
  EXPECT_FALSE(router.QueryState(cmd::kSelectScanner).enabled);
  EXPECT_FALSE(router.Execute(cmd::kSelectScanner));
  EXPECT_EQ(rig.session.selects, 0);
  rig.settings.SetScanMethod(0);
  EXPECT_TRUE(router.Execute(cmd::kSelectScanner));
  EXPECT_EQ(rig.session.selects, 1);
}

// ---------------------------------------------------------------- the settings asked of a source

struct CapCall {
  TW_UINT16 cap;
  TW_UINT32 value;
};
struct LayoutCall {
  double left, top, right, bottom;
};
// Shared between RecordingEntry, a free function called through a pointer, and the test. They are
// cleared at the start of each loop.
std::vector<CapCall> g_caps;
std::vector<LayoutCall> g_layouts;
bool g_refuseCaps = false;

// Whole plus Frac / 65536; for example, Whole 8 and Frac 32768 give 8.5.
double FromFix32(TW_FIX32 f) { return f.Whole + f.Frac / 65536.0; }

// A source manager that accepts every step and records the settings asked of the source.
TW_UINT16 RecordingEntry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // A set capability is recorded by reading its container as one value. The answer is a refusal
  // when g_refuseCaps is set.
  if (dat == DAT_CAPABILITY && msg == MSG_SET) {
    TW_CAPABILITY cap;
    std::memcpy(&cap, data, sizeof cap);
    TW_ONEVALUE one;
    std::memcpy(&one, cap.hContainer, sizeof one);
    g_caps.push_back({cap.Cap, one.Item});
    return g_refuseCaps ? TWRC_FAILURE : TWRC_SUCCESS;
  }
  // The frame is recorded in its decimal values, so the test can compare inches directly.
  if (dg == DG_IMAGE && dat == DAT_IMAGELAYOUT && msg == MSG_SET) {
    TW_IMAGELAYOUT layout;
    std::memcpy(&layout, data, sizeof layout);
    const TW_FRAME f = layout.Frame;
    g_layouts.push_back({FromFix32(f.Left), FromFix32(f.Top), FromFix32(f.Right), FromFix32(f.Bottom)});
    return g_refuseCaps ? TWRC_FAILURE : TWRC_SUCCESS;
  }
  // Any status request reports a bad value, and the caller gets this whenever a setting was
  // refused.
  if (dat == DAT_STATUS) {
    TW_STATUS status{TWCC_BADVALUE, 0};
    std::memcpy(data, &status, sizeof status);
  }
  // Every other call succeeds, which carries the session through its states to 5.
  return TWRC_SUCCESS;
}

// Pretends a source manager library exists, and gives RecordingEntry as its entry point; the
// opened module is only an address.
struct RecordingLoader final : scanning::IDsmLoader {
  int module = 0;
  bool Exists() override { return true; }
  void* Open() override { return &module; }
  DSMENTRYPROC Symbol(void*) override { return &RecordingEntry; }
  void Close(void*) override {}
};

TEST(ScanSessionSettings, AsksEverySourceForInches300DpiColourAndTheFrame) {
  // The same settings must be asked for in the same order whether the source accepts them or
  // refuses them all; either way the acquisition still starts.
  for (bool refuse : {false, true}) {
    g_caps.clear();
    g_layouts.clear();
    g_refuseCaps = refuse;
    RecordingLoader loader;
    scanning::TwainProcess process(loader);
    shell::ScanSession session(process);
    // A source that refuses them all is used with its own settings.
    EXPECT_TRUE(session.BeginAcquire());
    EXPECT_EQ(session.GetState(), 5);
    // The resolution is compared as the raw bits of its 300.0 fixed-point value, as it lies in the
    // container.
    TW_FIX32 res = scanning::ToFix32(300.0);
    TW_UINT32 resBits;
    std::memcpy(&resBits, &res, sizeof resBits);
    ASSERT_EQ(g_caps.size(), 3u);
    EXPECT_EQ(g_caps[0].cap, ICAP_UNITS);
    EXPECT_EQ(g_caps[0].value, static_cast<TW_UINT32>(TWUN_INCHES));
    EXPECT_EQ(g_caps[1].cap, ICAP_XRESOLUTION);
    EXPECT_EQ(g_caps[1].value, resBits);
    EXPECT_EQ(g_caps[2].cap, ICAP_PIXELTYPE);
    EXPECT_EQ(g_caps[2].value, static_cast<TW_UINT32>(TWPT_RGB));
    ASSERT_EQ(g_layouts.size(), 1u);
    EXPECT_DOUBLE_EQ(g_layouts[0].left, 0.0);
    EXPECT_DOUBLE_EQ(g_layouts[0].top, 0.0);
    // The frame runs from the top-left corner to 8.75 by 12 inches.
    EXPECT_DOUBLE_EQ(g_layouts[0].right, 8.75);
    EXPECT_DOUBLE_EQ(g_layouts[0].bottom, 12.0);
    // Brought back to state 1, so the next loop begins from a closed session.
    session.DropToState(1);
  }
  // Left off, so the global does not carry the refusal past this test.
  g_refuseCaps = false;
}

}  // namespace
