/*
 * Drives one application-side TWAIN session through states 1 to 7. Every call to the source
 * manager goes through CallManager or CallSource, and those two move m_state according to the
 * message and its return code. The step methods each advance or retreat one state and judge
 * success by reading m_state afterwards. DropToState chains the retreating steps, and
 * SelectSource, BeginAcquire and Acquire record the state on entry and drop back to it. The loaded
 * library and its entry point live in the shared TwainProcess, so sessions of one process reuse
 * them. During a scan, FilterMessage feeds window messages to the source, and the state changes
 * this causes end the host's modal loop through SetState.
 */
#include "scanning/TwainSession.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kPrepareErrorText = "Internal error while preparing for TWAIN acquire.";

// Zero-fills all 34 bytes and copies at most 33, so the field stays terminated even when text is
// longer.
void SetStr32(char (&dst)[34], const char* text) {
  std::memset(dst, 0, sizeof dst);
  std::strncpy(dst, text, sizeof dst - 1);
}

// This identity goes out as the origin of every call; Id starts at 0, and
// SourceManager::OpenManager writes the Id it assigns back into it, which Dispatch then requires
// on each later call.
TW_IDENTITY MakeApplicationIdentity() {
  TW_IDENTITY id{};
  id.Id = 0;
  TW_VERSION v{};
  v.MajorNum = 1;
  v.MinorNum = 0;
  v.Language = TWLG_USA;
  v.Country = TWCY_USA;
  SetStr32(v.Info, "<?>");
  id.Version = v;
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 7;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  SetStr32(id.Manufacturer, "<?>");
  SetStr32(id.ProductFamily, "<?>");
  SetStr32(id.ProductName, "<?>");
  return id;
}

}  // namespace

namespace scanning {

// Example: 1.5 scales to 98304, and after the half is added it truncates back to 98304, giving
// Whole 1 and Frac 0x8000. For -1.5, -98304.5 truncates to -98304, giving Whole -2 and Frac
// 0x8000, which reads back as -2 + 0.5. NaN is taken as 0. Rounding comes before clamping, so the
// clamp also catches the added half.
TW_FIX32 ToFix32(double x) {
  // x * 65536 must fit 32 bits before it is converted; beyond that it is clamped.
  constexpr double kMax = 2147483647.0;
  constexpr double kMin = -2147483648.0;
  double v = std::isnan(x) ? 0.0 : x * 65536.0;
  v = v >= 0 ? v + 0.5 : v - 0.5;
  if (v > kMax) v = kMax;
  if (v < kMin) v = kMin;
  const auto bits = static_cast<std::int32_t>(v);
  TW_FIX32 f;
  f.Whole = static_cast<TW_INT16>(bits >> 16);
  f.Frac = static_cast<TW_UINT16>(static_cast<std::uint32_t>(bits) & 0xFFFFu);
  return f;
}

}  // namespace scanning

// ShowUI starts on. SetState(1) runs during construction, so a derived class's OnStateChange is
// not reached for this first state.
CTwainSession::CTwainSession(scanning::TwainProcess& process, scanning::ITwainHost* host)
    : m_process(process), m_host(host), m_appId(MakeApplicationIdentity()) {
  m_ui.ShowUI = 1;
  m_ui.ModalUI = 0;
  m_ui.hParent = nullptr;
  SetState(1);
}

// Closes the manager, which first disables and closes an open source, then unloads the library;
// each step acts only when m_state is in its range.
CTwainSession::~CTwainSession() {
  CloseSourceManager(nullptr);
  UnloadSourceManager();
}

// m_process.availability caches a process-wide answer: 0 means not yet probed, 1 loadable and -1
// not. An existing entry point answers at once; otherwise the first probe loads the library, which
// also moves this session to state 2.
bool CTwainSession::IsAvailable() {
  if (m_process.entry) return true;
  if (m_process.availability == 0) m_process.availability = LoadSourceManager() ? 1 : -1;
  return m_process.availability > 0;
}

// Leaving states 5 to 7 for a lower state while ModalEventLoop runs ends the host's nested loop.
// m_state is stored before ExitModalLoop, so the loop's own check reads the new value.
// OnStateChange hears every call, including a repeat of the same state.
void CTwainSession::SetState(int n) {
  const bool dropped = n < 5 && m_state >= 5;
  m_state = n;
  if (dropped && m_inModalLoop && m_host) m_host->ExitModalLoop();
  OnStateChange(n);
}

