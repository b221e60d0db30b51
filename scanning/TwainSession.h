// CTwainSession drives TWAIN 1.x scanning for a window: it loads the source manager at run
// time, keeps the TWAIN state (1 to 7) in step with every call it makes, lets the user
// pick a source, opens and enables the default source, and runs native transfers, handing
// each picture (a malloc block holding a packed DIB) to its owner through OnImage.
// An owner derives from it and overrides the virtual operations.
#pragma once

#include "scanning/DsmLoader.h"
#include "scanning/TwainHost.h"
#include "scanning/twain.h"

namespace scanning {

// Rounded half away from zero, clamped to the representable range first.
TW_FIX32 ToFix32(double x);

}  // namespace scanning

class CTwainSession {
public:
  // The process-wide items live in `process`; the host gives windows and the modal loop.
  explicit CTwainSession(scanning::TwainProcess& process, scanning::ITwainHost* host = nullptr);
  virtual ~CTwainSession();
  CTwainSession(const CTwainSession&) = delete;
  CTwainSession& operator=(const CTwainSession&) = delete;

  void SetHost(scanning::ITwainHost* host) { m_host = host; }
  // Hooks the source manager uses for its dialogs; handed over when the manager opens.
  void SetUiHooks(const KV_DSMHOOKS* hooks) { m_hooks = hooks; }
  void SetDefaultParent(void* window) { m_defaultParent = window; }

  bool IsAvailable();
  int GetState() const { return m_state; }
  void SetShowUI(int show) { m_showUI = show; }
  TW_UINT16 GetLastReturnCode() const { return m_lastRc; }

  bool SelectSource(void* window = nullptr);
  bool BeginAcquire(void* window = nullptr);
  // Returns whether the source could be enabled (the loop then ran).
  bool Acquire(void* window = nullptr);
  bool FilterMessage(const TW_KVMSG* message);
  bool DropToState(int target, void* window = nullptr);
  bool CloseSource();

  bool SetXResolution(double x);
  bool SetPixelType(int type);
  bool SetUnits(int units);
  bool SetImageLayout(double left, double top, double width, double height);

protected:
  virtual bool NegotiateCapabilities();
  virtual void OnTransferReady(const TW_KVMSG* message);
  virtual void OnCloseRequest();
  // The handle is a malloc block; an override owns it and must free() it.
  virtual void OnImage(TW_HANDLE handle);
  virtual void OnStateChange(int state);
  virtual void OnError(int code);

  void SetState(int n);
  void* ResolveParent(void* window);
  bool LoadSourceManager();
  bool OpenSourceManager(void* window);
  bool OpenDefaultSource();
  bool EnableSource(void* window);
  bool DisableSource();
  bool CloseSourceManager(void* window);
  bool UnloadSourceManager();
  bool EndTransfer();
  bool AbortAllTransfers();
  void ModalEventLoop();
  bool SetCapOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value);
  bool SetCapFix32(TW_UINT16 cap, double value);
  bool CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  bool CallManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 GetConditionCode();

private:
  scanning::TwainProcess& m_process;
  scanning::ITwainHost* m_host;
  const KV_DSMHOOKS* m_hooks = nullptr;

  int m_state = 0;
  int m_savedState = 1;
  TW_IDENTITY m_appId;
  TW_UINT16 m_lastRc = TWRC_SUCCESS;
  TW_USERINTERFACE m_ui{};
  int m_showUI = 1;
  TW_PENDINGXFERS m_pending{};
  void* m_defaultParent = nullptr;

  KV_PARENT m_parentRecord{};  // the "window handle" handed to the manager
  void* m_uiWindow = nullptr;  // the window behind m_ui.hParent
  bool m_inModalLoop = false;
};
