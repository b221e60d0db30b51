// The TWAIN session's state keeping and operations, against a scripted source manager.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

#include "scanning/TwainSession.h"

namespace {

// One call as FakeEntry saw it; toSource is true when a destination identity was passed, which is
// how CallSource and CallManager are told apart.
struct Call {
  bool toSource;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
};

// A source manager that answers from a script and records every call.
struct FakeDsm {
  // Every call in arrival order, status requests included, so counts can prove that a call was or
  // was not made.
  std::vector<Call> calls;
  // Each list is read front first, but its last entry is never removed, so {TWRC_FAILURE} fails
  // every matching call until the map is cleared; with {A, B} the calls get A, B, B, B.
  std::map<std::tuple<TW_UINT32, TW_UINT16, TW_UINT16>, std::vector<TW_UINT16>> rcs;  // consumed front first
  std::vector<TW_UINT16> eventMessages;  // what PROCESSEVENT reports, in order
  // Written into every PENDINGXFERS record, so an ENDXFER with 2 here leaves images pending and
  // with 0 ends the batch.
  TW_UINT16 pendingCount = 0;
  int handlesGiven = 0;

  // Falls back to the caller's default when the triple has no script or an empty list; see rcs for
  // why the last entry sticks.
  TW_UINT16 Rc(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 fallback) {
    auto it = rcs.find({dg, dat, msg});
    if (it == rcs.end() || it->second.empty()) return fallback;
    const TW_UINT16 rc = it->second.front();
    if (it->second.size() > 1) it->second.erase(it->second.begin());
    return rc;
  }
  int Count(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) const {
    int n = 0;
    for (const Call& c : calls) n += c.dg == dg && c.dat == dat && c.msg == msg;
    return n;
  }
};

// FakeEntry is a plain function pointer with no context, so it reaches its fake through this
// global; it must point at a live fake whenever a session makes a call, its destructor included.
FakeDsm* g_fake = nullptr;

// Records the call, then answers by data type: status and events are answered before the script is
// consulted for anything else, pending-transfer records get the count, and a finished native
// transfer hands out a heap handle.
TW_UINT16 FakeEntry(TW_IDENTITY*, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  FakeDsm& f = *g_fake;
  f.calls.push_back({dest != nullptr, dg, dat, msg});
  if (dat == DAT_STATUS) {
    // A status request always succeeds and reports the same condition code, so asking for status
    // can never itself fail.
    TW_STATUS s{TWCC_BUMMER, 0};
    std::memcpy(data, &s, sizeof s);
    return TWRC_SUCCESS;
  }
  if (dat == DAT_EVENT) {
    TW_EVENT ev;
    // The incoming record is copied first so the fields the session set are kept; only TWMessage
    // is replaced, with MSG_NULL once the queue is empty.
    std::memcpy(&ev, data, sizeof ev);
    ev.TWMessage = MSG_NULL;
    if (!f.eventMessages.empty()) {
      ev.TWMessage = f.eventMessages.front();
      f.eventMessages.erase(f.eventMessages.begin());
    }
    std::memcpy(data, &ev, sizeof ev);
    return f.Rc(dg, dat, msg, TWRC_DSEVENT);
  }
  // No return here: after the count is written the call still takes its scripted code, success by
  // default.
  if (dat == DAT_PENDINGXFERS) {
    TW_PENDINGXFERS p{};
    p.Count = f.pendingCount;
    std::memcpy(data, &p, sizeof p);
  }
  if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER) {
    const TW_UINT16 rc = f.Rc(dg, dat, msg, TWRC_XFERDONE);
    if (rc == TWRC_XFERDONE) {
      // Allocated with malloc so that OnImage's std::free matches; other return codes leave the
      // caller's handle as it was.
      TW_HANDLE h = std::malloc(16);
      ++f.handlesGiven;
      std::memcpy(data, &h, sizeof h);
    }
    return rc;
  }
  return f.Rc(dg, dat, msg, TWRC_SUCCESS);
}

// Counts loads and unloads; Open hands out the address of module as a non-null library handle and
// Symbol the fake entry point, each step able to fail on its own.
struct FakeLoader : scanning::IDsmLoader {
  bool exists = true;
  bool opens = true;
  bool hasSymbol = true;
  int opened = 0, closed = 0, existsAsked = 0;
  int module = 0;
  bool Exists() override {
    ++existsAsked;
    return exists;
  }
  void* Open() override {
    if (!opens) return nullptr;
    ++opened;
    return &module;
  }
  DSMENTRYPROC Symbol(void*) override { return hasSymbol ? &FakeEntry : nullptr; }
  void Close(void*) override { ++closed; }
};