// Tries the given window, then the default parent, then the host's main window, and otherwise
// returns null.
void* CTwainSession::ResolveParent(void* window) {
  if (window) return window;
  if (m_defaultParent) return m_defaultParent;
  return m_host ? m_host->MainWindow() : nullptr;
}

// ---------------------------------------------------------------- calls

bool CTwainSession::CallManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // Without an entry point nothing is called, and m_lastRc keeps its old value.
  if (!m_process.entry) return false;
  const TW_UINT16 rc = m_process.entry(&m_appId, nullptr, dg, dat, msg, data);
  m_lastRc = rc;
  // The state moves only on success; a failed OPENDSM leaves the session in state 2, which
  // OpenSourceManager then reports.
  if (rc == TWRC_SUCCESS && dg == DG_CONTROL) {
    if (dat == DAT_PARENT && msg == MSG_OPENDSM)
      SetState(3);
    else if (dat == DAT_PARENT && msg == MSG_CLOSEDSM)
      SetState(2);
    else if (dat == DAT_IDENTITY && msg == MSG_OPENDS)
      SetState(4);
  }
  return rc == TWRC_SUCCESS;
}

bool CTwainSession::CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  if (!m_process.entry) return false;
  const TW_UINT16 rc = m_process.entry(&m_appId, &m_process.sourceIdentity, dg, dat, msg, data);
  m_lastRc = rc;
  // Status calls are left out so that a failing status read does not start another one. Event
  // calls are left out because every message not meant for the source returns TWRC_NOTDSEVENT,
  // which would otherwise cost a status call per window message.
  if (rc != TWRC_SUCCESS && dat != DAT_STATUS && dat != DAT_EVENT) {
    (void)GetConditionCode();  // read so the source clears it; not used further
    m_lastRc = rc;
  }
  // The source writes its answer into the TW_EVENT, so it is read back from data after the call.
  // CLOSEDSREQ sets state 5, which does not by itself end the modal loop; FilterMessage then calls
  // OnCloseRequest, and the resulting drop below 5 does.
  if (dg == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
    TW_EVENT ev;
    std::memcpy(&ev, data, sizeof ev);
    if (ev.TWMessage == MSG_XFERREADY)
      SetState(6);
    else if (ev.TWMessage == MSG_CLOSEDSREQ)
      SetState(5);
  } else if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS && msg == MSG_RESET) {
    if (rc == TWRC_SUCCESS) SetState(5);
  } else if (dg == DG_CONTROL && dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER) {
    // After ENDXFER the source reports how many transfers remain: 0 returns to state 5, and more
    // stays at 6. A failed ENDXFER still takes states 6 and 7 down to 5.
    if (rc == TWRC_SUCCESS) {
      TW_PENDINGXFERS pending;
      std::memcpy(&pending, data, sizeof pending);
      SetState(pending.Count != 0 ? 6 : 5);
    } else if (m_state > 5) {
      SetState(5);
    }
  } else if (dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_DISABLEDS) {
    if (rc == TWRC_SUCCESS) SetState(4);
  } else if (dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS) {
    // TWRC_CHECKSTATUS counts as an enabled source, both here and in the return value below.
    if (rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS) SetState(5);
  } else if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS) {
    if (rc == TWRC_SUCCESS) SetState(3);
  } else if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER && msg == MSG_GET) {
    // A finished and a cancelled transfer both put the session in state 7, which EndTransfer then
    // has to close; any other result stays at 6.
    SetState(rc == TWRC_XFERDONE || rc == TWRC_CANCEL ? 7 : 6);
  }
  if (dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS)
    return rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
  return rc == TWRC_SUCCESS;
}

