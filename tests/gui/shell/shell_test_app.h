// The program's own application object, started as Korvalis starts, but in a sealed world:
// HOME, the settings folders, the documents folder and the program folder point into a
// temporary folder made for this test process; xdg-open and xdg-email on PATH are fakes
// that record their arguments; the file dialogs, the shell and the message boxes are the
// recording fakes of tests/support. Every test program of this folder runs under it.
#pragma once

#include <string>
#include <vector>

#include "shell/wx/KorvalisApp.h"
#include "support/FakeNotifier.h"
#include "support/FakeShell.h"

class ShellTestApp : public CKorvalisApp {
public:
  static ShellTestApp& Get();

  // The sealed world's folders (ending without "/").
  static const std::string& Root();
  static std::string Home() { return Root() + "/home"; }
  static std::string Documents() { return Home() + "/Documents"; }
  static std::string Patterns() { return Documents() + "/Patterns"; }
  static std::string ConfigFile() { return Home() + "/.config/Tandrel Software/Korvalis.conf"; }
  // The lines the fake xdg-open has been started with (one line of arguments per call).
  static std::vector<std::string> XdgOpenCalls();

  // Brings the program back to how it starts, before each test (see shell_test_app.cpp).
  void BackToStartState();

  fakes::FakeFileDialogs* dialogs = nullptr;
  fakes::FakeNotifier* notifier = nullptr;

protected:
  shell::AppServices MakeServices() override;
};

// Runs pending events until `done` or about `ms` milliseconds have passed.
bool PumpUntil(const std::function<bool()>& done, int ms = 3000);