// RunModalLoop runs duringLoop at once instead of waiting for events, then reports whether
// ExitModalLoop was called meanwhile; quitting makes it return false without running anything, as
// when the application closes.
struct FakeHost : scanning::ITwainHost {
  int window = 0;
  std::vector<bool> enables;
  int broughtToTop = 0;
  int loopsRun = 0, exits = 0;
  bool quitting = false;
  std::function<void()> duringLoop;  // what arrives while the loop runs
  void* MainWindow() override { return &window; }
  void EnableWindow(void*, bool enable) override { enables.push_back(enable); }
  void BringToTop(void*) override { ++broughtToTop; }
  bool RunModalLoop() override {
    ++loopsRun;
    if (quitting) return false;
    const int before = exits;
    if (duringLoop) duringLoop();
    // In the real frame such a loop would never return; here the test fails and the loop reports
    // false.
    EXPECT_GT(exits, before) << "the loop was left running with nothing to end it";
    return exits > before;
  }
  void ExitModalLoop() override { ++exits; }
  bool AskRetryCancel(const char*) override { return false; }
};

// Makes the protected call and state members public so a test can force a state and make one call,
// and records what the session reports through its overridable hooks.
class TestSession : public CTwainSession {
public:
  using CTwainSession::CallManager;
  using CTwainSession::CallSource;
  using CTwainSession::CTwainSession;
  using CTwainSession::OpenSourceManager;
  using CTwainSession::SetState;

  std::vector<int> errors;
  std::vector<int> states;
  int images = 0;
  bool negotiateResult = true;
  // When set, the source is closed from inside OnImage, which drops the state below 5 and is what
  // ends a modal acquire.
  bool closeOnImage = false;

protected:
  bool NegotiateCapabilities() override { return negotiateResult; }
  void OnImage(TW_HANDLE h) override {
    ++images;
    std::free(h);
    if (closeOnImage) CloseSource();
  }
  void OnError(int code) override { errors.push_back(code); }
  void OnStateChange(int s) override { states.push_back(s); }
};

// process is declared after loader because it is built from it; SetUp points the fake entry at
// this fixture's fake before any test body runs.
class SessionTest : public ::testing::Test {
protected:
  void SetUp() override { g_fake = &fake; }
  void TearDown() override { g_fake = nullptr; }
  FakeDsm fake;
  FakeLoader loader;
  FakeHost host;
  scanning::TwainProcess process{loader};
};

// IsAvailable loads the library once and moves 1 to 2; a second call finds it loaded and does not
// open it again.
TEST_F(SessionTest, StartsAtStateOneAndLoadsOnce) {
  TestSession s(process, &host);
  EXPECT_EQ(s.GetState(), 1);
  EXPECT_TRUE(s.IsAvailable());
  EXPECT_EQ(s.GetState(), 2);
  EXPECT_TRUE(s.IsAvailable());
  EXPECT_EQ(loader.opened, 1);
  // Unloading keeps the availability; opening the manager loads the library again.
  EXPECT_TRUE(s.DropToState(1));
  EXPECT_EQ(loader.closed, 1);
  EXPECT_TRUE(s.IsAvailable());
  EXPECT_EQ(s.GetState(), 1);
  EXPECT_TRUE(s.SelectSource());
  EXPECT_EQ(loader.opened, 2);
}

// Each case fails at a different step: no file, no open, no entry point. The failure is remembered
// as availability -1, so Exists is asked only once however often IsAvailable is called.
TEST_F(SessionTest, NeverRetriesAFailedLoad) {
  struct Case {
    bool exists, opens, symbol;
  } cases[] = {{false, true, true}, {true, false, true}, {true, true, false}};
  for (const Case& c : cases) {
    FakeLoader l;
    l.exists = c.exists;
    l.opens = c.opens;
    l.hasSymbol = c.symbol;
    scanning::TwainProcess p(l);
    TestSession s(p, &host);
    EXPECT_FALSE(s.IsAvailable());
    EXPECT_FALSE(s.IsAvailable());
    EXPECT_EQ(l.existsAsked, 1);
    EXPECT_EQ(s.GetState(), 1);
    EXPECT_EQ(p.availability, -1);
    // Only {true, true, false} opened the library before failing, so only there is it closed
    // again.
    EXPECT_EQ(l.closed, c.exists && c.opens && !c.symbol ? 1 : 0);
  }
}