// Below state 3 there is no manager to ask, so TWCC_SEQERROR comes back without a call. From state
// 4 the source is asked, and in state 3 the manager. The entry point is called directly rather
// than through CallSource, so m_lastRc and m_state stay untouched; a failing status call gives
// TWCC_BUMMER.
TW_UINT16 CTwainSession::GetConditionCode() {
  if (m_state < 3 || !m_process.entry) return TWCC_SEQERROR;
  TW_STATUS status{};
  const TW_UINT16 rc =
      m_state >= 4 ? m_process.entry(&m_appId, &m_process.sourceIdentity, DG_CONTROL, DAT_STATUS, MSG_GET, &status)
                   : m_process.entry(&m_appId, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  if (rc != TWRC_SUCCESS) return TWCC_BUMMER;
  return status.ConditionCode;
}

// ---------------------------------------------------------------- steps

bool CTwainSession::LoadSourceManager() {
  // A library that is already loaded (state 2 or higher) counts as success without asking the
  // loader again.
  if (m_state >= 2) return true;
  scanning::IDsmLoader& loader = m_process.loader;
  if (!loader.Exists()) {
    m_process.module = nullptr;
    m_process.entry = nullptr;
    return false;
  }
  // Each failure below returns false without changing the state, and IsAvailable then records -1
  // for the whole process.
  void* module = loader.Open();
  if (!module) {
    m_process.entry = nullptr;
    return false;
  }
  DSMENTRYPROC entry = loader.Symbol(module);
  if (!entry) {
    loader.Close(module);
    m_process.module = nullptr;
    return false;
  }
  // Only a complete load publishes the module and entry point and marks the process as available.
  m_process.module = module;
  m_process.entry = entry;
  m_process.availability = 1;
  SetState(2);
  return true;
}

// The manager receives the address of a pointer to m_parentRecord, which is the form
// SourceManager::OpenManager reads back. Success is read from m_state, so when the manager is
// already open the repeated OPENDSM fails but the function still reports true.
bool CTwainSession::OpenSourceManager(void* window) {
  m_parentRecord.Size = sizeof(KV_PARENT);
  m_parentRecord.Window = ResolveParent(window);
  m_parentRecord.Hooks = m_hooks;
  if (LoadSourceManager()) {
    KV_PARENT* handle = &m_parentRecord;
    CallManager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &handle);
  }
  return m_state >= 3;
}

// Only state 3 may open a source. An Id of 0 with an empty ProductName asks for the default
// source, which SourceManager::OpenSource resolves to the stored default or the first device.
bool CTwainSession::OpenDefaultSource() {
  if (m_state != 3) return false;
  TW_IDENTITY& source = m_process.sourceIdentity;
  source.Id = 0;
  source.ProductName[0] = '\0';
  CallManager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
  return m_state == 4;
}

// The resolved window is kept in m_uiWindow so DisableSource can raise it again once the source's
// interface is gone. ModalUI is always 0 and ShowUI follows SetShowUI; m_ui's hParent points at
// the member m_parentRecord.
bool CTwainSession::EnableSource(void* window) {
  if (m_state != 4) return false;
  m_uiWindow = ResolveParent(window);
  m_parentRecord.Size = sizeof(KV_PARENT);
  m_parentRecord.Window = m_uiWindow;
  m_parentRecord.Hooks = m_hooks;
  m_ui.ShowUI = static_cast<TW_BOOL>(m_showUI != 0);
  m_ui.ModalUI = 0;
  m_ui.hParent = &m_parentRecord;
  CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui);
  return m_state == 5;
}

// Every state below 5 counts as success. In states 6 and 7 nothing is sent and false is returned,
// so DropToState lowers those states first.
bool CTwainSession::DisableSource() {
  if (m_state == 5) {
    CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui);
    if (m_host) m_host->BringToTop(m_uiWindow);
  }
  return m_state < 5;
}

// From state 5 the source is disabled first and then closed from 4; in states 6 and 7 nothing
// happens and false is returned.
bool CTwainSession::CloseSource() {
  if (m_state == 5) DisableSource();
  if (m_state == 4) CallSource(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_process.sourceIdentity);
  return m_state < 4;
}

// If the source could not be closed, CLOSEDSM is still sent, but SourceManager::CloseManager
// refuses it while a source is open, so false results.
bool CTwainSession::CloseSourceManager(void* window) {
  CloseSource();
  if (m_state >= 3) {
    m_parentRecord.Window = ResolveParent(window);
    KV_PARENT* handle = &m_parentRecord;
    CallManager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &handle);
  }
  return m_state < 3;
}

// Only state 2 unloads; from any higher state this returns false, so the manager has to be closed
// first.
bool CTwainSession::UnloadSourceManager() {
  if (m_state == 2) {
    if (m_process.module) m_process.loader.Close(m_process.module);
    m_process.module = nullptr;
    m_process.entry = nullptr;
    SetState(1);
  }
  return m_state == 1;
}

