// Drives a program over AT-SPI as a person using a screen reader and the keyboard does. Run in
// the same session bus as the program; the program must not run with NO_AT_BRIDGE.
//   atspi_drive <process id> <step>...
// Each step waits (up to 60 s) for what it names, then acts; "role|name" names the first
// object of that role whose name is exactly `name`, a showing one before a hidden one:
// "role|name>role|name" names an object inside another.
//   press:role|name     clicks the middle of the showing object with the mouse
//   wait:role|name      until such an object is showing
//   gone:role|name      until no such object is showing
//   type:text           types the text into the focused control
//   key:0xff0d          presses and releases the key of that X key symbol
//   pause:ms            waits
// Writes each step to standard output as it is done; exits 0 when every step was done, 1 at the
// first that timed out or failed (saying which on standard error).
#include <atspi/atspi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string Take(gchar* text) {
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

bool Showing(AtspiAccessible* object) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
  if (states) g_object_unref(states);
  return showing;
}

// "Step 4:*" stands for every name that begins "Step 4:".
bool NameMatches(const std::string& name, const std::string& pattern) {
  if (!pattern.empty() && pattern.back() == '*') return name.rfind(pattern.substr(0, pattern.size() - 1), 0) == 0;
  return name == pattern;
}

AtspiRole RoleNamed(const std::string& name) {
  for (int r = 0; r < ATSPI_ROLE_LAST_DEFINED; ++r) {
    if (Take(atspi_role_get_name(static_cast<AtspiRole>(r))) == name) return static_cast<AtspiRole>(r);
  }
  return ATSPI_ROLE_INVALID;
}

bool Sensitive(AtspiAccessible* object) {
  AtspiStateSet* states = atspi_accessible_get_state_set(object);
  const bool sensitive = states && atspi_state_set_contains(states, ATSPI_STATE_SENSITIVE);
  if (states) g_object_unref(states);
  return sensitive;
}

// The first object of `role` named `name` in the program: a showing one where there is one.
// The program is asked once for every object of the role (walking the whole tree object by
// object keeps a program with a large dialog open too busy to draw it). The result holds a
// reference.
AtspiAccessible* Find(AtspiAccessible* app, const std::string& role, const std::string& name, bool wantShowing) {
  AtspiAccessible* found = nullptr;
  AtspiCollection* collection = atspi_accessible_get_collection_iface(app);
  if (!collection) return nullptr;
  GArray* roles = g_array_new(FALSE, FALSE, sizeof(AtspiRole));
  const AtspiRole wanted = RoleNamed(role);
  g_array_append_val(roles, wanted);
  AtspiMatchRule* rule =
      atspi_match_rule_new(nullptr, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_ALL, roles,
                           ATSPI_Collection_MATCH_ANY, nullptr, ATSPI_Collection_MATCH_ALL, FALSE);
  GError* error = nullptr;
  GArray* matches =
      atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 0, TRUE, &error);
  g_clear_error(&error);
  AtspiAccessible* hidden = nullptr;
  for (guint i = 0; matches && i < matches->len; ++i) {
    AtspiAccessible* object = g_array_index(matches, AtspiAccessible*, i);
    if (found || !NameMatches(Take(atspi_accessible_get_name(object, &error)), name)) {
      g_clear_error(&error);
      g_object_unref(object);
      continue;
    }
    if (Showing(object)) {
      found = object;
      if (hidden) g_object_unref(hidden);
      hidden = nullptr;
    } else if (!hidden) {
      hidden = object;
    } else {
      g_object_unref(object);
    }
  }
  if (matches) g_array_free(matches, TRUE);
  g_object_unref(rule);
  g_array_free(roles, TRUE);
  g_object_unref(collection);
  if (!found && !wantShowing) return hidden;
  if (hidden) g_object_unref(hidden);
  return found;
}