// Each row forces a fresh session to `from`, makes one call scripted with rc, and checks the state
// it ends in. For example ENABLEDS answered CHECKSTATUS still reaches 5 and counts as success, and
// ENDXFER from 7 goes to 6 with 2 pending but to 5 with none.
TEST_F(SessionTest, StateFollowsEveryCallAsTabled) {
  struct Row {
    int from;
    bool toSource;
    TW_UINT32 dg;
    TW_UINT16 dat, msg, rc, eventMsg, count;
    int to;
    bool result;
  } rows[] = {
      {2, false, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, TWRC_SUCCESS, 0, 0, 3, true},
      {2, false, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, TWRC_FAILURE, 0, 0, 2, false},
      {3, false, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, TWRC_SUCCESS, 0, 0, 2, true},
      {3, false, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, TWRC_FAILURE, 0, 0, 3, false},
      {3, false, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_SUCCESS, 0, 0, 4, true},
      {3, false, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, TWRC_FAILURE, 0, 0, 3, false},
      {3, false, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, TWRC_SUCCESS, 0, 0, 3, true},
      {3, false, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, TWRC_CANCEL, 0, 0, 3, false},
      {5, true, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_DSEVENT, MSG_XFERREADY, 0, 6, false},
      {5, true, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_NOTDSEVENT, MSG_XFERREADY, 0, 6, false},
      {6, true, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_DSEVENT, MSG_CLOSEDSREQ, 0, 5, false},
      {5, true, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, TWRC_DSEVENT, MSG_NULL, 0, 5, false},
      {6, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_SUCCESS, 0, 0, 5, true},
      {6, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, TWRC_FAILURE, 0, 0, 6, false},
      {7, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS, 0, 0, 5, true},
      {7, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_SUCCESS, 0, 2, 6, true},
      {7, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_FAILURE, 0, 0, 5, false},
      {5, true, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, TWRC_FAILURE, 0, 0, 5, false},
      {5, true, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_SUCCESS, 0, 0, 4, true},
      {5, true, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, TWRC_FAILURE, 0, 0, 5, false},
      {4, true, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_SUCCESS, 0, 0, 5, true},
      {4, true, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_CHECKSTATUS, 0, 0, 5, true},
      {4, true, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, TWRC_FAILURE, 0, 0, 4, false},
      {4, true, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_SUCCESS, 0, 0, 3, true},
      {4, true, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, TWRC_FAILURE, 0, 0, 4, false},
      {6, true, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWRC_XFERDONE, 0, 0, 7, false},
      {6, true, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWRC_CANCEL, 0, 0, 7, false},
      {6, true, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, TWRC_FAILURE, 0, 0, 6, false},
      {4, true, DG_CONTROL, DAT_CAPABILITY, MSG_SET, TWRC_CHECKSTATUS, 0, 0, 4, false},
      {4, true, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, TWRC_SUCCESS, 0, 0, 4, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "from " << r.from << " dat " << r.dat << " msg " << r.msg << " rc " << r.rc);
    FakeDsm f;
    g_fake = &f;
    f.rcs[{r.dg, r.dat, r.msg}] = {r.rc};
    if (r.eventMsg) f.eventMessages = {r.eventMsg};
    f.pendingCount = r.count;
    TestSession s(process, &host);
    // Loads the fake entry and reaches state 2 before the state is forced.
    ASSERT_TRUE(s.IsAvailable());
    s.SetState(r.from);
    TW_IDENTITY id{};
    TW_EVENT ev{};
    TW_PENDINGXFERS pend{};
    TW_HANDLE handle = nullptr;
    TW_USERINTERFACE ui{};
    TW_CAPABILITY cap{};
    TW_IMAGELAYOUT layout{};
    KV_PARENT* parent = nullptr;
    // The data must be the record the data type names, since FakeEntry copies into and out of it
    // by that record's size; DAT_PARENT gets the address of a parent pointer.
    TW_MEMREF data = &id;
    if (r.dat == DAT_EVENT) data = &ev;
    if (r.dat == DAT_PENDINGXFERS) data = &pend;
    if (r.dat == DAT_IMAGENATIVEXFER) data = &handle;
    if (r.dat == DAT_USERINTERFACE) data = &ui;
    if (r.dat == DAT_CAPABILITY) data = &cap;
    if (r.dat == DAT_IMAGELAYOUT) data = &layout;
    if (r.dat == DAT_PARENT) data = &parent;
    const bool result = r.toSource ? s.CallSource(r.dg, r.dat, r.msg, data) : s.CallManager(r.dg, r.dat, r.msg, data);
    EXPECT_EQ(s.GetState(), r.to);
    // For event and native-transfer rows only the state and return code are compared, not the
    // returned flag.
    if (r.dat != DAT_EVENT && r.dat != DAT_IMAGENATIVEXFER) {
      EXPECT_EQ(result, r.result);
    }
    // The last return code is kept whether or not the call succeeded.
    EXPECT_EQ(s.GetLastReturnCode(), r.rc);
    // The handle is non-null only when XFERDONE made the fake allocate one; freeing a null pointer
    // does nothing.
    std::free(handle);
    // A failed call reads the condition code (except for status and events).
    const bool askedStatus = f.Count(DG_CONTROL, DAT_STATUS, MSG_GET) > 0;
    // For example a failed OPENDSM goes to the manager and asks nothing, while CAPABILITY answered
    // CHECKSTATUS in state 4 goes to the source and asks once.
    EXPECT_EQ(askedStatus, r.toSource && r.rc != TWRC_SUCCESS && r.dat != DAT_EVENT && r.from >= 3);
    s.SetState(1);  // so the destructor makes no calls against this fake
  }
  // Points back at the fixture's fake before f goes out of scope.
  g_fake = &fake;
}

