// What the step window, its panels and the application's commands ask of the main window.
// The main window implements it; window tests that host a step window without one fake it.
#pragma once

class CKorvalisView;

namespace shell {

class IMainWindow {
public:
  virtual ~IMainWindow() = default;

  // The three columns again (the step panel's ideal width changed).
  virtual void LayoutColumns() = 0;
  // Exit: asks the window to close, as its close box does.
  virtual void CloseMainWindow() = 0;
  // The glass palette usable or greyed.
  virtual void EnablePalette(bool enable) = 0;
  // The pattern view; null while there is none.
  virtual CKorvalisView* PatternView() const = 0;
  // Paste as the bring-in panel's button does it: the clipboard's picture taken in without
  // asking the command's enabled state first.
  virtual void PastePicture() = 0;
};

}  // namespace shell
