// Reads programs over AT-SPI as an assistive technology does. Run in the same session bus as
// the program; the program must not run with NO_AT_BRIDGE.
//   atspi_tree <process id> <output file>
//     writes the program's tree: one line per object, indented by depth,
//     "role|name|showing" (or "|hidden"). Exits 0 when the program was found, 1 otherwise.
//   atspi_tree --listen
//     until ended, follows every program's changes as a screen reader does: for each event,
//     asks its object's name, states and children, so that the programs answer about every
//     object they announce.
//   atspi_tree --run <process id> <script file> <log file>
//     uses the program as a person would, by the script's lines, each four fields parted by
//     tabs (five for "type" and "choose"): verb, window (a pattern for the name of one of the
//     program's windows), role, name (a pattern). Verbs: "wait" until such an object is
//     there; "do" its first action (a click) once it is there and enabled; "focus" gives it
//     the keyboard focus (a list's row is selected so); "type" puts the fifth field's text
//     in a text field showing whose text (not its name: fields beside their labels have
//     none) matches; "choose" picks the item numbered by the fifth field (from 0) in it (a
//     combo box); "dump" writes that window's tree to the file named in the last field.
//     Waits end after 60 s, the program's tree then going to the log. Exits 0 when every
//     line was done.
#include <atspi/atspi.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string Take(gchar* text) {
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

// With `selections`, an object that keeps a selection (a combo box its chosen item) also
// names its first selected child: "|selected=<name>".
bool Showing(AtspiAccessible* object) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
  if (states) g_object_unref(states);
  return showing;
}

// Calls `visit` with each child of `object` until it returns true; true when one did.
template <typename Visit>
bool AnyChild(AtspiAccessible* object, Visit visit) {
  GError* error = nullptr;
  const int count = atspi_accessible_get_child_count(object, &error);
  g_clear_error(&error);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &error);
    g_clear_error(&error);
    if (!child) continue;
    const bool stop = visit(child);
    g_object_unref(child);
    if (stop) return true;
  }
  return false;
}

void Walk(AtspiAccessible* object, int depth, std::ofstream& out, bool selections = false) {
  // Deep enough for any window of the program; a cycle in a broken tree ends here.
  if (depth > 40) return;
  GError* error = nullptr;
  const std::string role = Take(atspi_accessible_get_role_name(object, &error));
  g_clear_error(&error);
  const std::string name = Take(atspi_accessible_get_name(object, &error));
  g_clear_error(&error);
  const bool showing = Showing(object);
  std::string flat;  // one line per object
  for (char c : name) flat += c == '\n' ? ' ' : c;
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << role << '|' << flat << '|'
      << (showing ? "showing" : "hidden");
  if (selections) {
    if (AtspiSelection* selection = atspi_accessible_get_selection_iface(object)) {
      if (AtspiAccessible* chosen = atspi_selection_get_selected_child(selection, 0, &error)) {
        out << "|selected=" << Take(atspi_accessible_get_name(chosen, &error));
        g_object_unref(chosen);
      }
      g_clear_error(&error);
      g_object_unref(selection);
    }
  }
  out << '\n';
  AnyChild(object, [&](AtspiAccessible* child) {
    Walk(child, depth + 1, out, selections);
    return false;
  });
}

void Follow(AtspiEvent* event, void*) {
  if (event->source != nullptr) {
    GError* error = nullptr;
    g_free(atspi_accessible_get_name(event->source, &error));
    g_clear_error(&error);
    if (AtspiStateSet* states = atspi_accessible_get_state_set(event->source)) g_object_unref(states);
    const int count = atspi_accessible_get_child_count(event->source, &error);
    g_clear_error(&error);
    for (int i = 0; i < count && i < 100; ++i) {
      if (AtspiAccessible* child = atspi_accessible_get_child_at_index(event->source, i, &error)) {
        g_free(atspi_accessible_get_name(child, &error));
        g_object_unref(child);
      }
      g_clear_error(&error);
    }
  }
  g_boxed_free(ATSPI_TYPE_EVENT, event);
}

int Listen() {
  AtspiEventListener* listener = atspi_event_listener_new(Follow, nullptr, nullptr);
  for (const char* kind : {"object:", "window:", "focus:"}) atspi_event_listener_register(listener, kind, nullptr);
  atspi_event_main();
  g_object_unref(listener);
  return 0;
}

// The program's application object; a new reference, or null.
AtspiAccessible* FindApp(long pid) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = nullptr;
  AnyChild(desktop, [&](AtspiAccessible* app) {
    GError* error = nullptr;
    const bool match = static_cast<long>(atspi_accessible_get_process_id(app, &error)) == pid;
    g_clear_error(&error);
    if (!match) return false;
    // Asked afresh each time: the cache follows the program's events, and a window that
    // goes away can leave it with a wrong list of windows.
    atspi_accessible_clear_cache(app);
    found = static_cast<AtspiAccessible*>(g_object_ref(app));
    return true;
  });
  g_object_unref(desktop);
  return found;
}

std::string NameOf(AtspiAccessible* object) {
  GError* error = nullptr;
  std::string name = Take(atspi_accessible_get_name(object, &error));
  g_clear_error(&error);
  return name;
}

std::string RoleOf(AtspiAccessible* object) {
  GError* error = nullptr;
  std::string role = Take(atspi_accessible_get_role_name(object, &error));
  g_clear_error(&error);
  return role;
}

