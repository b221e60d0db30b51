// The source manager: one application, at most one open source, the source being a SANE
// device. Dispatches every triplet by state; nothing it calls may throw past Entry.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scanning/dsm/Capabilities.h"
#include "scanning/dsm/EventQueue.h"
#include "scanning/sane/SaneApi.h"
#include "scanning/sane/SaneDevice.h"
#include "scanning/twain.h"

namespace scanning {

inline constexpr const char* kStoppedRespondingText =
    "The scanner stopped responding. Turn it off and on, then restart Korvalis.";

class SourceManager {
public:
  explicit SourceManager(scanning::ISaneApi& sane);
  ~SourceManager();
  SourceManager(const SourceManager&) = delete;
  SourceManager& operator=(const SourceManager&) = delete;

  // The entry point. Never throws.
  TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                  TW_MEMREF data) noexcept;

  // How long DISABLEDS waits for a cancelled scan to stop before giving the device up.
  void SetStopTimeout(std::chrono::milliseconds timeout) { m_stopTimeout = timeout; }

private:
  struct Device {
    std::string saneName;
    TW_IDENTITY identity{};
  };
  // What the worker shares with the manager; it outlives an abandoned manager call.
  struct Job {
    std::mutex mutex;
    std::condition_variable cv;
    std::atomic<bool> cancel{false};
    bool done = false;
    bool abandoned = false;
    scanning::ScanOutcome outcome;
    scanning::ScanImage image;
  };
  struct Source {
    Device device;
    SANE_Handle handle = nullptr;
    std::unique_ptr<scanning::SaneDevice> sane;
    int state = 4;
    CapState caps;
    CapState defaults;
    double bedWidthMm = 0, bedHeightMm = 0;
    TW_MEMREF window = nullptr;
    std::shared_ptr<Job> job;
    std::thread worker;
    bool imageWaiting = false;
    TW_UINT16 condition = TWCC_SUCCESS;
  };

  TW_UINT16 Dispatch(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                     TW_MEMREF data);
  TW_UINT16 ManagerCall(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 SourceCall(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

  TW_UINT16 OpenManager(TW_IDENTITY* origin, TW_MEMREF data);
  TW_UINT16 CloseManager();
  TW_UINT16 IdentityCall(TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 OpenSource(TW_MEMREF data);
  TW_UINT16 CloseSource();
  TW_UINT16 Enable(TW_MEMREF data);
  TW_UINT16 Disable();
  TW_UINT16 ProcessEvent(TW_MEMREF data);
  TW_UINT16 Capability(TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Layout(TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 ImageInfo(TW_MEMREF data);
  TW_UINT16 NativeTransfer(TW_MEMREF data);
  TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_MEMREF data);

  TW_UINT16 FailManager(TW_UINT16 condition);
  TW_UINT16 FailSource(TW_UINT16 condition);
  void Enumerate();
  int DefaultIndex() const;
  bool WorkerRunning() const;
  void StartWorker();
  // Stops and joins the worker; false when it did not stop in time and was given up.
  bool StopWorker();
  void Abandon();
  // How long a cancelled scan gets to stop at its next read before the device is cancelled
  // under it: a fifth of the stop bound, at most two seconds.
  std::chrono::milliseconds CancelGrace() const { return std::min(m_stopTimeout / 5, std::chrono::milliseconds(2000)); }

  void HookBusy(bool on);
  void HookProgress(int percent);
  void HookMessage(const char* text);

  scanning::ISaneApi& m_sane;
  std::shared_ptr<std::mutex> m_saneMutex = std::make_shared<std::mutex>();
  std::shared_ptr<EventQueue> m_queue = std::make_shared<EventQueue>();
  bool m_open = false;
  TW_UINT32 m_appId = 0;
  KV_DSMHOOKS m_hooks{};
  bool m_hasHooks = false;
  TW_MEMREF m_window = nullptr;
  TW_UINT16 m_condition = TWCC_SUCCESS;
  std::vector<Device> m_devices;
  std::size_t m_cursor = 0;
  std::map<std::string, TW_UINT32> m_ids;
  TW_UINT32 m_nextId = 2;
  std::unique_ptr<Source> m_source;
  int m_hookDepth = 0;
  bool m_rewake = false;
  bool m_abandoned = false;
  std::chrono::milliseconds m_stopTimeout{10000};
};

}  // namespace scanning