AtspiAccessible* FindApp(long pid) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  GError* error = nullptr;
  const int apps = atspi_accessible_get_child_count(desktop, &error);
  g_clear_error(&error);
  AtspiAccessible* found = nullptr;
  for (int i = 0; i < apps && !found; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, &error);
    g_clear_error(&error);
    if (!app) continue;
    if (static_cast<long>(atspi_accessible_get_process_id(app, &error)) == pid)
      found = app;
    else
      g_object_unref(app);
    g_clear_error(&error);
  }
  g_object_unref(desktop);
  return found;
}

template <class Check>
bool Within(int ms, Check check) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (true) {
    if (check()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
}

bool Run(long pid, const std::string& step) {
  const std::size_t colon = step.find(':');
  if (colon == std::string::npos) return false;
  const std::string verb = step.substr(0, colon);
  const std::string what = step.substr(colon + 1);
  GError* error = nullptr;
  if (verb == "pause") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(what.c_str())));
    return true;
  }
  if (verb == "type") {
    const bool ok = atspi_generate_keyboard_event(0, what.c_str(), ATSPI_KEY_STRING, &error);
    g_clear_error(&error);
    return ok;
  }
  if (verb == "key") {
    const long sym = std::strtol(what.c_str(), nullptr, 0);
    const bool ok = atspi_generate_keyboard_event(sym, nullptr, ATSPI_KEY_SYM, &error);
    g_clear_error(&error);
    return ok;
  }
  // "dialog|Print>push button|Print": the button inside the dialog.
  const std::size_t inside = what.find('>');
  const std::string scope = inside == std::string::npos ? std::string() : what.substr(0, inside);
  const std::string object = inside == std::string::npos ? what : what.substr(inside + 1);
  const std::size_t bar = object.find('|'), scopeBar = scope.find('|');
  if (bar == std::string::npos || (!scope.empty() && scopeBar == std::string::npos)) return false;
  const std::string role = object.substr(0, bar), name = object.substr(bar + 1);
  auto find = [&](bool wantShowing) -> AtspiAccessible* {
    AtspiAccessible* within = FindApp(pid);
    if (within && !scope.empty()) {
      AtspiAccessible* app = within;
      within = Find(app, scope.substr(0, scopeBar), scope.substr(scopeBar + 1), true);
      g_object_unref(app);
    }
    if (!within) return nullptr;
    AtspiAccessible* found = Find(within, role, name, wantShowing);
    g_object_unref(within);
    return found;
  };
  if (verb == "wait" || verb == "gone") {
    const bool want = verb == "wait";
    return Within(60000, [&] {
      AtspiAccessible* found = find(true);
      if (found) g_object_unref(found);
      return (found != nullptr) == want;
    });
  }
  if (verb == "press") {
    // A click of the mouse on the middle of the object, as a person gives it: an action asked
    // of the object over AT-SPI runs inside the program's answer to the bus, and a modal box it
    // opens there waits on that same bus.
    // Only once it takes clicks: a toolbar's buttons follow the program's state a moment late.
    AtspiAccessible* target = nullptr;
    if (!Within(60000, [&] {
          if (target) g_object_unref(target);
          target = find(true);
          return target && Sensitive(target);
        }))
      return false;
    AtspiComponent* component = atspi_accessible_get_component_iface(target);
    AtspiRect* box = component ? atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, &error) : nullptr;
    g_clear_error(&error);
    bool ok = box && box->width > 0 && box->height > 0;
    if (ok) {
      ok = atspi_generate_mouse_event(box->x + box->width / 2, box->y + box->height / 2, "b1c", &error);
      g_clear_error(&error);
    }
    if (box) g_free(box);
    if (component) g_object_unref(component);
    g_object_unref(target);
    return ok;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: atspi_drive <process id> <step>...\n");
    return 2;
  }
  if (atspi_init() < 0) return 1;
  const long pid = std::strtol(argv[1], nullptr, 10);
  for (int i = 2; i < argc; ++i) {
    if (!Run(pid, argv[i])) {
      std::fprintf(stderr, "atspi_drive: step %d \"%s\" was not done\n", i - 1, argv[i]);
      return 1;
    }
    std::printf("done: %s\n", argv[i]);
    std::fflush(stdout);
  }
  return 0;
}
