// Message boxes and the wait cursor, as the display-free code asks for them. The wx side
// shows real dialogs; tests record the texts and answer from a script.
#pragma once

#include <string>

namespace platform {

// The application's name: the caption of every message box that names none.
inline constexpr const char* kAppName = "Korvalis";

enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

// Default: the framework's choice. An OK or OK/Cancel box then shows the exclamation icon,
// the question boxes show none.
enum class Icon { Default, None, Information, Question, Exclamation, Error };

enum class Answer { Ok, Cancel, Yes, No };

// Whose window owns the box: the main window (the usual case) or none.
enum class Owner { MainWindow, None };

struct MessageBox {
  std::string text;
  Buttons buttons = Buttons::Ok;
  Icon icon = Icon::Default;
  std::string caption;  // empty: the application's name
  Owner owner = Owner::MainWindow;
};

class INotifier {
public:
  virtual ~INotifier() = default;

  virtual Answer Show(const MessageBox& box) = 0;
  // Wait cursor on and off; calls nest.
  virtual void BeginBusy() = 0;
  virtual void EndBusy() = 0;

  Answer Message(std::string text, Buttons buttons = Buttons::Ok, Icon icon = Icon::Default) {
    return Show(MessageBox{std::move(text), buttons, icon, {}, Owner::MainWindow});
  }
};

// The caption a box really gets, and the icon after the default rule.
std::string EffectiveCaption(const MessageBox& box);
Icon EffectiveIcon(const MessageBox& box);

// The answer a box gives when nobody can be asked: the choice that changes nothing.
Answer SafeAnswer(Buttons buttons);

// Used where no window system is present: shows nothing, answers SafeAnswer.
class NullNotifier final : public INotifier {
public:
  Answer Show(const MessageBox& box) override { return SafeAnswer(box.buttons); }
  void BeginBusy() override {}
  void EndBusy() override {}
};

// Shows the wait cursor for the lifetime of the scope.
class BusyCursor {
public:
  explicit BusyCursor(INotifier& notifier) : m_notifier(notifier) { m_notifier.BeginBusy(); }
  ~BusyCursor() { m_notifier.EndBusy(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

private:
  INotifier& m_notifier;
};

}  // namespace platform