bool CTwainSession::EndTransfer() {
  // ENDXFER moves the session to 6 or 5, depending on the remaining count.
  if (m_state == 7) CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &m_pending);
  return m_state < 7;
}

bool CTwainSession::AbortAllTransfers() {
  // A transfer in progress is ended first so that the reset goes out from state 6.
  EndTransfer();
  if (m_state == 6) CallSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pending);
  return m_state < 6;
}

// Each pass runs the step for the current state and returns false as soon as a step fails to leave
// it, so a refusing source cannot loop. Example from 7 to 3: EndTransfer reaches 5 when nothing
// remains, DisableSource reaches 4 and CloseSource reaches 3. A target below 1 ends in the default
// branch.
bool CTwainSession::DropToState(int target, void* window) {
  while (m_state > target) {
    bool dropped;
    switch (m_state) {
      case 7: dropped = EndTransfer(); break;
      case 6: dropped = AbortAllTransfers(); break;
      case 5: dropped = DisableSource(); break;
      case 4: dropped = CloseSource(); break;
      case 3: dropped = CloseSourceManager(window); break;
      case 2: dropped = UnloadSourceManager(); break;
      default: return false;
    }
    if (!dropped) return false;
  }
  return true;
}

// ---------------------------------------------------------------- operations

bool CTwainSession::SelectSource(void* window) {
  // The state on entry is restored at the end, so a session that started unloaded is unloaded
  // again afterwards.
  const int start = m_state;
  void* parent = ResolveParent(window);
  bool result = false;
  if (!OpenSourceManager(parent)) {
    OnError(0);
  } else {
    // local is first filled with the default identity; only the USERSELECT call decides the
    // result, and a user cancel (TWRC_CANCEL) gives false.
    TW_IDENTITY local{};
    CallManager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &local);
    result = CallManager(DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &local);
  }
  DropToState(start, parent);
  return result;
}

bool CTwainSession::BeginAcquire(void* window) {
  // m_savedState is where Acquire later drops back to. Each step runs only when the session is
  // still below it, so a session already at state 4 skips both opening and NegotiateCapabilities
  // and goes straight to enabling.
  m_savedState = m_state;
  void* parent = ResolveParent(window);
  bool failed = false;
  if (m_state < 3 && !OpenSourceManager(parent)) {
    OnError(0);
    failed = true;
  }
  if (!failed && m_state < 4) {
    // Both failures report error 1. NegotiateCapabilities runs in state 4, the only state in which
    // the Set calls below are accepted.
    if (!OpenDefaultSource() || !NegotiateCapabilities()) {
      OnError(1);
      failed = true;
    }
  }
  if (!failed && m_state < 5 && !EnableSource(parent)) {
    OnError(2);
    failed = true;
  }
  // Any failure unwinds to the state on entry.
  if (failed) {
    DropToState(m_savedState, nullptr);
    return false;
  }
  return true;
}

// The parent window is disabled while the source runs and enabled again afterwards, then the
// session drops back to where BeginAcquire started. True is returned even when the loop ended
// because the application is quitting.
bool CTwainSession::Acquire(void* window) {
  void* parent = ResolveParent(window);
  if (!BeginAcquire(parent)) return false;
  if (m_host) m_host->EnableWindow(parent, false);
  ModalEventLoop();
  if (m_host) m_host->EnableWindow(parent, true);
  DropToState(m_savedState, nullptr);
  return true;
}

// Without a host there is no loop, and the session stays in state 5 or higher for the caller to
// drive through FilterMessage. The state is checked after each return of RunModalLoop, and
// SetState ends that loop whenever the state falls below 5.
void CTwainSession::ModalEventLoop() {
  if (!m_host) return;
  m_inModalLoop = true;
  while (m_state >= 5) {
    if (!m_host->RunModalLoop()) break;  // the application is quitting
  }
  m_inModalLoop = false;
}

// Below state 5 no source is enabled, so nothing is forwarded and false is returned. The result
// says whether the source claimed the message (TWRC_DSEVENT); by the time the callbacks run,
// CallSource has already set state 6 or 5 from the reply.
bool CTwainSession::FilterMessage(const TW_KVMSG* message) {
  if (m_state < 5) return false;
  TW_EVENT ev;
  ev.pEvent = const_cast<TW_KVMSG*>(message);
  ev.TWMessage = MSG_NULL;
  CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev);
  const bool result = m_lastRc == TWRC_DSEVENT;
  const TW_UINT16 what = ev.TWMessage;
  if (what == MSG_XFERREADY)
    OnTransferReady(message);
  else if (what == MSG_CLOSEDSREQ)
    OnCloseRequest();
  return result;
}

