// The program's TWAIN session: every source it opens is asked for the program's scan
// settings, and each transferred picture goes to the scanning commands. It belongs to the
// scanning commands of the main window, which make it once the window exists and bring it
// down to state 1 before the window's children go.
#pragma once

#include <functional>

#include "scanning/TwainSession.h"
#include "shell/ScanCommands.h"

namespace shell {

// The settings asked of every source (TWAIN values): inches, 300 pixels per inch across,
// colour, and a frame of 8.75 x 12 inches from the top-left corner. The vertical resolution
// is left to the source.
inline constexpr double kScanResolution = 300.0;
inline constexpr double kScanFrameLeft = 0.0;
inline constexpr double kScanFrameTop = 0.0;
inline constexpr double kScanFrameWidth = 8.75;
inline constexpr double kScanFrameHeight = 12.0;

class ScanSession final : public CTwainSession, public IScanSession {
public:
  explicit ScanSession(scanning::TwainProcess& process, scanning::ITwainHost* host = nullptr)
      : CTwainSession(process, host) {}
  // Where transferred pictures go (the handle is the receiver's to free); without a
  // receiver they are freed here.
  void SetImageReceiver(std::function<void(TW_HANDLE)> receiver) { m_receiver = std::move(receiver); }

  // IScanSession: the session's own operations, each window argument left to the default
  // parent.
  bool IsAvailable() override { return CTwainSession::IsAvailable(); }
  int GetState() const override { return CTwainSession::GetState(); }
  bool DropToState(int target) override { return CTwainSession::DropToState(target); }
  bool SelectSource() override { return CTwainSession::SelectSource(); }
  void SetShowUI(int show) override { CTwainSession::SetShowUI(show); }
  bool BeginAcquire() override { return CTwainSession::BeginAcquire(); }
  bool Acquire() override { return CTwainSession::Acquire(); }
  bool CloseSource() override { return CTwainSession::CloseSource(); }

protected:
  // Each setting is asked for in turn and a refusal is let pass: a source that cannot do one
  // of them is used with its own.
  bool NegotiateCapabilities() override;
  void OnImage(TW_HANDLE handle) override;

private:
  std::function<void(TW_HANDLE)> m_receiver;
};

}  // namespace shell
