// The source manager in-process, over SANE's `test` backend and over a scripted device.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/raster_image.h"
#include "scanning/DibImage.h"
#include "scanning/dsm/Capabilities.h"
#include "scanning/dsm/SourceManager.h"
#include "scanning/sane/DefaultSource.h"
#include "unit/scanning/sane_env.h"

namespace {

using namespace std::chrono_literals;
using Conf = std::map<std::string, std::string>;

// Hooks that record what the manager asked and signal each wake.
struct Recorder {
  // m and cv guard wakes, so that WaitForWake can block until Wake raises it. The other fields are
  // written by the hooks without the lock.
  std::mutex m;
  std::condition_variable cv;
  int wakes = 0;
  // The percentages passed to Progress, in call order. The full acquisition expects 101 as the
  // last one.
  std::vector<int> progress;
  std::vector<std::string> messages;
  // The index Pick returns. The tests use -1 when the selection is cancelled.
  int pickAnswer = 0;
  // Both stay -1 until Pick runs, then hold the count and the current index the manager passed.
  int pickCount = -1, pickCurrent = -1;
  // When true, Dialog accepts and copies PixelType, RightMm and BottomMm from dialogSettings into
  // the manager's settings. When false, it leaves them untouched and returns 0.
  bool dialogAnswer = true;
  KV_SCANSETTINGS dialogSettings{};
  KV_SCANLIMITS dialogLimits{};
  // busyDepth goes up on Busy(on) and down on Busy(off), so balanced pairs leave it at 0.
  // busyCalls tells balanced calls apart from no calls at all.
  int busyDepth = 0, busyCalls = 0;

  // Notifies after the lock is released, so a waiter in WaitForWake can take the lock at once.
  static void Wake(void* c) {
    auto* r = static_cast<Recorder*>(c);
    {
      std::lock_guard<std::mutex> l(r->m);
      ++r->wakes;
    }
    r->cv.notify_all();
  }
  static void Busy(void* c, TW_BOOL on) {
    auto* r = static_cast<Recorder*>(c);
    r->busyDepth += on ? 1 : -1;
    ++r->busyCalls;
  }
  static int Pick(void* c, TW_MEMREF, const TW_IDENTITY*, int count, int current) {
    auto* r = static_cast<Recorder*>(c);
    r->pickCount = count;
    r->pickCurrent = current;
    return r->pickAnswer;
  }
  static TW_BOOL Dialog(void* c, TW_MEMREF, const TW_IDENTITY*, KV_SCANSETTINGS* s, const KV_SCANLIMITS* l) {
    auto* r = static_cast<Recorder*>(c);
    // The limits are recorded even when the dialog is cancelled, so a test can still check the bed
    // size and the pixel types offered.
    r->dialogLimits = *l;
    if (r->dialogAnswer) {
      s->PixelType = r->dialogSettings.PixelType;
      s->RightMm = r->dialogSettings.RightMm;
      s->BottomMm = r->dialogSettings.BottomMm;
    }
    return r->dialogAnswer ? 1 : 0;
  }
  static void Progress(void* c, TW_MEMREF, int percent) { static_cast<Recorder*>(c)->progress.push_back(percent); }
  static void Message(void* c, TW_MEMREF, const char* text) { static_cast<Recorder*>(c)->messages.push_back(text); }

  // Returns true once wakes exceeds seen, and false if the limit passes first.
  bool WaitForWake(int seen, std::chrono::milliseconds limit = 20s) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, limit, [&] { return wakes > seen; });
  }
  int Wakes() {
    std::lock_guard<std::mutex> l(m);
    return wakes;
  }
};