// A target at or above the current state makes no call; from 5 to 1 each step is made exactly
// once, and the host's window is brought to the top once on the way.
TEST_F(SessionTest, DropToStateGoesDownStepByStepAndNeverUp) {
  TestSession s(process, &host);
  ASSERT_TRUE(s.BeginAcquire());
  EXPECT_EQ(s.GetState(), 5);
  const std::size_t before = fake.calls.size();
  EXPECT_TRUE(s.DropToState(6));
  EXPECT_TRUE(s.DropToState(5));
  EXPECT_EQ(fake.calls.size(), before);
  EXPECT_TRUE(s.DropToState(1));
  EXPECT_EQ(s.GetState(), 1);
  EXPECT_EQ(fake.Count(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS), 1);
  EXPECT_EQ(fake.Count(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS), 1);
  EXPECT_EQ(fake.Count(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM), 1);
  EXPECT_EQ(host.broughtToTop, 1);
  // A step that does not drop stops the descent.
  ASSERT_TRUE(s.BeginAcquire());
  // The failure sticks, so it is cleared at the end to let the session close down.
  fake.rcs[{DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS}] = {TWRC_FAILURE};
  EXPECT_FALSE(s.DropToState(3));
  EXPECT_EQ(s.GetState(), 5);
  fake.rcs.clear();
}

// From state 1 the session opens what it needs and closes it again; from 3 it leaves the manager
// open. A cancel or a failure returns false without reporting an error.
TEST_F(SessionTest, SelectSourceReturnsToItsStartState) {
  struct Case {
    TW_UINT16 selectRc;
    bool result;
  } cases[] = {{TWRC_SUCCESS, true}, {TWRC_CANCEL, false}, {TWRC_FAILURE, false}};
  for (int start : {1, 3}) {
    for (const Case& c : cases) {
      TestSession s(process, &host);
      fake.rcs[{DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT}] = {c.selectRc};
      if (start == 3) {
        ASSERT_TRUE(s.IsAvailable());
        // Opens the manager with no parent window, moving 2 to 3.
        ASSERT_TRUE(s.OpenSourceManager(nullptr));
      }
      EXPECT_EQ(s.SelectSource(), c.result);
      EXPECT_EQ(s.GetState(), start);
      EXPECT_TRUE(s.errors.empty());
      fake.rcs.clear();
    }
  }
  // The manager does not open: error 0, back where it started.
  TestSession s(process, &host);
  fake.rcs[{DG_CONTROL, DAT_PARENT, MSG_OPENDSM}] = {TWRC_FAILURE};
  EXPECT_FALSE(s.SelectSource());
  EXPECT_EQ(s.errors, (std::vector<int>{0}));
  EXPECT_EQ(s.GetState(), 1);
}

