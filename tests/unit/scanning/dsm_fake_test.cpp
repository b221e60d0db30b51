// The source manager over a scripted device: stalls, cancels from another thread, short
// frames, a device that never comes back, and hooks that run their own event loop.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scanning/dsm/SourceManager.h"
#include "scanning/sane/SaneApi.h"

namespace {

using namespace std::chrono_literals;

class FakeSane final : public scanning::ISaneApi {
public:
  // Trickle: one byte per read, each read taking a moment, as a slow device gives a frame.
  enum class ReadMode { Whole, Short, BlockUntilCancel, Stuck, Error, Trickle };
  ReadMode mode = ReadMode::Whole;
  SANE_Parameters params{SANE_FRAME_GRAY, SANE_TRUE, 4, 4, 3, 8};
  std::atomic<int> cancels{0};
  std::atomic<bool> reading{false};
  std::atomic<int> inits{0}, exits{0}, opens{0}, closes{0};
  std::atomic<int> bytesRead{0};
  // A cancel that came while a read was under way, or from a thread other than the reader's.
  std::atomic<bool> cancelDuringRead{false}, cancelOffReader{false};

  void Release() {
    std::lock_guard<std::mutex> l(m_mutex);
    m_released = true;
    m_cv.notify_all();
  }

  SANE_Status Init() override {
    ++inits;
    return SANE_STATUS_GOOD;
  }
  void Exit() override { ++exits; }
  SANE_Status GetDevices(const SANE_Device*** list, SANE_Bool) override {
    *list = m_list;
    return SANE_STATUS_GOOD;
  }
  SANE_Status Open(const char*, SANE_Handle* h) override {
    ++opens;
    *h = this;
    return SANE_STATUS_GOOD;
  }
  void Close(SANE_Handle) override { ++closes; }
  const SANE_Option_Descriptor* GetOptionDescriptor(SANE_Handle, SANE_Int option) override {
    return option == 0 ? &m_count : nullptr;
  }
  SANE_Status ControlOption(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int*) override {
    if (option == 0 && action == SANE_ACTION_GET_VALUE) {
      const SANE_Int one = 1;
      std::memcpy(value, &one, sizeof one);
      return SANE_STATUS_GOOD;
    }
    return SANE_STATUS_INVAL;
  }
  SANE_Status GetParameters(SANE_Handle, SANE_Parameters* p) override {
    *p = params;
    return SANE_STATUS_GOOD;
  }
  SANE_Status Start(SANE_Handle) override {
    m_sent = 0;
    m_cancelled = false;
    return SANE_STATUS_GOOD;
  }
  SANE_Status Read(SANE_Handle, SANE_Byte* data, SANE_Int max, SANE_Int* length) override {
    *length = 0;
    const int total = params.bytes_per_line * params.lines;
    {
      std::lock_guard<std::mutex> l(m_mutex);
      m_reader = std::this_thread::get_id();
    }
    switch (mode) {
      case ReadMode::Trickle: {
        ++m_inRead;
        std::this_thread::sleep_for(2ms);
        const bool more = m_sent < total;
        if (more) {
          data[0] = 0x80;
          ++m_sent;
          ++bytesRead;
          *length = 1;
        }
        --m_inRead;
        return more ? SANE_STATUS_GOOD : SANE_STATUS_EOF;
      }
      case ReadMode::BlockUntilCancel: {
        reading = true;
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait(l, [&] { return m_cancelled || m_released; });
        return SANE_STATUS_EOF;  // as a real backend does after a cross-thread cancel
      }
      case ReadMode::Stuck: {
        reading = true;
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait(l, [&] { return m_released; });
        return SANE_STATUS_IO_ERROR;
      }
      case ReadMode::Error: return SANE_STATUS_IO_ERROR;
      case ReadMode::Short:
      case ReadMode::Whole: {
        const int limit = mode == ReadMode::Short ? total - 1 : total;
        if (m_sent >= limit) return SANE_STATUS_EOF;
        const int n = std::min(max, std::min(3, limit - m_sent));
        std::memset(data, 0x80, static_cast<std::size_t>(n));
        m_sent += n;
        *length = n;
        return SANE_STATUS_GOOD;
      }
    }
    return SANE_STATUS_INVAL;
  }
  void Cancel(SANE_Handle) override {
    ++cancels;
    if (m_inRead > 0) cancelDuringRead = true;
    std::lock_guard<std::mutex> l(m_mutex);
    if (m_reader != std::thread::id() && m_reader != std::this_thread::get_id()) cancelOffReader = true;
    m_cancelled = true;
    m_cv.notify_all();
  }
  const char* StrStatus(SANE_Status s) override {
    return s == SANE_STATUS_IO_ERROR ? "Error during device I/O" : "Other";
  }

private:
  SANE_Device m_device{"fake:0", "Maker", "Model", "flatbed scanner"};
  const SANE_Device* m_list[2] = {&m_device, nullptr};
  SANE_Option_Descriptor m_count{
      "",       "", "", SANE_TYPE_INT, SANE_UNIT_NONE, sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE,
      {nullptr}};
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_cancelled = false;
  bool m_released = false;
  std::thread::id m_reader;
  std::atomic<int> m_inRead{0};
  int m_sent = 0;
};

struct Hooks {
  std::mutex m;
  std::condition_variable cv;
  int wakes = 0;
  std::vector<std::string> messages;
  // Runs inside the Message hook, as a message box's own event loop would.
  std::function<void()> duringMessage;

