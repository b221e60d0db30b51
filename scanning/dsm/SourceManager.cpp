/*
 * Implements the source manager and its single source on top of SANE. Entry catches exceptions and
 * re-entry from hooks, and Dispatch checks order and identities before handing a call to the
 * manager side (opening, listing and choosing devices) or to the open source (capabilities,
 * layout, enabling and transfers). Enabling starts a worker thread that runs the scan under the
 * shared SANE mutex and reports through the EventQueue. The application's wake then returns as
 * MSG_PROCESSEVENT, which pops one event and turns it into a TWAIN message. The source's own
 * state, 4 to 7, lives in Source, and each hook call is bracketed by m_hookDepth.
 */
#include "scanning/dsm/SourceManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "scanning/sane/DefaultSource.h"
#include "scanning/sane/Dib.h"
#include "scanning/sane/Scanner.h"

namespace scanning {
namespace {

// Enumerate stops listing after this many devices.
constexpr std::size_t kMaxDevices = 256;
// Bed size used when the device reports none.
constexpr double kUnknownBedWidthMm = 215.9;
constexpr double kUnknownBedHeightMm = 297.0;

// Copies text into a TW_STR32, cut at a UTF-8 character boundary.
void CopyStr32(char (&dst)[34], const std::string& src) {
  // Steps back while the cut would land on a UTF-8 continuation byte, so a multibyte character
  // that would straddle byte 33 is dropped whole. Example: 32 ASCII bytes followed by a two-byte
  // character keep only the 32.
  std::size_t n = std::min<std::size_t>(src.size(), 33);
  while (n > 0 && n < src.size() && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
  std::memset(dst, 0, sizeof dst);
  std::memcpy(dst, src.data(), n);
}

// Data behind a TW_MEMREF is copied in and out with memcpy rather than dereferenced, so no
// alignment is assumed for the application's buffers.
template <typename T>
T Load(TW_MEMREF p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Store(TW_MEMREF p, const T& v) {
  std::memcpy(p, &v, sizeof v);
}

// Any type other than black-and-white or gray maps to RGB.
scanning::PixelKind KindOf(TW_UINT16 pixelType) {
  return pixelType == TWPT_BW     ? scanning::PixelKind::Bw
         : pixelType == TWPT_GRAY ? scanning::PixelKind::Gray
                                  : scanning::PixelKind::Rgb;
}

bool ValidPixelType(TW_UINT16 t) { return t == TWPT_BW || t == TWPT_GRAY || t == TWPT_RGB; }

}  // namespace

SourceManager::SourceManager(scanning::ISaneApi& sane) : m_sane(sane) {}

// When the manager was abandoned, nothing is torn down, so the stuck thread keeps its device.
SourceManager::~SourceManager() {
  // Leaves the library as it found it, even when the application never closed down.
  if (m_abandoned) return;
  m_hasHooks = false;
  if (m_source) {
    // A stopped worker lets the device be closed under the SANE mutex; if a worker thread is still
    // attached, it is detached instead and the rest is skipped.
    if (StopWorker() && m_source->sane) {
      std::lock_guard<std::mutex> lock(*m_saneMutex);
      m_source->sane.reset();
      m_sane.Close(m_source->handle);
    } else if (m_source->worker.joinable()) {
      m_source->worker.detach();
      return;
    }
    m_source.reset();
  }
  if (m_open) {
    std::lock_guard<std::mutex> lock(*m_saneMutex);
    m_sane.Exit();
  }
}

// The condition is stored for the next DAT_STATUS call, which hands it out once and resets it.
TW_UINT16 SourceManager::FailManager(TW_UINT16 condition) {
  m_condition = condition;
  return TWRC_FAILURE;
}

// While a source is open its errors go to the source's condition, so the application reads them
// with the source as destination.
TW_UINT16 SourceManager::FailSource(TW_UINT16 condition) {
  if (m_source)
    m_source->condition = condition;
  else
    m_condition = condition;
  return TWRC_FAILURE;
}

TW_UINT16 SourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               TW_MEMREF data) noexcept {
  TW_UINT16 rc = TWRC_FAILURE;
  try {
    // While a hook runs, the application can re-enter only through its own event loop. A wake
    // arriving then is claimed as a source event with MSG_NULL so it is not handled twice, and
    // m_rewake makes the outer call wake the application again once the hook returns, so queued
    // items are still delivered. Any other call is refused.
    if (m_hookDepth > 0) {
      // A hook's own event loop delivered a wake: claim it, and wake again once out.
      if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT && data) {
        TW_EVENT ev = Load<TW_EVENT>(data);
        ev.TWMessage = MSG_NULL;
        Store(data, ev);
        m_rewake = true;
        return TWRC_DSEVENT;
      }
      return FailManager(TWCC_SEQERROR);
    }
    rc = Dispatch(origin, dest, dg, dat, msg, data);
  } catch (const std::bad_alloc&) {
    rc = FailSource(TWCC_LOWMEMORY);
  } catch (...) {
    rc = FailSource(TWCC_BUMMER);
  }
  // Only the outermost call gets here, because a claimed wake returns earlier.
  if (m_rewake) {
    m_rewake = false;
    if (!m_queue->Empty()) m_queue->Wake();
  }
  return rc;
}

TW_UINT16 SourceManager::Dispatch(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                  TW_MEMREF data) {
  // After Abandon, every call fails.
  if (m_abandoned) return FailManager(TWCC_BUMMER);
  if (!origin) return TWRC_FAILURE;
  // Opening the manager without a destination is the only call accepted before the manager is
  // open; after that, the origin must carry the Id handed out by OpenManager.
  const bool isOpenDsm = dg == DG_CONTROL && dat == DAT_PARENT && msg == MSG_OPENDSM && !dest;
  if (!isOpenDsm) {
    if (!m_open) return FailManager(TWCC_SEQERROR);
    if (origin->Id != m_appId) return TWRC_FAILURE;
  }
  if (!dest) return ManagerCall(origin, dg, dat, msg, data);
  // Only the one open source is a valid destination.
  if (!m_source || dest->Id != m_source->device.identity.Id) return FailManager(TWCC_BADDEST);
  return SourceCall(dg, dat, msg, data);
}

// ---------------------------------------------------------------- manager

TW_UINT16 SourceManager::ManagerCall(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (dg != DG_CONTROL) return FailManager(TWCC_BADPROTOCOL);
  switch (dat) {
    case DAT_PARENT:
      if (msg == MSG_OPENDSM) return OpenManager(origin, data);
      if (msg == MSG_CLOSEDSM) return CloseManager();
      return FailManager(TWCC_BADPROTOCOL);
    case DAT_IDENTITY: return IdentityCall(msg, data);
    case DAT_STATUS:
      if (msg != MSG_GET) return FailManager(TWCC_BADPROTOCOL);
      if (!data) return FailManager(TWCC_BADVALUE);
      // Reading the status hands out the stored condition once and clears it.
      Store(data, TW_STATUS{m_condition, 0});
      m_condition = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    default: return FailManager(TWCC_BADPROTOCOL);
  }
}

// A second open fails. Hooks are taken only when both the KV_PARENT and the hooks table are at
// least as large as this library's structures; otherwise the manager runs without them.
TW_UINT16 SourceManager::OpenManager(TW_IDENTITY* origin, TW_MEMREF data) {
  if (m_open) return FailManager(TWCC_SEQERROR);
  m_hooks = KV_DSMHOOKS{};
  m_hasHooks = false;
  m_window = nullptr;
  if (data) {
    // The data is a pointer to the parent handle, which is a KV_PARENT pointer.
    const auto* parent = Load<const KV_PARENT*>(data);
    if (parent && parent->Size >= sizeof(KV_PARENT)) {
      m_window = parent->Window;
      const KV_DSMHOOKS* hooks = parent->Hooks;
      if (hooks && hooks->Size >= sizeof(KV_DSMHOOKS)) {
        m_hooks = *hooks;
        m_hasHooks = true;
      }
    }
  }
  SANE_Status st;
  // Each SANE call is made under m_saneMutex, which the worker thread shares, and is bracketed by
  // the Busy hook.
  HookBusy(true);
  {
    std::lock_guard<std::mutex> lock(*m_saneMutex);
    st = m_sane.Init();
  }
  HookBusy(false);
  if (st != SANE_STATUS_GOOD) {
    m_hasHooks = false;
    return FailManager(TWCC_BUMMER);
  }
  // Each open gets a new queue. The wake callback is set only when hooks were given, so without
  // hooks the application is never woken.
  m_queue = std::make_shared<EventQueue>();
  m_queue->SetWake(m_hasHooks ? m_hooks.Wake : nullptr, m_hooks.Context);
  m_open = true;
  // The application gets Id 1 and devices start at 2; m_ids is cleared, so device ids restart on
  // every open.
  m_appId = 1;
  origin->Id = m_appId;
  m_devices.clear();
  m_ids.clear();
  m_nextId = 2;
  m_condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

// Refused while a source is open.
TW_UINT16 SourceManager::CloseManager() {
  if (m_source) return FailManager(TWCC_SEQERROR);
  HookBusy(true);
  {
    std::lock_guard<std::mutex> lock(*m_saneMutex);
    m_sane.Exit();
  }
  HookBusy(false);
  m_open = false;
  m_appId = 0;
  m_hasHooks = false;
  m_hooks = KV_DSMHOOKS{};
  // Clearing the wake means a later push cannot call into the hooks of a closed manager.
  m_queue->SetWake(nullptr, nullptr);
  m_devices.clear();
  m_ids.clear();
  return TWRC_SUCCESS;
}

// A job counts as running until its thread sets done.
bool SourceManager::WorkerRunning() const {
  if (!m_source || !m_source->job) return false;
  std::lock_guard<std::mutex> lock(m_source->job->mutex);
  return !m_source->job->done;
}

void SourceManager::Enumerate() {
  if (WorkerRunning()) return;  // the device is busy: answer from the last list
  const SANE_Device** list = nullptr;
  SANE_Status st;
  HookBusy(true);
  {
    std::lock_guard<std::mutex> lock(*m_saneMutex);
    st = m_sane.GetDevices(&list, SANE_FALSE);
  }
  HookBusy(false);
  std::vector<Device> devices;
  if (st == SANE_STATUS_GOOD && list) {
    std::map<std::string, int> seen;
    for (std::size_t i = 0; list[i] && devices.size() < kMaxDevices; ++i) {
      const SANE_Device* d = list[i];
      if (!d->name || !d->name[0]) continue;
      Device dev;
      dev.saneName = d->name;
      // Within one open, a device keeps the same Id across enumerations, keyed by its SANE name.
      auto it = m_ids.find(dev.saneName);
      TW_UINT32 id;
      if (it != m_ids.end()) {
        id = it->second;
      } else {
        id = m_nextId++;
        m_ids.emplace(dev.saneName, id);
      }
      std::string model = d->model ? d->model : dev.saneName;
      // Repeated model names get a counter: the second "X" becomes "X 2" and the third "X 3".
      const int n = ++seen[model];
      if (n > 1) {
        const std::string suffix = std::to_string(n);
        model.push_back(' ');
        model.append(suffix);
      }
      TW_IDENTITY& ident = dev.identity;
      ident.Id = id;
      TW_VERSION v{};
      v.MajorNum = 1;
      v.MinorNum = 0;
      v.Language = TWLG_USA;
      v.Country = TWCY_USA;
      // The SANE name goes into Version.Info, cut to 33 bytes.
      CopyStr32(v.Info, dev.saneName);
      ident.Version = v;
      ident.ProtocolMajor = 1;
      ident.ProtocolMinor = 9;
      ident.SupportedGroups = DG_CONTROL | DG_IMAGE;
      CopyStr32(ident.Manufacturer, d->vendor ? d->vendor : "");
      CopyStr32(ident.ProductFamily, d->type ? d->type : "");
      CopyStr32(ident.ProductName, model);
      devices.push_back(std::move(dev));
    }
  }
  // The list is replaced even when the SANE call failed, which leaves it empty.
  m_devices = std::move(devices);
}

// Returns the device whose SANE name matches the stored default, otherwise the first one, and -1
// only for an empty list.
int SourceManager::DefaultIndex() const {
  if (m_devices.empty()) return -1;
  const std::string stored = scanning::ReadDefaultSource();
  for (std::size_t i = 0; i < m_devices.size(); ++i)
    if (m_devices[i].saneName == stored) return static_cast<int>(i);
  return 0;
}

// GETFIRST re-enumerates and rewinds the cursor before falling into GETNEXT; GETNEXT on its own
// walks the list from the last enumeration.
TW_UINT16 SourceManager::IdentityCall(TW_UINT16 msg, TW_MEMREF data) {
  switch (msg) {
    case MSG_GETFIRST:
      if (!data) return FailManager(TWCC_BADVALUE);
      Enumerate();
      m_cursor = 0;
      [[fallthrough]];
    case MSG_GETNEXT:
      if (!data) return FailManager(TWCC_BADVALUE);
      if (m_cursor >= m_devices.size()) return TWRC_ENDOFLIST;
      Store(data, m_devices[m_cursor++].identity);
      return TWRC_SUCCESS;
    case MSG_GETDEFAULT: {
      if (!data) return FailManager(TWCC_BADVALUE);
      Enumerate();
      const int i = DefaultIndex();
      if (i < 0) return FailManager(TWCC_NODS);
      Store(data, m_devices[static_cast<std::size_t>(i)].identity);
      return TWRC_SUCCESS;
    }
    case MSG_USERSELECT: {
      if (!data) return FailManager(TWCC_BADVALUE);
      Enumerate();
      int choice = DefaultIndex();
      // With a PickSource hook the user chooses, starting at the default, and the choice is saved
      // as the new default; a negative answer is a cancel. Without the hook, the default is
      // returned without asking and nothing is saved.
      if (m_hasHooks && m_hooks.PickSource) {
        std::vector<TW_IDENTITY> list;
        list.reserve(m_devices.size());
        for (const Device& d : m_devices) list.push_back(d.identity);
        ++m_hookDepth;
        choice = m_hooks.PickSource(m_hooks.Context, m_window, list.data(), static_cast<int>(list.size()),
                                    choice < 0 ? 0 : choice);
        --m_hookDepth;
        if (choice < 0) return TWRC_CANCEL;
        if (choice >= static_cast<int>(m_devices.size())) return FailManager(TWCC_BADVALUE);
        scanning::WriteDefaultSource(m_devices[static_cast<std::size_t>(choice)].saneName);
      }
      // choice is -1 here only when no device is present.
      if (choice < 0) return FailManager(TWCC_NODS);
      Store(data, m_devices[static_cast<std::size_t>(choice)].identity);
      return TWRC_SUCCESS;
    }
    case MSG_OPENDS: return OpenSource(data);
    case MSG_CLOSEDS:
      if (!m_source) return FailManager(TWCC_SEQERROR);
      return CloseSource();
    default: return FailManager(TWCC_BADPROTOCOL);
  }
}

// Only one source can be open at a time; a second open fails with TWCC_MAXCONNECTIONS.
TW_UINT16 SourceManager::OpenSource(TW_MEMREF data) {
  if (!data) return FailManager(TWCC_BADVALUE);
  if (m_source) return FailManager(TWCC_MAXCONNECTIONS);
  TW_IDENTITY wanted = Load<TW_IDENTITY>(data);
  if (m_devices.empty()) Enumerate();
  int index = -1;
  // Id 0 with an empty ProductName picks the default. Otherwise the Id is matched first, and
  // ProductName only when no Id matches, so an identity from an earlier open whose Id changed
  // still finds its device by name.
  if (wanted.Id == 0 && wanted.ProductName[0] == '\0') {
    index = DefaultIndex();
  } else {
    for (std::size_t i = 0; i < m_devices.size() && index < 0; ++i)
      if (m_devices[i].identity.Id == wanted.Id) index = static_cast<int>(i);
    char name[34];
    std::memcpy(name, wanted.ProductName, sizeof name);
    // Forces a terminator, since the application's name field may fill all 34 bytes.
    name[33] = '\0';
    for (std::size_t i = 0; i < m_devices.size() && index < 0; ++i)
      if (std::strcmp(m_devices[i].identity.ProductName, name) == 0) index = static_cast<int>(i);
  }
  if (index < 0) return FailManager(TWCC_NODS);

  auto source = std::make_unique<Source>();
  source->device = m_devices[static_cast<std::size_t>(index)];
  SANE_Status st;
  HookBusy(true);
  {
    std::lock_guard<std::mutex> lock(*m_saneMutex);
    st = m_sane.Open(source->device.saneName.c_str(), &source->handle);
    // The device wrapper is created under the same lock as the open.
    if (st == SANE_STATUS_GOOD) source->sane = std::make_unique<scanning::SaneDevice>(m_sane, source->handle);
  }
  HookBusy(false);
  if (st != SANE_STATUS_GOOD) return FailManager(TWCC_OPERATIONERROR);

  scanning::SaneDevice& dev = *source->sane;
  source->bedWidthMm = dev.BedWidthMm() > 0 ? dev.BedWidthMm() : kUnknownBedWidthMm;
  source->bedHeightMm = dev.BedHeightMm() > 0 ? dev.BedHeightMm() : kUnknownBedHeightMm;
  CapState caps;
  // Starts with the richest pixel type the device offers (RGB, then gray, then black-and-white), a
  // resolution snapped from 300 dpi and the whole bed as the frame. The same values become the
  // defaults for RESET and GETDEFAULT.
  caps.pixelType = dev.Offers(scanning::PixelKind::Rgb)    ? TWPT_RGB
                   : dev.Offers(scanning::PixelKind::Gray) ? TWPT_GRAY
                                                           : TWPT_BW;
  caps.xDpi = caps.yDpi = dev.SnapResolution(300);
  caps.rightMm = source->bedWidthMm;
  caps.bottomMm = source->bedHeightMm;
  source->caps = caps;
  source->defaults = caps;
  source->window = m_window;
  Store(data, source->device.identity);
  m_source = std::move(source);
  // Drops any events left over from an earlier source.
  m_queue->Clear();
  return TWRC_SUCCESS;
}

// Allowed only from state 4. The worker is joined before the device wrapper is destroyed and the
// handle closed, so no scan is still using them.
TW_UINT16 SourceManager::CloseSource() {
  if (m_source->state != 4) return FailSource(TWCC_SEQERROR);
  if (m_source->worker.joinable()) m_source->worker.join();
  HookBusy(true);
  {
    std::lock_guard<std::mutex> lock(*m_saneMutex);
    m_source->sane.reset();
    m_sane.Close(m_source->handle);
  }
  HookBusy(false);
  m_source.reset();
  m_queue->Clear();
  return TWRC_SUCCESS;
}

// ---------------------------------------------------------------- source

TW_UINT16 SourceManager::SourceCall(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // Each message is checked against the source's state: settings change only in state 4, events
  // flow only from state 5, ENDXFER needs 6 or 7, and RESET and native transfer need exactly 6.
  // Anything not listed fails with TWCC_BADPROTOCOL.
  Source& s = *m_source;
  const int st = s.state;
  auto seq = [&] { return FailSource(TWCC_SEQERROR); };
  if (dg == DG_CONTROL) {
    switch (dat) {
      case DAT_IDENTITY:
        if (msg == MSG_CLOSEDS) return CloseSource();
        break;
      case DAT_USERINTERFACE:
        if (msg == MSG_ENABLEDS) return st == 4 ? Enable(data) : seq();
        if (msg == MSG_DISABLEDS) return st == 5 ? Disable() : seq();
        break;
      case DAT_EVENT:
        if (msg == MSG_PROCESSEVENT) return st >= 5 ? ProcessEvent(data) : seq();
        break;
      case DAT_CAPABILITY:
        if (msg == MSG_SET || msg == MSG_RESET) return st == 4 ? Capability(msg, data) : seq();
        if (msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT) return Capability(msg, data);
        break;
      case DAT_PENDINGXFERS:
        if (msg == MSG_ENDXFER) return st >= 6 ? PendingTransfers(msg, data) : seq();
        if (msg == MSG_RESET) return st == 6 ? PendingTransfers(msg, data) : seq();
        if (msg == MSG_GET) return PendingTransfers(msg, data);
        break;
      case DAT_STATUS:
        if (msg == MSG_GET) {
          if (!data) return FailSource(TWCC_BADVALUE);
          Store(data, TW_STATUS{s.condition, 0});
          s.condition = TWCC_SUCCESS;
          return TWRC_SUCCESS;
        }
        break;
      default: break;
    }
  } else if (dg == DG_IMAGE) {
    switch (dat) {
      case DAT_IMAGELAYOUT:
        if (msg == MSG_SET || msg == MSG_RESET) return st == 4 ? Layout(msg, data) : seq();
        if (msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT)
          return st <= 6 ? Layout(msg, data) : seq();
        break;
      case DAT_IMAGEINFO:
        if (msg == MSG_GET) return st >= 6 ? ImageInfo(data) : seq();
        break;
      case DAT_IMAGENATIVEXFER:
        if (msg == MSG_GET) return st == 6 ? NativeTransfer(data) : seq();
        break;
      default: break;
    }
  }
  return FailSource(TWCC_BADPROTOCOL);
}

TW_UINT16 SourceManager::Enable(TW_MEMREF data) {
  if (!data) return FailSource(TWCC_BADVALUE);
  Source& s = *m_source;
  const TW_USERINTERFACE ui = Load<TW_USERINTERFACE>(data);
  // The window from the request's KV_PARENT replaces the manager's window when the record is large
  // enough.
  s.window = m_window;
  const TW_HANDLE parentHandle = ui.hParent;
  if (parentHandle) {
    const KV_PARENT parent = Load<KV_PARENT>(parentHandle);
    if (parent.Size >= sizeof(KV_PARENT)) s.window = parent.Window;
  }
  // The dialog runs only when the application asked for a user interface and supplied a
  // SourceDialog hook; otherwise scanning starts at once with the current settings.
  if (ui.ShowUI && m_hasHooks && m_hooks.SourceDialog) {
    KV_SCANSETTINGS settings{s.caps.pixelType, s.caps.xDpi,    s.caps.leftMm,
                             s.caps.topMm,     s.caps.rightMm, s.caps.bottomMm};
    KV_SCANLIMITS limits{s.bedWidthMm, s.bedHeightMm, s.sane->Offers(scanning::PixelKind::Bw),
                         s.sane->Offers(scanning::PixelKind::Gray), s.sane->Offers(scanning::PixelKind::Rgb)};
    const TW_IDENTITY identity = s.device.identity;
    ++m_hookDepth;
    const TW_BOOL scanNow = m_hooks.SourceDialog(m_hooks.Context, s.window, &identity, &settings, &limits);
    --m_hookDepth;
    // State 5 is set for both outcomes; a cancelled dialog queues a close request, which the next
    // wake turns into MSG_CLOSEDSREQ.
    s.state = 5;
    if (!scanNow) {
      m_queue->Push(EventQueue::Kind::CloseRequest);
      return TWRC_SUCCESS;
    }
    // A pixel type is taken only when it is valid and the device offers it.
    if (ValidPixelType(settings.PixelType) && s.sane->Offers(KindOf(settings.PixelType)))
      s.caps.pixelType = settings.PixelType;
    // The frame is clamped to the bed and kept only if it is not empty. Example on a 210 mm bed:
    // Left 10, Right 300 becomes 10 to 210; Left 250, Right 300 clamps to 210 and 210, so the old
    // frame stays.
    const double l = std::clamp(settings.LeftMm, 0.0, s.bedWidthMm),
                 r = std::clamp(settings.RightMm, 0.0, s.bedWidthMm);
    const double t = std::clamp(settings.TopMm, 0.0, s.bedHeightMm),
                 b = std::clamp(settings.BottomMm, 0.0, s.bedHeightMm);
    if (l < r && t < b) {
      s.caps.leftMm = l;
      s.caps.rightMm = r;
      s.caps.topMm = t;
      s.caps.bottomMm = b;
    }
  }
  s.state = 5;
  StartWorker();
  return TWRC_SUCCESS;
}

void SourceManager::StartWorker() {
  Source& s = *m_source;
  auto job = std::make_shared<Job>();
  s.job = job;
  s.imageWaiting = false;
  scanning::ScanRequest request;
  request.kind = KindOf(s.caps.pixelType);
  request.xDpi = s.caps.xDpi;
  // A yDpi of 0 is sent when the device has no separate vertical resolution.
  request.yDpi = s.sane->HasYResolution() ? s.caps.yDpi : 0;
  request.leftMm = s.caps.leftMm;
  request.topMm = s.caps.topMm;
  request.rightMm = s.caps.rightMm;
  request.bottomMm = s.caps.bottomMm;
  HookProgress(0);
  // The thread holds its own references to the queue, the SANE mutex and the job, plus a plain
  // pointer to the device, which Abandon keeps alive if the thread never ends.
  std::shared_ptr<EventQueue> queue = m_queue;
  std::shared_ptr<std::mutex> saneMutex = m_saneMutex;
  scanning::SaneDevice* device = s.sane.get();
  s.worker = std::thread([job, queue, saneMutex, device, request] {
    scanning::ScanImage image;
    scanning::ScanOutcome outcome;
    // Progress is dropped once the job is cancelled or abandoned. The check runs under job->mutex,
    // the lock StopWorker holds while setting abandoned, so an abandoned worker never reaches the
    // queue again.
    auto progress = [&](int percent) {
      std::lock_guard<std::mutex> lock(job->mutex);
      if (!job->abandoned && !job->cancel.load()) queue->PushProgress(percent);
    };
    try {
      // The SANE mutex is held for the whole scan, so every other SANE call from the application
      // thread waits until the scan ends.
      std::lock_guard<std::mutex> lock(*saneMutex);
      outcome = scanning::RunScan(*device, request, job->cancel, progress, image);
    } catch (const std::bad_alloc&) {
      outcome = {scanning::ScanStatus::NoMemory, scanning::kScanTooLargeText};
    } catch (...) {
      outcome = {scanning::ScanStatus::DeviceError, "The scanner reported a problem."};
    }
    {
      std::lock_guard<std::mutex> lock(job->mutex);
      // Only a live job reports: a finished image becomes XferReady, a failure an Error with its
      // message, and a cancel nothing. outcome and done are set in every case, under the lock,
      // before waiters are notified.
      if (!job->abandoned && !job->cancel.load()) {
        if (outcome.status == scanning::ScanStatus::Ok) {
          job->image = std::move(image);
          queue->Push(EventQueue::Kind::XferReady);
        } else if (outcome.status != scanning::ScanStatus::Cancelled) {
          queue->Push(EventQueue::Kind::Error, outcome.message);
        }
      }
      job->outcome = outcome;
      job->done = true;
    }
    job->cv.notify_all();
  });
}

// Returns true when no worker is left or it finished and was joined, and false when it had to be
// detached.
bool SourceManager::StopWorker() {
  Source& s = *m_source;
  if (!s.job) return true;
  std::shared_ptr<Job> job = s.job;
  bool done;
  {
    std::unique_lock<std::mutex> lock(job->mutex);
    done = job->done;
  }
  if (!done) {
    // The worker looks at the flag around every read and cancels the scan itself, on its own
    // thread. A backend's cancel tears down what its read is using (the test backend closes
    // the pipe the read is waiting on, and that descriptor number can be reused at once), so
    // it is called from here only for a read that does not come back on its own.
    job->cancel.store(true);
    // The second wait gets whatever remains of m_stopTimeout from the start of the stop, never
    // less than zero; with 5000 ms and 1200 already spent, for example, it waits up to 3800 ms.
    const auto waitStart = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(job->mutex);
    done = job->cv.wait_for(lock, CancelGrace(), [&] { return job->done; });
    if (!done) {
      lock.unlock();
      // Called without m_saneMutex, since the worker holds it throughout the scan.
      m_sane.Cancel(s.handle);  // the standard allows it from any thread
      lock.lock();
      const auto left = m_stopTimeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - waitStart);
      done = job->cv.wait_for(lock, std::max(left, std::chrono::milliseconds(0)), [&] { return job->done; });
    }
    if (!done) job->abandoned = true;  // it can never reach a hook again
  }
  if (done) {
    if (s.worker.joinable()) s.worker.join();
    s.job.reset();
    return true;
  }
  if (s.worker.joinable()) s.worker.detach();
  return false;
}

// Called when a worker could not be stopped. m_abandoned makes every later call fail, and the
// Message hook tells the application once.
void SourceManager::Abandon() {
  m_abandoned = true;
  HookMessage(kStoppedRespondingText);
  // The device and its handle stay with the stuck thread for the rest of the process;
  // nothing here may touch them again.
  static auto* keptForStuckThreads = new std::vector<std::unique_ptr<scanning::SaneDevice>>();
  // Moving the wrapper out empties m_source->sane, and the handle is cleared, so Source no longer
  // refers to the device.
  keptForStuckThreads->push_back(std::move(m_source->sane));
  m_source->handle = nullptr;
}

// Always succeeds and returns to state 4: pending events and any waiting image are dropped, and a
// worker that cannot be stopped leads to Abandon.
TW_UINT16 SourceManager::Disable() {
  Source& s = *m_source;
  const bool stopped = StopWorker();
  s.imageWaiting = false;
  m_queue->Clear();
  HookProgress(101);
  s.state = 4;
  if (!stopped) Abandon();
  return TWRC_SUCCESS;
}

// Only this library's wake message is claimed; every other message goes back as TWRC_NOTDSEVENT
// with MSG_NULL.
TW_UINT16 SourceManager::ProcessEvent(TW_MEMREF data) {
  if (!data) return FailSource(TWCC_BADVALUE);
  TW_EVENT ev = Load<TW_EVENT>(data);
  ev.TWMessage = MSG_NULL;
  bool ours = false;
  if (ev.pEvent) {
    const TW_KVMSG kv = Load<TW_KVMSG>(ev.pEvent);
    ours = kv.Kind == KV_MSG_SOURCE_WAKE;
  }
  if (!ours) {
    Store(data, ev);
    return TWRC_NOTDSEVENT;
  }
  Source& s = *m_source;
  EventQueue::Item item;
  // One item is popped per wake, and each push woke the application once, so every item gets its
  // own wake. An empty queue still claims the wake, with MSG_NULL.
  if (m_queue->Pop(item)) {
    switch (item.kind) {
      case EventQueue::Kind::Progress: HookProgress(item.percent); break;
      case EventQueue::Kind::Error:
        // Sends progress 101, as every end of a scan does, shows the text, and then asks the
        // application to close the source.
        HookProgress(101);
        HookMessage(item.text.c_str());
        ev.TWMessage = MSG_CLOSEDSREQ;
        break;
      case EventQueue::Kind::XferReady:
        HookProgress(101);
        // XferReady is honoured only while the source is enabled with a job. The worker pushed it
        // just before finishing, so the join returns promptly, and state 6 offers the image.
        if (s.state == 5 && s.job) {
          if (s.worker.joinable()) s.worker.join();
          s.imageWaiting = true;
          s.state = 6;
          ev.TWMessage = MSG_XFERREADY;
        }
        break;
      case EventQueue::Kind::CloseRequest:
        HookProgress(101);
        ev.TWMessage = MSG_CLOSEDSREQ;
        break;
    }
  }
  Store(data, ev);
  return TWRC_DSEVENT;
}

// GET reports one pending transfer while an image waits. ENDXFER and RESET both drop the image,
// return to state 5 with a count of 0 and queue a close request, so the application is asked to
// close the source after its single image.
TW_UINT16 SourceManager::PendingTransfers(TW_UINT16 msg, TW_MEMREF data) {
  Source& s = *m_source;
  TW_PENDINGXFERS pending{};
  if (msg == MSG_GET) {
    pending.Count = s.imageWaiting ? 1 : 0;
    if (data) Store(data, pending);
    return TWRC_SUCCESS;
  }
  // One image per enable: nothing is left after this one.
  s.imageWaiting = false;
  if (s.job) s.job->image = scanning::ScanImage{};
  s.state = 5;
  pending.Count = 0;
  if (data) Store(data, pending);
  m_queue->Push(EventQueue::Kind::CloseRequest);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::ImageInfo(TW_MEMREF data) {
  if (!data) return FailSource(TWCC_BADVALUE);
  Source& s = *m_source;
  if (!s.job) return FailSource(TWCC_SEQERROR);
  const scanning::ScanImage& img = s.job->image;
  TW_IMAGEINFO info{};
  // Resolution is reported in the current units; for example, 300 dpi with centimetres is sent as
  // MakeFix32 of about 118.11.
  info.XResolution = MakeFix32(UnitsFromDpi(img.xDpi, s.caps.units));
  info.YResolution = MakeFix32(UnitsFromDpi(img.yDpi, s.caps.units));
  info.ImageWidth = static_cast<TW_INT32>(img.width);
  info.ImageLength = static_cast<TW_INT32>(img.height);
  TW_INT16 bits[8] = {};
  switch (img.kind) {
    case scanning::PixelKind::Rgb:
      info.SamplesPerPixel = 3;
      bits[0] = bits[1] = bits[2] = 8;
      info.BitsPerPixel = 24;
      info.PixelType = TWPT_RGB;
      break;
    case scanning::PixelKind::Gray:
      info.SamplesPerPixel = 1;
      bits[0] = 8;
      info.BitsPerPixel = 8;
      info.PixelType = TWPT_GRAY;
      break;
    case scanning::PixelKind::Bw:
      info.SamplesPerPixel = 1;
      bits[0] = 1;
      info.BitsPerPixel = 1;
      info.PixelType = TWPT_BW;
      break;
  }
  std::memcpy(info.BitsPerSample, bits, sizeof bits);
  info.Planar = 0;
  info.Compression = TWCP_NONE;
  Store(data, info);
  return TWRC_SUCCESS;
}

// The image is turned into a DIB block that the application owns from here on; the stored image is
// then released, and state 7 is reported as TWRC_XFERDONE. When BuildDib fails, both the image and
// state 6 stay.
TW_UINT16 SourceManager::NativeTransfer(TW_MEMREF data) {
  if (!data) return FailSource(TWCC_BADVALUE);
  Source& s = *m_source;
  if (!s.job || !s.imageWaiting) return FailSource(TWCC_SEQERROR);
  void* dib = scanning::BuildDib(s.job->image);
  if (!dib) return FailSource(TWCC_LOWMEMORY);
  Store<TW_HANDLE>(data, dib);
  s.job->image = scanning::ScanImage{};
  s.imageWaiting = false;
  s.state = 7;
  return TWRC_XFERDONE;
}

// ---------------------------------------------------------------- capabilities

TW_UINT16 SourceManager::Capability(TW_UINT16 msg, TW_MEMREF data) {
  if (!data) return FailSource(TWCC_BADVALUE);
  Source& s = *m_source;
  TW_CAPABILITY cap = Load<TW_CAPABILITY>(data);
  const TW_UINT16 id = cap.Cap;
  CapState& c = s.caps;
  const CapState& d = s.defaults;
  const bool known =
      std::find(kSupportedCaps, kSupportedCaps + kSupportedCapCount, id) != kSupportedCaps + kSupportedCapCount;
  // Capabilities missing from kSupportedCaps fail with TWCC_BADCAP, whatever the message.
  if (!known) return FailSource(TWCC_BADCAP);

  // RESET puts a value back to its default and then answers as GETCURRENT. Without a separate Y
  // resolution, Y is kept equal to X.
  if (msg == MSG_RESET) {
    switch (id) {
      case ICAP_UNITS: c.units = d.units; break;
      case ICAP_XRESOLUTION:
        c.xDpi = d.xDpi;
        if (!s.sane->HasYResolution()) c.yDpi = c.xDpi;
        break;
      case ICAP_YRESOLUTION: c.yDpi = s.sane->HasYResolution() ? d.yDpi : c.xDpi; break;
      case ICAP_PIXELTYPE: c.pixelType = d.pixelType; break;
      default: break;
    }
    msg = MSG_GETCURRENT;
  }

  if (msg == MSG_SET) {
    // Only a single value is accepted; read-only capabilities fall to the default branch.
    if (cap.ConType != TWON_ONEVALUE || !cap.hContainer) return FailSource(TWCC_BADVALUE);
    const TW_ONEVALUE one = Load<TW_ONEVALUE>(cap.hContainer);
    const TW_UINT32 item = one.Item;
    switch (id) {
      case ICAP_UNITS:
        if (one.ItemType != TWTY_UINT16 || (item != TWUN_INCHES && item != TWUN_CENTIMETERS))
          return FailSource(TWCC_BADVALUE);
        c.units = static_cast<TW_UINT16>(item);
        return TWRC_SUCCESS;
      case ICAP_PIXELTYPE:
        if (one.ItemType != TWTY_UINT16 || !ValidPixelType(static_cast<TW_UINT16>(item)) || item > 0xFFFF ||
            !s.sane->Offers(KindOf(static_cast<TW_UINT16>(item))))
          return FailSource(TWCC_BADVALUE);
        c.pixelType = static_cast<TW_UINT16>(item);
        return TWRC_SUCCESS;
      case ICAP_XFERMECH:
        if (one.ItemType != TWTY_UINT16 || item != TWSX_NATIVE) return FailSource(TWCC_BADVALUE);
        return TWRC_SUCCESS;
      case CAP_XFERCOUNT: {
        if (one.ItemType != TWTY_INT16) return FailSource(TWCC_BADVALUE);
        const auto count = static_cast<TW_INT16>(item & 0xFFFF);
        // Only a count of -1 or 1 fits one image per enable; any other count is not stored and is
        // answered with TWRC_CHECKSTATUS.
        return count == -1 || count == 1 ? TWRC_SUCCESS : TWRC_CHECKSTATUS;
      }
      case ICAP_XRESOLUTION:
      case ICAP_YRESOLUTION: {
        if (one.ItemType != TWTY_FIX32) return FailSource(TWCC_BADVALUE);
        // The value is in the current units; it is converted to dpi and snapped to what the device
        // offers, and a difference above 0.001 dpi is reported as TWRC_CHECKSTATUS. Example: 150
        // per inch that the device snaps to 200 is stored as 200 with CHECKSTATUS.
        const double perUnit = FromFix32(Fix32FromBits(item));
        if (!(perUnit > 0)) return FailSource(TWCC_BADVALUE);
        const double dpi = DpiFromUnits(perUnit, c.units);
        const double snapped = s.sane->SnapResolution(dpi);
        if (id == ICAP_XRESOLUTION) {
          c.xDpi = snapped;
          if (!s.sane->HasYResolution()) c.yDpi = snapped;
        } else if (s.sane->HasYResolution()) {
          c.yDpi = snapped;
        } else {
          return std::fabs(c.xDpi - dpi) > 1e-3 ? TWRC_CHECKSTATUS : TWRC_SUCCESS;  // Y follows X here
        }
        return std::fabs(snapped - dpi) > 1e-3 ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
      }
      default: return FailSource(TWCC_BADVALUE);  // read-only
    }
  }

  // GET, GETCURRENT, GETDEFAULT: answer one value (an array for the list of capabilities).
  const CapState& v = msg == MSG_GETDEFAULT ? d : c;
  // The array is a 2-byte item type, a 4-byte count and the ids: 6 + 2 × 10 = 26 bytes for the ten
  // listed ids. The malloc'd block goes to the caller in hContainer.
  if (id == CAP_SUPPORTEDCAPS) {
    const std::size_t bytes = 2 + 4 + 2 * static_cast<std::size_t>(kSupportedCapCount);
    auto* block = static_cast<std::uint8_t*>(std::malloc(bytes));
    if (!block) return FailSource(TWCC_LOWMEMORY);
    const TW_UINT16 type = TWTY_UINT16;
    const TW_UINT32 count = static_cast<TW_UINT32>(kSupportedCapCount);
    std::memcpy(block, &type, 2);
    std::memcpy(block + 2, &count, 4);
    std::memcpy(block + 6, kSupportedCaps, 2 * static_cast<std::size_t>(kSupportedCapCount));
    cap.ConType = TWON_ARRAY;
    cap.hContainer = block;
    Store(data, cap);
    return TWRC_SUCCESS;
  }
  // GETDEFAULT reads the defaults and the other GETs read the current values, but conversions
  // always use the current units.
  TW_ONEVALUE one{};
  switch (id) {
    case ICAP_UNITS:
      one.ItemType = TWTY_UINT16;
      one.Item = v.units;
      break;
    case ICAP_PIXELTYPE:
      one.ItemType = TWTY_UINT16;
      one.Item = v.pixelType;
      break;
    case ICAP_XFERMECH:
      one.ItemType = TWTY_UINT16;
      one.Item = TWSX_NATIVE;
      break;
    case CAP_XFERCOUNT:
      one.ItemType = TWTY_INT16;
      one.Item = 1;
      break;
    case CAP_UICONTROLLABLE:
      one.ItemType = TWTY_BOOL;
      one.Item = 1;
      break;
    case ICAP_XRESOLUTION:
      one.ItemType = TWTY_FIX32;
      one.Item = Fix32Bits(MakeFix32(UnitsFromDpi(v.xDpi, c.units)));
      break;
    case ICAP_YRESOLUTION:
      one.ItemType = TWTY_FIX32;
      one.Item = Fix32Bits(MakeFix32(UnitsFromDpi(v.yDpi, c.units)));
      break;
    // Bed size in the current units; for example, 254 mm is 10 inches or 25.4 centimetres.
    case ICAP_PHYSICALWIDTH:
      one.ItemType = TWTY_FIX32;
      one.Item = Fix32Bits(MakeFix32(s.bedWidthMm / MmPerUnit(c.units)));
      break;
    case ICAP_PHYSICALHEIGHT:
      one.ItemType = TWTY_FIX32;
      one.Item = Fix32Bits(MakeFix32(s.bedHeightMm / MmPerUnit(c.units)));
      break;
    default: return FailSource(TWCC_BADCAP);
  }
  // The container is malloc'd and goes to the caller with the capability.
  void* block = std::malloc(sizeof(TW_ONEVALUE));
  if (!block) return FailSource(TWCC_LOWMEMORY);
  Store(block, one);
  cap.ConType = TWON_ONEVALUE;
  cap.hContainer = block;
  Store(data, cap);
  return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::Layout(TW_UINT16 msg, TW_MEMREF data) {
  if (!data) return FailSource(TWCC_BADVALUE);
  Source& s = *m_source;
  CapState& c = s.caps;
  // RESET selects the whole bed and then answers like GET.
  if (msg == MSG_RESET) {
    c.leftMm = c.topMm = 0;
    c.rightMm = s.bedWidthMm;
    c.bottomMm = s.bedHeightMm;
    msg = MSG_GET;
  }
  const double mmPerUnit = MmPerUnit(c.units);
  if (msg == MSG_SET) {
    const TW_IMAGELAYOUT layout = Load<TW_IMAGELAYOUT>(data);
    const TW_FRAME f = layout.Frame;
    // The frame is converted to millimetres and must start at or after 0 and have a positive size.
    // Right and bottom are cut to the bed; that fails only if it empties the frame, and otherwise
    // gives TWRC_CHECKSTATUS. Example in inches: Left 1, Right 12 on a 254 mm bed gives 25.4 to
    // 254 mm with CHECKSTATUS.
    const double l = FromFix32(f.Left) * mmPerUnit, t = FromFix32(f.Top) * mmPerUnit;
    const double r = FromFix32(f.Right) * mmPerUnit, b = FromFix32(f.Bottom) * mmPerUnit;
    if (l < 0 || t < 0 || !(l < r) || !(t < b)) return FailSource(TWCC_BADVALUE);
    const double cr = std::min(r, s.bedWidthMm), cb = std::min(b, s.bedHeightMm);
    if (!(l < cr) || !(t < cb)) return FailSource(TWCC_BADVALUE);
    c.leftMm = l;
    c.topMm = t;
    c.rightMm = cr;
    c.bottomMm = cb;
    return cr != r || cb != b ? TWRC_CHECKSTATUS : TWRC_SUCCESS;
  }
  TW_IMAGELAYOUT layout{};
  TW_FRAME f{};
  // GETDEFAULT always answers with the whole bed; document, page and frame numbers are reported as
  // 1.
  if (msg == MSG_GETDEFAULT) {
    f.Left = MakeFix32(0);
    f.Top = MakeFix32(0);
    f.Right = MakeFix32(s.bedWidthMm / mmPerUnit);
    f.Bottom = MakeFix32(s.bedHeightMm / mmPerUnit);
  } else {
    f.Left = MakeFix32(c.leftMm / mmPerUnit);
    f.Top = MakeFix32(c.topMm / mmPerUnit);
    f.Right = MakeFix32(c.rightMm / mmPerUnit);
    f.Bottom = MakeFix32(c.bottomMm / mmPerUnit);
  }
  layout.Frame = f;
  layout.DocumentNumber = 1;
  layout.PageNumber = 1;
  layout.FrameNumber = 1;
  Store(data, layout);
  return TWRC_SUCCESS;
}

// ---------------------------------------------------------------- hooks

void SourceManager::HookBusy(bool on) {
  // Each hook call raises m_hookDepth, so Entry refuses calls made while the hook runs, apart from
  // the claimed wake.
  if (!m_hasHooks || !m_hooks.Busy) return;
  ++m_hookDepth;
  m_hooks.Busy(m_hooks.Context, on ? 1 : 0);
  --m_hookDepth;
}

void SourceManager::HookProgress(int percent) {
  if (!m_hasHooks || !m_hooks.Progress) return;
  ++m_hookDepth;
  // The window is the open source's, and otherwise the manager's.
  m_hooks.Progress(m_hooks.Context, m_source ? m_source->window : m_window, percent);
  --m_hookDepth;
}

void SourceManager::HookMessage(const char* text) {
  if (!m_hasHooks || !m_hooks.Message) return;
  ++m_hookDepth;
  m_hooks.Message(m_hooks.Context, m_source ? m_source->window : m_window, text);
  --m_hookDepth;
}

}  // namespace scanning