// What a text field holds.
std::string TextOf(AtspiAccessible* object) {
  AtspiText* text = atspi_accessible_get_text_iface(object);
  if (!text) return {};
  GError* error = nullptr;
  std::string contents = Take(atspi_text_get_text(text, 0, -1, &error));
  g_clear_error(&error);
  g_object_unref(text);
  return contents;
}

// The first object under `object` (itself included) of `role` whose name matches `name`
// (with `fields`: a text field showing whose text matches); a new reference, or null.
AtspiAccessible* FindObject(AtspiAccessible* object, const std::string& role, const std::regex& name,
                            bool fields = false, int depth = 0) {
  if (depth > 40) return nullptr;
  if ((role.empty() || RoleOf(object) == role) &&
      (fields ? Showing(object) && std::regex_search(TextOf(object), name) : std::regex_search(NameOf(object), name)))
    return static_cast<AtspiAccessible*>(g_object_ref(object));
  AtspiAccessible* found = nullptr;
  AnyChild(object, [&](AtspiAccessible* child) {
    found = FindObject(child, role, name, fields, depth + 1);
    return found != nullptr;
  });
  return found;
}

bool Enabled(AtspiAccessible* object) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  const bool enabled = states && atspi_state_set_contains(states, ATSPI_STATE_SENSITIVE);
  if (states) g_object_unref(states);
  return enabled;
}

// The window of the program whose name matches `window`; a new reference, or null.
AtspiAccessible* FindWindow(long pid, const std::regex& window) {
  AtspiAccessible* app = FindApp(pid);
  if (!app) return nullptr;
  AtspiAccessible* found = nullptr;
  AnyChild(app, [&](AtspiAccessible* child) {
    if (!std::regex_search(NameOf(child), window)) return false;
    found = static_cast<AtspiAccessible*>(g_object_ref(child));
    return true;
  });
  g_object_unref(app);
  return found;
}

int RunScript(long pid, const std::string& scriptFile, const std::string& logFile) {
  std::ifstream script(scriptFile);
  std::ofstream log(logFile);
  std::string line;
  while (std::getline(script, line)) {
    std::vector<std::string> field;
    std::istringstream parts(line);
    for (std::string f; std::getline(parts, f, '\t');) field.push_back(f);
    if (field.size() != 4 && field.size() != 5) continue;
    const std::string& verb = field[0];
    log << "> " << verb << " [" << field[1] << "] " << field[2] << " [" << field[3] << "]" << std::endl;
    const std::regex window(field[1]), name(verb == "dump" ? std::string() : field[3]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < until) {
      AtspiAccessible* win = FindWindow(pid, window);
      if (win && verb == "dump") {
        std::ofstream out(field[3]);
        Walk(win, 0, out, true);
        done = true;
      } else if (win) {
        if (AtspiAccessible* object = FindObject(win, field[2], name, verb == "type")) {
          if (verb == "wait") {
            done = true;
          } else if (verb == "type" && field.size() == 5) {
            AtspiEditableText* text = atspi_accessible_get_editable_text_iface(object);
            GError* error = nullptr;
            done = text && atspi_editable_text_set_text_contents(text, field[4].c_str(), &error);
            g_clear_error(&error);
            if (text) g_object_unref(text);
          } else if (verb == "choose" && field.size() == 5) {
            AtspiSelection* selection = atspi_accessible_get_selection_iface(object);
            GError* error = nullptr;
            done = selection && atspi_selection_select_child(selection, std::atoi(field[4].c_str()), &error);
            g_clear_error(&error);
            if (selection) g_object_unref(selection);
          } else if (verb == "focus") {
            AtspiComponent* component = atspi_accessible_get_component_iface(object);
            GError* error = nullptr;
            done = component && atspi_component_grab_focus(component, &error);
            g_clear_error(&error);
            if (component) g_object_unref(component);
          } else if (verb == "do" && Enabled(object)) {
            AtspiAction* action = atspi_accessible_get_action_iface(object);
            GError* error = nullptr;
            done = action && atspi_action_do_action(action, 0, &error);
            g_clear_error(&error);
            if (action) g_object_unref(action);
          }
          g_object_unref(object);
        }
      }
      if (win) g_object_unref(win);
      if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!done) {
      log << "not done; the program's tree:" << std::endl;
      if (AtspiAccessible* app = FindApp(pid)) {
        std::ofstream tree(logFile + ".tree");
        Walk(app, 0, tree);
        g_object_unref(app);
      }
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--listen") return atspi_init() < 0 ? 1 : Listen();
  if (argc == 5 && std::string(argv[1]) == "--run")
    return atspi_init() < 0 ? 1 : RunScript(std::strtol(argv[2], nullptr, 10), argv[3], argv[4]);
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: atspi_tree <process id> <output file> | atspi_tree --listen | "
                 "atspi_tree --run <process id> <script file> <log file>\n");
    return 2;
  }
  if (atspi_init() < 0) return 1;
  std::ofstream out(argv[2]);
  AtspiAccessible* app = FindApp(std::strtol(argv[1], nullptr, 10));
  const bool found = app != nullptr;
  if (found) {
    Walk(app, 0, out);
    g_object_unref(app);
  }
  out.close();
  return found && out ? 0 : 1;
}