// ---------------------------------------------------------------- base behaviour

bool CTwainSession::NegotiateCapabilities() { return true; }

// Transfers while the source offers images. Each GET is followed by EndTransfer, which reads the
// remaining count and moves from 6 to 5 when it is 0, ending the loop; with SourceManager's source
// that happens after one image. The picture reaches OnImage only after its transfer is ended, so
// OnImage sees state 5 or 6.
void CTwainSession::OnTransferReady(const TW_KVMSG*) {
  while (m_state == 6) {
    TW_HANDLE handle = nullptr;
    CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    const TW_UINT16 rc = m_lastRc;
    if (rc != TWRC_XFERDONE && rc != TWRC_CANCEL) {
      // The transfer failed and the source still offers it: asking again could go on
      // for ever. Give the pending transfers up once and leave.
      AbortAllTransfers();
      break;
    }
    // A cancelled transfer's handle is dropped rather than passed to OnImage.
    if (rc != TWRC_XFERDONE) handle = nullptr;
    EndTransfer();
    if (handle) OnImage(handle);
  }
}

// CloseSource disables the source, which ends the modal loop through SetState, and then closes it,
// leaving state 3.
void CTwainSession::OnCloseRequest() { CloseSource(); }

// The base class discards each picture.
void CTwainSession::OnImage(TW_HANDLE handle) { std::free(handle); }

void CTwainSession::OnStateChange(int) {}

void CTwainSession::OnError(int) {}

// ---------------------------------------------------------------- capabilities

bool CTwainSession::SetCapOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value) {
  // Capabilities can only be set in state 4, between opening and enabling the source.
  if (m_state != 4) {
    OnError(3);
    return false;
  }
  void* container = nullptr;
  // An allocation failure offers Retry or Cancel through the host; with no host, or on Cancel,
  // false is returned without OnError.
  for (;;) {
    container = std::calloc(1, sizeof(TW_ONEVALUE));
    if (container) break;
    if (!m_host || !m_host->AskRetryCancel(kPrepareErrorText)) return false;
  }
  TW_ONEVALUE one;
  one.ItemType = itemType;
  one.Item = value;
  // SourceManager::Capability copies the container during the call, so it is freed straight
  // afterwards.
  std::memcpy(container, &one, sizeof one);
  TW_CAPABILITY capability;
  capability.Cap = cap;
  capability.ConType = TWON_ONEVALUE;
  capability.hContainer = container;
  const bool ok = CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
  std::free(container);
  return ok;
}

// The TW_FIX32 travels as its raw 32 bits in Item, and SourceManager::Capability turns them back
// with Fix32FromBits. Example: 300 becomes Whole 300 and Frac 0.
bool CTwainSession::SetCapFix32(TW_UINT16 cap, double value) {
  const TW_FIX32 f = scanning::ToFix32(value);
  TW_UINT32 bits;
  std::memcpy(&bits, &f, sizeof bits);
  return SetCapOneValue(cap, TWTY_FIX32, bits);
}

bool CTwainSession::SetXResolution(double x) { return SetCapFix32(ICAP_XRESOLUTION, x); }

bool CTwainSession::SetPixelType(int type) {
  return SetCapOneValue(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<TW_UINT16>(type));
}

bool CTwainSession::SetUnits(int units) {
  return SetCapOneValue(ICAP_UNITS, TWTY_UINT16, static_cast<TW_UINT32>(units));
}

// The frame is in the source's current units, and right and bottom come from width and height:
// left 1 with width 8 gives Right 9. Document, page and frame numbers are sent as 0. Accepted in
// state 4 only.
bool CTwainSession::SetImageLayout(double left, double top, double width, double height) {
  if (m_state != 4) {
    OnError(3);
    return false;
  }
  TW_IMAGELAYOUT layout{};
  TW_FRAME frame;
  frame.Left = scanning::ToFix32(left);
  frame.Top = scanning::ToFix32(top);
  frame.Right = scanning::ToFix32(left + width);
  frame.Bottom = scanning::ToFix32(top + height);
  layout.Frame = frame;
  layout.DocumentNumber = 0;
  layout.PageNumber = 0;
  layout.FrameNumber = 0;
  return CallSource(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout);
}