  static void Wake(void* c) {
    auto* h = static_cast<Hooks*>(c);
    std::lock_guard<std::mutex> l(h->m);
    ++h->wakes;
    h->cv.notify_all();
  }
  static void Message(void* c, TW_MEMREF, const char* text) {
    auto* h = static_cast<Hooks*>(c);
    h->messages.push_back(text);
    if (h->duringMessage) h->duringMessage();
  }
  bool WaitWakes(int n, std::chrono::milliseconds limit = 10s) {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, limit, [&] { return wakes >= n; });
  }
  int Wakes() {
    std::lock_guard<std::mutex> l(m);
    return wakes;
  }
};

class DsmFakeTest : public ::testing::Test {
protected:
  void SetUp() override {
    hooks.Size = sizeof hooks;
    hooks.Context = &rec;
    hooks.Wake = &Hooks::Wake;
    hooks.Message = &Hooks::Message;
    parent.Size = sizeof parent;
    parent.Hooks = &hooks;
  }
  TW_UINT16 Mgr(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return mgr->Entry(&app, nullptr, DG_CONTROL, dat, msg, data);
  }
  TW_UINT16 Src(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT32 dg = DG_CONTROL) {
    return mgr->Entry(&app, &source, dg, dat, msg, data);
  }
  void OpenAndEnable() {
    KV_PARENT* handle = &parent;
    ASSERT_EQ(Mgr(DAT_PARENT, MSG_OPENDSM, &handle), TWRC_SUCCESS);
    ASSERT_EQ(Mgr(DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    TW_USERINTERFACE ui{};
    ASSERT_EQ(Src(DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
  }
  TW_UINT16 Process(TW_UINT16* rc = nullptr) {
    TW_KVMSG k{KV_MSG_SOURCE_WAKE};
    TW_EVENT ev{};
    ev.pEvent = &k;
    const TW_UINT16 r = Src(DAT_EVENT, MSG_PROCESSEVENT, &ev);
    if (rc) *rc = r;
    return ev.TWMessage;
  }
  // Every queued item comes with one wake; processes them until a message that counts.
  TW_UINT16 WaitForMessage() {
    for (int i = 0; i < 50; ++i) {
      if (!rec.WaitWakes(processed + 1)) return MSG_NULL;
      ++processed;
      const TW_UINT16 m = Process();
      if (m != MSG_NULL) return m;
    }
    return MSG_NULL;
  }
  int processed = 0;
  TW_UINT16 Disable() {
    TW_USERINTERFACE ui{};
    return Src(DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  }
  void CloseAll() {
    EXPECT_EQ(Src(DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    KV_PARENT* handle = &parent;
    EXPECT_EQ(Mgr(DAT_PARENT, MSG_CLOSEDSM, &handle), TWRC_SUCCESS);
  }

  FakeSane sane;
  Hooks rec;
  KV_DSMHOOKS hooks{};
  KV_PARENT parent{};
  TW_IDENTITY app{};
  TW_IDENTITY source{};
  std::unique_ptr<scanning::SourceManager> mgr = std::make_unique<scanning::SourceManager>(sane);
};

TEST_F(DsmFakeTest, WholeFrameArrivesAsOneWakeAndOneImage) {
  OpenAndEnable();
  ASSERT_TRUE(rec.WaitWakes(1));
  TW_UINT16 rc = 0;
  TW_UINT16 msg = MSG_NULL;
  for (int i = 0; i < 10 && msg == MSG_NULL; ++i) {
    ASSERT_TRUE(rec.WaitWakes(i + 1));
    msg = Process(&rc);
    EXPECT_EQ(rc, TWRC_DSEVENT);
  }
  ASSERT_EQ(msg, MSG_XFERREADY);
  TW_IMAGEINFO info{};
  ASSERT_EQ(Src(DAT_IMAGEINFO, MSG_GET, &info, DG_IMAGE), TWRC_SUCCESS);
  EXPECT_EQ(info.ImageWidth, 4);
  EXPECT_EQ(info.ImageLength, 3);
  TW_PENDINGXFERS p{};
  EXPECT_EQ(Src(DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);  // untaken image dropped
  EXPECT_EQ(Process(), MSG_CLOSEDSREQ);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  CloseAll();
  EXPECT_EQ(sane.closes, 1);
  EXPECT_EQ(sane.exits, 1);
}

TEST_F(DsmFakeTest, ShortFrameIsAnErrorNeverAnImage) {
  for (FakeSane::ReadMode mode : {FakeSane::ReadMode::Short, FakeSane::ReadMode::Error}) {
    sane.mode = mode;
    rec.messages.clear();
    OpenAndEnable();
    EXPECT_EQ(WaitForMessage(), MSG_CLOSEDSREQ);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_EQ(rec.messages[0], mode == FakeSane::ReadMode::Short
                                   ? "The scanner sent an incomplete image."
                                   : "The scanner reported a problem: Error during device I/O.");
    TW_HANDLE h = nullptr;
    EXPECT_EQ(Src(DAT_IMAGENATIVEXFER, MSG_GET, &h, DG_IMAGE), TWRC_FAILURE);
    EXPECT_EQ(Disable(), TWRC_SUCCESS);
    CloseAll();
  }
}

TEST_F(DsmFakeTest, CancelFromTheUiThreadEndsABlockedReadWithNoImage) {
  sane.mode = FakeSane::ReadMode::BlockUntilCancel;
  OpenAndEnable();
  while (!sane.reading) std::this_thread::sleep_for(1ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_GE(sane.cancels, 1);
  // The backend said end-of-data, but it was our cancel: nothing is queued.
  EXPECT_EQ(Process(), MSG_NULL);  // refused: the source is back at 4
  EXPECT_TRUE(rec.messages.empty());
  CloseAll();
}

TEST_F(DsmFakeTest, CancelInTheMiddleOfAFrameStopsTheReaderBeforeTheDeviceIsCancelled) {
  sane.mode = FakeSane::ReadMode::Trickle;
  sane.params.lines = 5000;  // 20000 one-byte reads: far longer than the test
  OpenAndEnable();
  const auto waitStart = std::chrono::steady_clock::now();
  while (sane.bytesRead < 10 && std::chrono::steady_clock::now() - waitStart < 10s) std::this_thread::sleep_for(1ms);
  ASSERT_GE(sane.bytesRead, 10);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  const int readAtStop = sane.bytesRead;
  // The reader ended the scan itself, between two reads: the device was never cancelled
  // under a read nor from the application's thread.
  EXPECT_GE(sane.cancels, 1);
  EXPECT_FALSE(sane.cancelDuringRead);
  EXPECT_FALSE(sane.cancelOffReader);
  EXPECT_LT(readAtStop, 5000 * 4);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(sane.bytesRead, readAtStop);  // nothing reads after DISABLEDS returned
  EXPECT_EQ(Process(), MSG_NULL);
  EXPECT_TRUE(rec.messages.empty());
  CloseAll();
  EXPECT_EQ(sane.closes, 1);
}

TEST_F(DsmFakeTest, ADeviceThatNeverComesBackIsGivenUpOnce) {
  sane.mode = FakeSane::ReadMode::Stuck;
  mgr->SetStopTimeout(200ms);
  OpenAndEnable();
  while (!sane.reading) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0], scanning::kStoppedRespondingText);
  const int wakesBefore = rec.Wakes();
  // From now on every call fails, and the stuck thread can never reach a hook.
  EXPECT_EQ(Src(DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_FAILURE);
  TW_STATUS st{};
  EXPECT_EQ(Mgr(DAT_STATUS, MSG_GET, &st), TWRC_FAILURE);
  sane.Release();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(rec.Wakes(), wakesBefore);
  EXPECT_EQ(rec.messages.size(), 1u);
  // The manager is dropped while the thread may still be winding down: nothing is freed
  // under it (the sanitizer build checks this).
  mgr.reset();
  std::this_thread::sleep_for(100ms);
}

TEST_F(DsmFakeTest, NestedEventLoopInsideAHookLosesNoMessage) {
  sane.mode = FakeSane::ReadMode::Short;  // an error: Message, then a close request
  OpenAndEnable();
  // While the message box is up, its loop delivers another wake to the filter.
  TW_UINT16 nestedRc = 0, nestedMsg = 0xFFFF;
  rec.duringMessage = [&] { nestedMsg = Process(&nestedRc); };
  TW_UINT16 msg = MSG_NULL;
  for (int i = 0; i < 10 && msg == MSG_NULL; ++i) {
    ASSERT_TRUE(rec.WaitWakes(i + 1));
    msg = Process();
  }
  EXPECT_EQ(msg, MSG_CLOSEDSREQ);
  EXPECT_EQ(nestedRc, TWRC_DSEVENT);  // claimed, but nothing taken out of turn
  EXPECT_EQ(nestedMsg, MSG_NULL);
  // A nested call of anything else is a sequence error.
  rec.duringMessage = nullptr;
  EXPECT_EQ(Disable(), TWRC_SUCCESS);
  CloseAll();
}

}  // namespace
