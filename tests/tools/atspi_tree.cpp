// Reads programs over AT-SPI as an assistive technology does. Run in the same session bus as
// the program; the program must not run with NO_AT_BRIDGE.
//   atspi_tree <process id> <output file>
//     writes the program's tree: one line per object, indented by depth,
//     "role|name|showing" (or "|hidden"). Exits 0 when the program was found, 1 otherwise.
//   atspi_tree --listen
//     until ended, follows every program's changes as a screen reader does: for each event,
//     asks its object's name, states and children, so that the programs answer about every
//     object they announce.
#include <atspi/atspi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

std::string Take(gchar* text) {
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

void Walk(AtspiAccessible* object, int depth, std::ofstream& out) {
  // Deep enough for any window of the program; a cycle in a broken tree ends here.
  if (depth > 40) return;
  GError* error = nullptr;
  const std::string role = Take(atspi_accessible_get_role_name(object, &error));
  g_clear_error(&error);
  const std::string name = Take(atspi_accessible_get_name(object, &error));
  g_clear_error(&error);
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
  if (states) g_object_unref(states);
  std::string flat;  // one line per object
  for (char c : name) flat += c == '\n' ? ' ' : c;
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << role << '|' << flat << '|'
      << (showing ? "showing" : "hidden") << '\n';
  const int count = atspi_accessible_get_child_count(object, &error);
  g_clear_error(&error);
  for (int i = 0; i < count; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(object, i, &error);
    g_clear_error(&error);
    if (!child) continue;
    Walk(child, depth + 1, out);
    g_object_unref(child);
  }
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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--listen") return atspi_init() < 0 ? 1 : Listen();
  if (argc != 3) {
    std::fprintf(stderr, "usage: atspi_tree <process id> <output file> | atspi_tree --listen\n");
    return 2;
  }
  if (atspi_init() < 0) return 1;
  const long wanted = std::strtol(argv[1], nullptr, 10);
  std::ofstream out(argv[2]);
  AtspiAccessible* desktop = atspi_get_desktop(0);
  GError* error = nullptr;
  const int apps = atspi_accessible_get_child_count(desktop, &error);
  g_clear_error(&error);
  bool found = false;
  for (int i = 0; i < apps && !found; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
    g_clear_error(&error);
    if (!app) continue;
    if (static_cast<long>(atspi_accessible_get_process_id(app, &error)) == wanted) {
      Walk(app, 0, out);
      found = true;
    }
    g_clear_error(&error);
    g_object_unref(app);
  }
  g_object_unref(desktop);
  out.close();
  return found && out ? 0 : 1;
}