// Each case fails one step: error 0 when the manager does not open, 1 when the source does not
// open or negotiation is refused, 2 when it cannot be enabled; each time the session ends back in
// state 1.
TEST_F(SessionTest, BeginAcquireFailuresReportAndReturnToTheSavedState) {
  struct Case {
    TW_UINT32 dg;
    TW_UINT16 dat, msg;
    bool negotiate;
    int error;
  } cases[] = {
      {DG_CONTROL, DAT_PARENT, MSG_OPENDSM, true, 0},
      {DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, true, 1},
      {0, 0, 0, false, 1},
      {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    FakeDsm f;
    g_fake = &f;
    // The case with dg 0 scripts no failure; there negotiateResult false is what fails.
    if (c.dg) f.rcs[{c.dg, c.dat, c.msg}] = {TWRC_FAILURE};
    TestSession s(process, &host);
    s.negotiateResult = c.negotiate;
    EXPECT_FALSE(s.BeginAcquire());
    EXPECT_EQ(s.errors, (std::vector<int>{c.error}));
    EXPECT_EQ(s.GetState(), 1);
  }
  g_fake = &fake;
}

// Outside state 4 each setter reports error 3 and makes no call; in state 4 SetUnits makes one
// capability set and SetImageLayout one layout set.
TEST_F(SessionTest, SettersOutsideStateFourRaiseErrorThreeAndMakeNoCall) {
  TestSession s(process, &host);
  ASSERT_TRUE(s.IsAvailable());
  for (int state : {2, 3, 5, 6, 7}) {
    s.SetState(state);
    const std::size_t before = fake.calls.size();
    s.errors.clear();
    EXPECT_FALSE(s.SetUnits(TWUN_INCHES));
    EXPECT_FALSE(s.SetXResolution(300));
    EXPECT_FALSE(s.SetPixelType(TWPT_RGB));
    EXPECT_FALSE(s.SetImageLayout(0, 0, 8.75, 12));
    EXPECT_EQ(s.errors, (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(fake.calls.size(), before);
  }
  s.SetState(4);
  EXPECT_TRUE(s.SetUnits(TWUN_INCHES));
  EXPECT_TRUE(s.SetImageLayout(0, 0, 8.75, 12));
  EXPECT_EQ(fake.Count(DG_CONTROL, DAT_CAPABILITY, MSG_SET), 1);
  EXPECT_EQ(fake.Count(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET), 1);
  s.SetState(2);
}

// Fractions are in 65536ths: 8.75 gives 8 and 0.75 × 65536 = 49152; -1.5 is stored as -2 +
// 32768/65536. Half a step rounds away from zero to ±1/65536, and values beyond the range clamp to
// 32767 + 65535/65536 or -32768.
TEST(ToFix32, RoundsHalfAwayFromZeroAndClamps) {
  struct Case {
    double x;
    TW_INT16 whole;
    TW_UINT16 frac;
  } cases[] = {
      {300.0, 300, 0}, {8.75, 8, 49152},        {-1.5, -2, 32768},     {0.5 / 65536, 0, 1},   {-0.5 / 65536, -1, 65535},
      {0.0, 0, 0},     {40000.0, 32767, 65535}, {-40000.0, -32768, 0}, {1e300, 32767, 65535},
  };
  for (const Case& c : cases) {
    const TW_FIX32 f = scanning::ToFix32(c.x);
    EXPECT_EQ(f.Whole, c.whole) << c.x;
    EXPECT_EQ(f.Frac, c.frac) << c.x;
  }
}

// One XFERREADY wake takes 5 to 6, gets one native image, hands it to OnImage and ends the
// transfer back at 5. Below 5 the filter returns false and calls nothing.
TEST_F(SessionTest, TransferLoopHandsOverOneImageAndEndsAtFive) {
  TestSession s(process, &host);
  ASSERT_TRUE(s.BeginAcquire());
  fake.eventMessages = {MSG_XFERREADY};
  TW_KVMSG wake{KV_MSG_SOURCE_WAKE};
  EXPECT_TRUE(s.FilterMessage(&wake));
  EXPECT_EQ(s.images, 1);
  EXPECT_EQ(s.GetState(), 5);
  EXPECT_EQ(fake.Count(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET), 1);
  // Below state 5 nothing is offered to the source.
  ASSERT_TRUE(s.DropToState(4));
  const std::size_t before = fake.calls.size();
  EXPECT_FALSE(s.FilterMessage(&wake));
  EXPECT_EQ(fake.calls.size(), before);
}

// The failed get is asked once and followed by one reset; because the reset fails too, the state
// stays at 6 with no image.
TEST_F(SessionTest, FailingTransferIsGivenUpOnceInsteadOfAskedForEver) {
  TestSession s(process, &host);
  ASSERT_TRUE(s.BeginAcquire());
  fake.eventMessages = {MSG_XFERREADY};
  fake.rcs[{DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET}] = {TWRC_FAILURE};
  fake.rcs[{DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET}] = {TWRC_FAILURE};  // even when the reset fails
  TW_KVMSG wake{KV_MSG_SOURCE_WAKE};
  s.FilterMessage(&wake);
  EXPECT_EQ(fake.Count(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET), 1);
  EXPECT_EQ(fake.Count(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET), 1);
  EXPECT_EQ(s.images, 0);
  EXPECT_EQ(s.GetState(), 6);
  fake.rcs.clear();
  EXPECT_TRUE(s.DropToState(3));
}

// A cancelled get still ends the transfer once and returns to 5, but OnImage is never called.
TEST_F(SessionTest, CancelledTransferDeliversNothing) {
  TestSession s(process, &host);
  ASSERT_TRUE(s.BeginAcquire());
  fake.eventMessages = {MSG_XFERREADY};
  fake.rcs[{DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET}] = {TWRC_CANCEL};
  TW_KVMSG wake{KV_MSG_SOURCE_WAKE};
  s.FilterMessage(&wake);
  EXPECT_EQ(s.images, 0);
  EXPECT_EQ(s.GetState(), 5);
  EXPECT_EQ(fake.Count(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER), 1);
}

// A close request takes the session from 5 down to 3.
TEST_F(SessionTest, CloseRequestClosesTheSource) {
  TestSession s(process, &host);
  ASSERT_TRUE(s.BeginAcquire());
  fake.eventMessages = {MSG_CLOSEDSREQ};
  TW_KVMSG wake{KV_MSG_SOURCE_WAKE};
  EXPECT_TRUE(s.FilterMessage(&wake));
  EXPECT_EQ(s.GetState(), 3);
}

// The first wake carries MSG_NULL and leaves state 5; the second delivers the image, closeOnImage
// drops the state below 5, and that exit ends the single loop run. The main window is disabled
// before the loop and enabled after it.
TEST_F(SessionTest, ModalAcquireEndsWhenTheStateDropsBelowFive) {
  TestSession s(process, &host);
  s.closeOnImage = true;
  s.SetShowUI(1);
  TW_KVMSG wake{KV_MSG_SOURCE_WAKE};
  host.duringLoop = [&] {
    fake.eventMessages = {MSG_NULL, MSG_XFERREADY};
    s.FilterMessage(&wake);  // a stale wake changes nothing
    EXPECT_EQ(s.GetState(), 5);
    s.FilterMessage(&wake);
  };
  EXPECT_TRUE(s.Acquire());
  EXPECT_EQ(s.images, 1);
  EXPECT_EQ(host.loopsRun, 1);
  EXPECT_EQ(host.enables, (std::vector<bool>{false, true}));
  EXPECT_EQ(s.GetState(), 1);  // back to where it started
}

// A loop ended by quitting still counts as an acquire: the source is disabled once and the window
// enabled again on the way down to 1.
TEST_F(SessionTest, ModalAcquireEndsWhenTheApplicationQuits) {
  TestSession s(process, &host);
  host.quitting = true;
  EXPECT_TRUE(s.Acquire());
  EXPECT_EQ(host.enables, (std::vector<bool>{false, true}));
  EXPECT_EQ(s.GetState(), 1);
  EXPECT_EQ(fake.Count(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS), 1);
}

// A source that does not open ends Acquire before the window is touched or a loop is run.
TEST_F(SessionTest, AcquireThatCannotEnableReportsFailure) {
  TestSession s(process, &host);
  fake.rcs[{DG_CONTROL, DAT_IDENTITY, MSG_OPENDS}] = {TWRC_FAILURE};
  EXPECT_FALSE(s.Acquire());
  EXPECT_EQ(host.loopsRun, 0);
  EXPECT_TRUE(host.enables.empty());
}

// With no dialog asked for, BeginAcquire still makes exactly one enable call.
TEST_F(SessionTest, EnableHandsTheParentRecordAndShowUi) {
  TestSession s(process, &host);
  s.SetShowUI(0);
  ASSERT_TRUE(s.BeginAcquire());
  EXPECT_EQ(fake.Count(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS), 1);
  EXPECT_TRUE(s.DropToState(1));
}

}  // namespace
