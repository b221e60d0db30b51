#include "platform/wx/AccessibleWindows.h"

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#ifdef __WXGTK__
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>
#endif

namespace platform {

#ifdef __WXGTK__

namespace {

// wx's own container of child windows.
bool IsWxContainer(GtkWidget* widget) {
  return widget != nullptr && std::strcmp(G_OBJECT_TYPE_NAME(widget), "wxPizza") == 0;
}

// The children announced here: GTK announces the others' removal itself (it knew of them).
std::unordered_set<GtkWidget*>& Announced() {
  static std::unordered_set<GtkWidget*> announced;
  return announced;
}

// Children put in since the last announcement. A window is often made and placed in
// several steps, or made and thrown away at once: it is announced when the program is idle
// again, if it is still there.
std::unordered_set<GtkWidget*>& Pending() {
  static std::unordered_set<GtkWidget*> pending;
  return pending;
}
guint g_idleSource = 0;

int IndexIn(GtkWidget* container, GtkWidget* child) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  const int index = g_list_index(children, child);
  g_list_free(children);
  return index;
}

void Announce(GtkWidget* container, GtkWidget* widget, const char* change) {
  AtkObject* parentObject = gtk_widget_get_accessible(container);
  AtkObject* child = gtk_widget_get_accessible(widget);
  g_object_notify(G_OBJECT(child), "accessible-parent");
  g_signal_emit_by_name(parentObject, change, IndexIn(container, widget), child, nullptr);
}

gboolean AnnouncePending(gpointer) {
  g_idleSource = 0;
  std::unordered_set<GtkWidget*> pending;
  pending.swap(Pending());
  for (GtkWidget* widget : pending) {
    GtkWidget* parent = gtk_widget_get_parent(widget);
    if (IsWxContainer(parent) && Announced().insert(widget).second) Announce(parent, widget, "children-changed::add");
  }
  return G_SOURCE_REMOVE;
}

// "parent-set" of any widget: (widget, previous parent).
gboolean OnParentSet(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count < 2) return TRUE;
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  auto* previous = static_cast<GtkWidget*>(g_value_get_object(&values[1]));
  if (widget == nullptr) return TRUE;
  GtkWidget* parent = gtk_widget_get_parent(widget);
  if (IsWxContainer(parent)) {
    Pending().insert(widget);
    if (g_idleSource == 0) g_idleSource = g_idle_add(AnnouncePending, nullptr);
  } else if (parent == nullptr && IsWxContainer(previous)) {
    Pending().erase(widget);
    // Taken out: the container still lists it while it is being unparented.
    if (Announced().erase(widget) > 0) Announce(previous, widget, "children-changed::remove");
  }
  return TRUE;  // stay for the next
}

// A notebook's tab, as assistive technology reads it, looks up its label and state in the
// notebook each time it is asked. While GTK takes a page out it tells assistive technology
// that the tab is gone only after the page has left the notebook; asked then, the tab's
// lookup fails an assertion ("gtk_notebook_get_tab_label: assertion 'list != NULL'").
// A tab whose page is no longer in its notebook answers as a defunct object instead.
AtkObjectClass g_tabClass;  // GTK's own functions of the tab class

bool TabIsGone(AtkObject* tab) {
  AtkObject* tabs = atk_object_get_parent(tab);
  AtkObject* child = atk_object_ref_accessible_child(tab, 0);
  GtkWidget* page = child && GTK_IS_ACCESSIBLE(child) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(child)) : nullptr;
  if (child) g_object_unref(child);
  GtkWidget* notebook = tabs && GTK_IS_ACCESSIBLE(tabs) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(tabs)) : nullptr;
  return page == nullptr || !GTK_IS_NOTEBOOK(notebook) || gtk_notebook_page_num(GTK_NOTEBOOK(notebook), page) < 0;
}

const gchar* TabName(AtkObject* tab) { return TabIsGone(tab) ? tab->name : g_tabClass.get_name(tab); }

AtkStateSet* TabStates(AtkObject* tab) {
  if (!TabIsGone(tab)) return g_tabClass.ref_state_set(tab);
  AtkStateSet* states = atk_state_set_new();
  atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
  return states;
}

void GuardNotebookTabs() {
  // Kept for the program's life.
  auto* tabClass = static_cast<AtkObjectClass*>(g_type_class_ref(GTK_TYPE_NOTEBOOK_PAGE_ACCESSIBLE));
  g_tabClass = *tabClass;
  tabClass->get_name = TabName;
  tabClass->ref_state_set = TabStates;
}

}  // namespace

void AnnounceWindowChanges() {
  static bool installed = false;
  const char* noBridge = std::getenv("NO_AT_BRIDGE");
  if (installed || (noBridge != nullptr && std::strcmp(noBridge, "1") == 0)) return;
  installed = true;
  g_signal_add_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0, OnParentSet, nullptr, nullptr);
  GuardNotebookTabs();
}

#else

void AnnounceWindowChanges() {}

#endif

}  // namespace platform