// Drives a manager the way an application does.
class Driver {
public:
  // hooks.Context and parent.Hooks point into this same object, so a Driver must stay where it was
  // built while the manager holds those pointers.
  explicit Driver(scanning::SourceManager& m) : mgr(m) {
    hooks.Size = sizeof hooks;
    hooks.Context = &rec;
    hooks.Wake = &Recorder::Wake;
    hooks.Busy = &Recorder::Busy;
    hooks.PickSource = &Recorder::Pick;
    hooks.SourceDialog = &Recorder::Dialog;
    hooks.Progress = &Recorder::Progress;
    hooks.Message = &Recorder::Message;
    parent.Size = sizeof parent;
    parent.Window = &window;
    parent.Hooks = &hooks;
    std::strcpy(app.ProductName, "tests");
  }
  // A null destination addresses the manager itself; Src addresses the opened source.
  TW_UINT16 Mgr(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return mgr.Entry(&app, nullptr, DG_CONTROL, dat, msg, data);
  }
  TW_UINT16 Src(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return mgr.Entry(&app, &source, dg, dat, msg, data);
  }
  // OPENDSM and CLOSEDSM take a pointer to the KV_PARENT pointer, hence the local handle.
  TW_UINT16 OpenDsm() {
    KV_PARENT* handle = &parent;
    return Mgr(DAT_PARENT, MSG_OPENDSM, &handle);
  }
  TW_UINT16 CloseDsm() {
    KV_PARENT* handle = &parent;
    return Mgr(DAT_PARENT, MSG_CLOSEDSM, &handle);
  }
  // Clearing source asks for the default device; the manager fills in its identity, which Src then
  // uses.
  TW_UINT16 OpenDefault() {
    source = TW_IDENTITY{};
    return Mgr(DAT_IDENTITY, MSG_OPENDS, &source);
  }
  // Returns the ConditionCode left by the last call, either to the source or to the manager. The
  // return code of the status call itself is ignored.
  TW_UINT16 Status(bool ofSource) {
    TW_STATUS s{};
    if (ofSource)
      Src(DG_CONTROL, DAT_STATUS, MSG_GET, &s);
    else
      Mgr(DAT_STATUS, MSG_GET, &s);
    return s.ConditionCode;
  }
  // With ShowUI set, the manager runs the SourceDialog hook; the dialog test shows this.
  TW_UINT16 Enable(bool showUi) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = showUi;
    ui.hParent = &parent;
    return Src(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
  }
  TW_UINT16 Disable() {
    TW_USERINTERFACE ui{};
    return Src(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  // One wake processed: what the source said.
  TW_UINT16 Process(TW_UINT16* rc = nullptr) {
    TW_KVMSG msg{KV_MSG_SOURCE_WAKE};
    TW_EVENT ev{};
    ev.pEvent = &msg;
    // Only the KV_MSG_SOURCE_WAKE payload is built here; the test of foreign events shows that any
    // other code is not claimed.
    const TW_UINT16 r = Src(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev);
    if (rc) *rc = r;
    return ev.TWMessage;
  }
  // Processes wakes until the source says something other than progress. Every queued
  // item comes with exactly one wake.
  TW_UINT16 WaitForMessage(std::chrono::milliseconds limit = 30s) {
    // processed counts the wakes already handled. Each turn waits, at most 1 s, for one more wake
    // than that, and the loop gives up at the overall limit with MSG_NULL.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (!rec.WaitForWake(processed, 1s)) continue;
      ++processed;
      const TW_UINT16 m = Process();
      if (m != MSG_NULL) return m;
    }
    return MSG_NULL;
  }
  int processed = 0;
  TW_UINT16 SetOne(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 item) {
    // The manager reads hContainer as a pointer to a TW_ONEVALUE, so the value is copied into a
    // malloc'd block and freed once MSG_SET returns.
    void* container = std::malloc(sizeof(TW_ONEVALUE));
    TW_ONEVALUE one;
    one.ItemType = type;
    one.Item = item;
    std::memcpy(container, &one, sizeof one);
    TW_CAPABILITY c;
    c.Cap = cap;
    c.ConType = TWON_ONEVALUE;
    c.hContainer = container;
    const TW_UINT16 rc = Src(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c);
    std::free(container);
    return rc;
  }
  // On success the container the manager returns is copied out and freed with std::free. On
  // failure nothing is read.
  TW_UINT16 GetOne(TW_UINT16 cap, TW_ONEVALUE& out, TW_UINT16 msg = MSG_GETCURRENT) {
    TW_CAPABILITY c{};
    c.Cap = cap;
    const TW_UINT16 rc = Src(DG_CONTROL, DAT_CAPABILITY, msg, &c);
    if (rc == TWRC_SUCCESS) {
      const TW_HANDLE h = c.hContainer;
      std::memcpy(&out, h, sizeof out);
      std::free(h);
    }
    return rc;
  }
  // The four edges are given in whatever ICAP_UNITS is current when the call is made.
  TW_UINT16 SetLayout(double l, double t, double r, double b) {
    TW_IMAGELAYOUT layout{};
    TW_FRAME f;
    f.Left = scanning::MakeFix32(l);
    f.Top = scanning::MakeFix32(t);
    f.Right = scanning::MakeFix32(r);
    f.Bottom = scanning::MakeFix32(b);
    layout.Frame = f;
    return Src(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
  }

  scanning::SourceManager& mgr;
  Recorder rec;
  KV_DSMHOOKS hooks{};
  KV_PARENT parent{};
  int window = 0;
  TW_IDENTITY app{};
  TW_IDENTITY source{};
};

// Turns a TW_ONEVALUE item's raw bits back into the Fix32 number they hold.
double Fix(TW_UINT32 bits) { return scanning::FromFix32(scanning::Fix32FromBits(bits)); }

// Counts columns where the picture's colour flips along one row.
std::vector<int> Edges(const CRasterImage& img, unsigned y) {
  std::vector<int> edges;
  // Each pixel is three bytes, and only the first byte of each pair of neighbours is compared
  // against 128. The column reported is the first one after a flip, so squares 118.1 px wide give
  // edges near 118, 236 and 354.
  const std::uint8_t* row = img.GetBits() + static_cast<std::size_t>(y) * img.GetRowBytes();
  for (unsigned x = 1; x < img.m_width; ++x)
    if ((row[3 * x] < 128) != (row[3 * x - 3] < 128)) edges.push_back(static_cast<int>(x));
  return edges;
}

class DsmSaneTest : public ::testing::Test {
protected:
  // Every test builds a SaneTestEnv before the Driver, so the manager sees the SANE test backend
  // set up as the test's configuration asks.
  scanning::SourceManager mgr{scanning::LibSane()};
};

TEST_F(DsmSaneTest, FullAcquisitionInColourAt300Dpi) {
  SaneTestEnv env;
  Driver d(mgr);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  // The first application to open the manager gets Id 1.
  EXPECT_EQ(d.app.Id, 1u);
  EXPECT_EQ(d.rec.busyDepth, 0);
  // OpenDsm calls Busy at least once, and the on and off calls balance.
  EXPECT_GT(d.rec.busyCalls, 0);

  TW_IDENTITY id{};
  ASSERT_EQ(d.Mgr(DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_SUCCESS);
  // The test backend lists two devices. The device name comes back in Version.Info, and the two
  // identities get different Ids.
  EXPECT_STREQ(id.Version.Info, "test:0");
  EXPECT_STREQ(id.Manufacturer, "Noname");
  const TW_UINT32 firstId = id.Id;
  ASSERT_EQ(d.Mgr(DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_SUCCESS);
  EXPECT_STREQ(id.Version.Info, "test:1");
  EXPECT_STREQ(id.ProductName, "frontend-tester 2");
  EXPECT_NE(id.Id, firstId);
  EXPECT_EQ(d.Mgr(DAT_IDENTITY, MSG_GETNEXT, &id), TWRC_ENDOFLIST);

  ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
  // With no stored choice, the default is the first device listed.
  EXPECT_EQ(d.source.Id, firstId);
  // What the application asks of every source.
  EXPECT_EQ(d.SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
  EXPECT_EQ(d.SetOne(ICAP_XRESOLUTION, TWTY_FIX32, scanning::Fix32Bits(scanning::MakeFix32(300))), TWRC_SUCCESS);
  EXPECT_EQ(d.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
  // 8.75 in is 222.25 mm, more than the 200 mm bed, so Right is clamped and CHECKSTATUS reports
  // the change.
  EXPECT_EQ(d.SetLayout(0, 0, 8.75, 12), TWRC_CHECKSTATUS);  // clamped to the 200 mm bed
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(d.Src(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  EXPECT_NEAR(scanning::FromFix32(layout.Frame.Right) * 25.4, 200, 0.01);

  ASSERT_EQ(d.Enable(false), TWRC_SUCCESS);
  ASSERT_EQ(d.WaitForMessage(), MSG_XFERREADY);
  TW_IMAGEINFO info{};
  ASSERT_EQ(d.Src(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  // 200 mm at 300 dpi is 200 / 25.4 * 300 = 2362.2, so 2362. The 12 in length is cut to the same
  // 2362, so the bed is 200 mm long as well.
  EXPECT_EQ(info.ImageWidth, 2362);
  EXPECT_EQ(info.ImageLength, 2362);
  EXPECT_EQ(info.BitsPerPixel, 24);
  EXPECT_EQ(info.PixelType, TWPT_RGB);
  EXPECT_NEAR(scanning::FromFix32(info.XResolution), 300, 0.01);

  TW_PENDINGXFERS pending{};
  ASSERT_EQ(d.Src(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(pending.Count, 1);
  TW_HANDLE handle = nullptr;
  // XFERDONE comes with a malloc'd DIB handle, which the test frees with std::free after
  // converting it.
  ASSERT_EQ(d.Src(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  ASSERT_NE(handle, nullptr);
  CRasterImage img;
  ASSERT_EQ(scanning::ImageFromDibHandle(handle, img), 0);
  std::free(handle);
  EXPECT_EQ(img.m_width, 2362u);
  EXPECT_EQ(img.m_height, 2362u);
  // Grid of 10 mm squares: at 300 dpi the colour flips every 118.1 pixels.
  const std::vector<int> edges = Edges(img, 50);
  ASSERT_GE(edges.size(), 3u);
  // 118.11 is 10 mm at 300 dpi (300 / 25.4 * 10). The first three edges are checked to within one
  // pixel.
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(edges[k], std::lround(118.11 * static_cast<double>(k + 1)), 1);

  ASSERT_EQ(d.Src(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  // ENDXFER brings the pending count to 0, and the next wake then yields the close request.
  EXPECT_EQ(pending.Count, 0);
  EXPECT_EQ(d.Process(), MSG_CLOSEDSREQ);  // nothing more to come: the source asks to be closed
  EXPECT_EQ(d.Disable(), TWRC_SUCCESS);
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
  EXPECT_EQ(d.rec.progress.back(), 101);
}

TEST_F(DsmSaneTest, GreyBlackAndWhiteAndThreePass) {
  struct Case {
    std::map<std::string, std::string> conf;
    // Each case's conf is passed to SaneTestEnv. Three-pass capture in BGR order and 16-bit depth
    // both still arrive as 24-bit RGB, and the hand scanner has a fixed width.
    TW_UINT16 pixelType;
    int bits;
  } cases[] = {
      {{}, TWPT_GRAY, 8},
      {{}, TWPT_BW, 1},
      {{{"three-pass", "true"}, {"three-pass-order", "\"BGR\""}}, TWPT_RGB, 24},
      {{{"depth", "16"}}, TWPT_RGB, 24},
      {{{"hand-scanner", "true"}}, TWPT_GRAY, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelType);
    SaneTestEnv env(c.conf);
    Driver d(mgr);
    ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
    ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
    EXPECT_EQ(d.SetOne(ICAP_XRESOLUTION, TWTY_FIX32, scanning::Fix32Bits(scanning::MakeFix32(100))), TWRC_SUCCESS);
    EXPECT_EQ(d.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, c.pixelType), TWRC_SUCCESS);
    // No units are set here, so the frame is in inches: 2 x 1 in, which is 50.8 x 25.4 mm before
    // the backend's 1 mm steps.
    EXPECT_EQ(d.SetLayout(0, 0, 2, 1), TWRC_SUCCESS);
    ASSERT_EQ(d.Enable(false), TWRC_SUCCESS);
    ASSERT_EQ(d.WaitForMessage(), MSG_XFERREADY);
    TW_IMAGEINFO info{};
    ASSERT_EQ(d.Src(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(info.BitsPerPixel, c.bits);
    EXPECT_EQ(info.PixelType, c.pixelType);
    // The backend's area moves in whole millimetres: 51 x 25 mm at 100 dpi.
    if (!c.conf.count("hand-scanner")) {
      // 51 mm at 100 dpi is 200.8 px, so 201; 25 mm is 98.4 px, so 98.
      EXPECT_NEAR(info.ImageWidth, 201, 1);
      EXPECT_NEAR(info.ImageLength, 98, 1);
    } else {
      // 110 mm at 100 dpi is 433.07 px.
      EXPECT_NEAR(info.ImageWidth, 433, 1);  // a hand scanner's fixed 11 cm
    }
    TW_HANDLE handle = nullptr;
    ASSERT_EQ(d.Src(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    CRasterImage img;
    EXPECT_EQ(scanning::ImageFromDibHandle(handle, img), 0);
    std::free(handle);
    EXPECT_EQ(static_cast<int>(img.m_width), info.ImageWidth);
    // The grid's first square edge sits at 10 mm = 39.4 pixels at 100 dpi.
    const std::vector<int> edges = Edges(img, 5);
    ASSERT_FALSE(edges.empty());
    // 10 mm at 100 dpi is 39.37 px.
    EXPECT_NEAR(edges[0], 39, 1);
    TW_PENDINGXFERS pending{};
    EXPECT_EQ(d.Src(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(d.Disable(), TWRC_SUCCESS);
    EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
    EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
  }
}

TEST_F(DsmSaneTest, JammedDeviceIsReportedAndTheSourceAsksToClose) {
  // Makes the backend's reads fail with the jammed status. The message below carries that status's
  // text from the backend.
  SaneTestEnv env(Conf{{"read-status-code", "\"SANE_STATUS_JAMMED\""}});
  Driver d(mgr);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
  ASSERT_EQ(d.Enable(false), TWRC_SUCCESS);
  EXPECT_EQ(d.WaitForMessage(), MSG_CLOSEDSREQ);
  ASSERT_EQ(d.rec.messages.size(), 1u);
  EXPECT_EQ(d.rec.messages[0], "The scanner reported a problem: Document feeder jammed.");
  EXPECT_EQ(d.Disable(), TWRC_SUCCESS);
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
}

TEST_F(DsmSaneTest, NoDeviceGivesNoDefaultAndNoOpen) {
  // The second argument leaves the backend with no devices.
  SaneTestEnv env({}, false);
  Driver d(mgr);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  TW_IDENTITY id{};
  EXPECT_EQ(d.Mgr(DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_ENDOFLIST);
  // GETDEFAULT and OpenDefault both fail and leave TWCC_NODS on the manager.
  EXPECT_EQ(d.Mgr(DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_FAILURE);
  EXPECT_EQ(d.Status(false), TWCC_NODS);
  EXPECT_EQ(d.OpenDefault(), TWRC_FAILURE);
  EXPECT_EQ(d.Status(false), TWCC_NODS);
  d.rec.pickAnswer = -1;
  // Even with no devices, USERSELECT shows the picker with a count of 0, and an answer of -1 is
  // returned as TWRC_CANCEL.
  EXPECT_EQ(d.Mgr(DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_CANCEL);
  EXPECT_EQ(d.rec.pickCount, 0);
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
}

TEST_F(DsmSaneTest, UserSelectStoresTheDefaultForTheNextOpen) {
  SaneTestEnv env;
  Driver d(mgr);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  TW_IDENTITY id{};
  d.rec.pickAnswer = 1;
  // Answer 1 picks the second device while the current default is index 0. The choice is stored
  // where ReadDefaultSource finds it, and later opens use it.
  ASSERT_EQ(d.Mgr(DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_SUCCESS);
  EXPECT_EQ(d.rec.pickCount, 2);
  EXPECT_EQ(d.rec.pickCurrent, 0);
  EXPECT_STREQ(id.Version.Info, "test:1");
  EXPECT_EQ(scanning::ReadDefaultSource(), "test:1");
  ASSERT_EQ(d.Mgr(DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
  EXPECT_STREQ(id.Version.Info, "test:1");
  ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
  EXPECT_STREQ(d.source.Version.Info, "test:1");
  // Cancel keeps the stored choice.
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
  d.rec.pickAnswer = -1;
  EXPECT_EQ(d.Mgr(DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_CANCEL);
  // The stored choice now shows as the current index 1, and cancelling does not change it.
  EXPECT_EQ(d.rec.pickCurrent, 1);
  EXPECT_EQ(scanning::ReadDefaultSource(), "test:1");
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
  struct stat st {};
  ASSERT_EQ(::stat(scanning::DefaultSourcePath().c_str(), &st), 0);
  // The stored default file is readable and writable by its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DsmSaneTest, EveryTripletOutsideItsStatesIsRefusedAndChangesNothing) {
  SaneTestEnv env;
  Driver d(mgr);
  // Before the manager opens, nothing but OPENDSM.
  TW_IDENTITY id{};
  // Before OPENDSM, the manager refuses everything else.
  EXPECT_EQ(d.Mgr(DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  // A second OPENDSM is refused and leaves TWCC_SEQERROR.
  EXPECT_EQ(d.OpenDsm(), TWRC_FAILURE);
  EXPECT_EQ(d.Status(false), TWCC_SEQERROR);
  // A stranger is turned away.
  TW_IDENTITY stranger{};
  stranger.Id = 7;
  // An application the manager has not seen (Id 7) and a null origin are both refused.
  EXPECT_EQ(mgr.Entry(&stranger, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
  EXPECT_EQ(mgr.Entry(nullptr, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id), TWRC_FAILURE);
  ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
  TW_IDENTITY second{};
  // Only one source may be open at a time; a second OPENDS gets TWCC_MAXCONNECTIONS.
  EXPECT_EQ(d.Mgr(DAT_IDENTITY, MSG_OPENDS, &second), TWRC_FAILURE);
  EXPECT_EQ(d.Status(false), TWCC_MAXCONNECTIONS);
  // CLOSEDSM is refused while a source is still open.
  EXPECT_EQ(d.CloseDsm(), TWRC_FAILURE);
  EXPECT_EQ(d.Status(false), TWCC_SEQERROR);
  TW_IDENTITY wrong = d.source;
  wrong.Id = 99;
  TW_STATUS status{};
  // A destination whose Id does not match the open source is refused with TWCC_BADDEST.
  EXPECT_EQ(mgr.Entry(&d.app, &wrong, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
  EXPECT_EQ(d.Status(false), TWCC_BADDEST);

  struct Triplet {
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
    std::vector<int> states;  // where it is allowed
  };
  // The states are the TWAIN ones: 4 is open, 5 enabled, 6 a transfer ready and 7 transferring.
  const std::vector<Triplet> table = {
      {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, {4}},
      {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, {5}},
      {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, {5, 6, 7}},
      {DG_CONTROL, DAT_CAPABILITY, MSG_SET, {4}},
      {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, {4}},
      {DG_CONTROL, DAT_CAPABILITY, MSG_GET, {4, 5, 6, 7}},
      {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, {4}},
      {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, {4, 5, 6}},
      {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, {6, 7}},
      {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, {6}},
      {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, {6, 7}},
      {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, {6}},
      {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, {4, 5, 6, 7}},
      {DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, {4}},
  };
  // Walks the source to each state and offers every triplet not allowed there.
  auto offerRefused = [&](int state) {
    for (const Triplet& t : table) {
      if (std::find(t.states.begin(), t.states.end(), state) != t.states.end()) continue;
      SCOPED_TRACE(testing::Message() << "state " << state << " dat " << t.dat << " msg " << t.msg);
      std::uint8_t buffer[64] = {};
      EXPECT_EQ(d.Src(t.dg, t.dat, t.msg, buffer), TWRC_FAILURE);
      // Every refusal leaves TWCC_SEQERROR on the source.
      EXPECT_EQ(d.Status(true), TWCC_SEQERROR);
    }
  };
  offerRefused(4);
  // At 50 dpi and 1 x 1 in the scan is small, so state 6 is reached quickly. The return codes of
  // these two calls are not checked.
  d.SetOne(ICAP_XRESOLUTION, TWTY_FIX32, scanning::Fix32Bits(scanning::MakeFix32(50)));
  d.SetLayout(0, 0, 1, 1);
  ASSERT_EQ(d.Enable(false), TWRC_SUCCESS);
  offerRefused(5);
  ASSERT_EQ(d.WaitForMessage(), MSG_XFERREADY);
  offerRefused(6);
  TW_HANDLE handle = nullptr;
  // After the native transfer the source is in state 7 until ENDXFER.
  ASSERT_EQ(d.Src(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
  std::free(handle);
  offerRefused(7);
  TW_PENDINGXFERS pending{};
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
  // Unknown triplets are a protocol error, not a sequence error.
  EXPECT_EQ(d.Src(DG_IMAGE, 0x0777, MSG_GET, &pending), TWRC_FAILURE);
  // An unknown DAT code is refused with TWCC_BADPROTOCOL instead of a sequence error.
  EXPECT_EQ(d.Status(true), TWCC_BADPROTOCOL);
  EXPECT_EQ(d.Disable(), TWRC_SUCCESS);
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
}

TEST_F(DsmSaneTest, CapabilitiesSnapRefuseAndConvertUnits) {
  SaneTestEnv env;
  Driver d(mgr);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
  struct Case {
    TW_UINT16 cap, type;
    TW_UINT32 item;
    TW_UINT16 rc, cc;
  } cases[] = {
      {ICAP_XRESOLUTION, TWTY_FIX32, scanning::Fix32Bits(scanning::MakeFix32(150.5)), TWRC_CHECKSTATUS,
       0},  // whole dpi only
      {ICAP_XRESOLUTION, TWTY_FIX32, scanning::Fix32Bits(scanning::MakeFix32(5000)), TWRC_CHECKSTATUS,
       0},  // beyond 1200
      {ICAP_XRESOLUTION, TWTY_FIX32, scanning::Fix32Bits(scanning::MakeFix32(-3)), TWRC_FAILURE, TWCC_BADVALUE},
      {ICAP_UNITS, TWTY_UINT16, 7, TWRC_FAILURE, TWCC_BADVALUE},
      {ICAP_PIXELTYPE, TWTY_UINT16, 9, TWRC_FAILURE, TWCC_BADVALUE},
      {ICAP_XFERMECH, TWTY_UINT16, 1, TWRC_FAILURE, TWCC_BADVALUE},
      {CAP_XFERCOUNT, TWTY_INT16, 5, TWRC_CHECKSTATUS, 0},
      {CAP_XFERCOUNT, TWTY_INT16, 0xFFFF, TWRC_SUCCESS, 0},
      {ICAP_PHYSICALWIDTH, TWTY_FIX32, 0, TWRC_FAILURE, TWCC_BADVALUE},
      {0x8123, TWTY_UINT16, 0, TWRC_FAILURE, TWCC_BADCAP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    // CHECKSTATUS means the value was adjusted: 150.5 is made a whole number and 5000 is cut to
    // 1200. 0xFFFF is -1 as a TW_INT16, which is accepted as it stands, while 5 is adjusted.
    EXPECT_EQ(d.SetOne(c.cap, c.type, c.item), c.rc);
    if (c.rc == TWRC_FAILURE) {
      EXPECT_EQ(d.Status(true), c.cc);
    }
  }
  TW_ONEVALUE one{};
  ASSERT_EQ(d.GetOne(ICAP_XRESOLUTION, one), TWRC_SUCCESS);
  // After the cases, the stored resolution is 1200: the value 5000 was cut to that, and the -3
  // that followed was refused without changing it.
  EXPECT_EQ(Fix(one.Item), 1200);
  // Resolution and layout are read in the units current when they are set or asked.
  ASSERT_EQ(d.SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS), TWRC_SUCCESS);
  // In centimetres, 100 dots per cm is 254 dpi.
  ASSERT_EQ(d.SetOne(ICAP_XRESOLUTION, TWTY_FIX32, scanning::Fix32Bits(scanning::MakeFix32(100))),
            TWRC_SUCCESS);  // 254 dpi
  ASSERT_EQ(d.GetOne(ICAP_PHYSICALWIDTH, one), TWRC_SUCCESS);
  // The bed's 200 mm reads as 20 cm while the units are centimetres.
  EXPECT_NEAR(Fix(one.Item), 20.0, 0.001);
  ASSERT_EQ(d.SetOne(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES), TWRC_SUCCESS);
  ASSERT_EQ(d.GetOne(ICAP_XRESOLUTION, one), TWRC_SUCCESS);
  // The same stored resolution, 254, now reads in inches.
  EXPECT_NEAR(Fix(one.Item), 254, 0.001);
  ASSERT_EQ(d.GetOne(ICAP_XRESOLUTION, one, MSG_GETDEFAULT), TWRC_SUCCESS);
  // GETDEFAULT gives the default of 300 dpi, whatever value is current.
  EXPECT_NEAR(Fix(one.Item), 300, 0.001);
  // Layout: inverted or negative frames are refused; the stored frame is unchanged.
  EXPECT_EQ(d.SetLayout(1, 1, 2, 2), TWRC_SUCCESS);
  EXPECT_EQ(d.SetLayout(2, 0, 1, 1), TWRC_FAILURE);
  EXPECT_EQ(d.Status(true), TWCC_BADVALUE);
  EXPECT_EQ(d.SetLayout(-1, 0, 1, 1), TWRC_FAILURE);
  // 9 to 10 in is 228.6 to 254 mm, wholly past the 200 mm bed.
  EXPECT_EQ(d.SetLayout(9, 0, 10, 1), TWRC_FAILURE);  // entirely off the 200 mm bed
  TW_IMAGELAYOUT layout{};
  ASSERT_EQ(d.Src(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
  // The frame set by the one accepted SetLayout (1, 1, 2, 2) is still in place after the three
  // refusals.
  EXPECT_NEAR(scanning::FromFix32(layout.Frame.Left), 1, 0.001);
  EXPECT_NEAR(scanning::FromFix32(layout.Frame.Bottom), 2, 0.001);
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
}

TEST_F(DsmSaneTest, SourceDialogCancelAndScan) {
  SaneTestEnv env;
  Driver d(mgr);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
  d.rec.dialogAnswer = false;
  ASSERT_EQ(d.Enable(true), TWRC_SUCCESS);
  // The dialog receives the bed width and the pixel types offered even when it is then cancelled.
  EXPECT_NEAR(d.rec.dialogLimits.BedWidthMm, 200, 0.01);
  EXPECT_TRUE(d.rec.dialogLimits.OffersRgb);
  // A cancelled dialog leaves a close request queued, with no scan.
  EXPECT_EQ(d.Process(), MSG_CLOSEDSREQ);
  EXPECT_EQ(d.Disable(), TWRC_SUCCESS);
  // Scan from the dialog with its own choices: grey, 25.4 x 12.7 mm.
  d.rec.dialogAnswer = true;
  d.rec.dialogSettings.PixelType = TWPT_GRAY;
  d.rec.dialogSettings.RightMm = 25.4;
  d.rec.dialogSettings.BottomMm = 12.7;
  ASSERT_EQ(d.Enable(true), TWRC_SUCCESS);
  ASSERT_EQ(d.WaitForMessage(), MSG_XFERREADY);
  TW_IMAGEINFO info{};
  ASSERT_EQ(d.Src(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
  EXPECT_EQ(info.PixelType, TWPT_GRAY);
  // At the default 300 dpi, 25.4 mm would be 300 px. The device's whole-millimetre steps move this
  // by up to about 12 px, and the same applies to the length.
  EXPECT_NEAR(info.ImageWidth, 300, 12);  // 25 mm after the device's 1 mm steps
  EXPECT_NEAR(info.ImageLength, 150, 12);
  TW_PENDINGXFERS pending{};
  // RESET drops the image that was never taken.
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
  EXPECT_EQ(d.Disable(), TWRC_SUCCESS);
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
}

TEST_F(DsmSaneTest, DisableDuringASlowScanStopsItAndDeliversNothing) {
  // Each read is delayed and returns only a small amount, so the frame takes many slow reads and
  // is still being read when Disable is called.
  SaneTestEnv env(Conf{
      {"read-delay", "true"}, {"read-delay-duration", "200000"}, {"read-limit", "true"}, {"read-limit-size", "64"}});
  Driver d(mgr);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
  ASSERT_EQ(d.Enable(false), TWRC_SUCCESS);
  // The first progress comes after the first read: the frame is being read.
  ASSERT_TRUE(d.rec.WaitForWake(0));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(d.Disable(), TWRC_SUCCESS);
  // The reader stopped at its next read (200 ms each), before the device was cancelled
  // under it, which waits two seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  // The first wake, for progress, is still unprocessed. DISABLEDS has already emptied the queue,
  // so processing it yields nothing.
  EXPECT_EQ(d.Process(), MSG_NULL);  // a stale wake: nothing queued
  EXPECT_TRUE(d.rec.messages.empty());
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
}

TEST_F(DsmSaneTest, ForeignEventsAreNotClaimed) {
  SaneTestEnv env;
  Driver d(mgr);
  ASSERT_EQ(d.OpenDsm(), TWRC_SUCCESS);
  ASSERT_EQ(d.OpenDefault(), TWRC_SUCCESS);
  d.rec.dialogAnswer = false;
  ASSERT_EQ(d.Enable(true), TWRC_SUCCESS);
  // 42 is not the source wake code, so the source answers TWRC_NOTDSEVENT and leaves its queue as
  // it was.
  TW_KVMSG other{42};
  TW_EVENT ev{};
  ev.pEvent = &other;
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev), TWRC_NOTDSEVENT);
  EXPECT_EQ(ev.TWMessage, MSG_NULL);
  EXPECT_EQ(d.Process(), MSG_CLOSEDSREQ);  // the queued request is still there
  EXPECT_EQ(d.Disable(), TWRC_SUCCESS);
  EXPECT_EQ(d.Src(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &d.source), TWRC_SUCCESS);
  EXPECT_EQ(d.CloseDsm(), TWRC_SUCCESS);
}

}  // namespace
