#include "platform/wx/FirstShow.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace platform {

void SizeBeforeFirstShow(wxTopLevelWindow& window) {
  GtkWidget* widget = window.GetHandle();
  if (!widget || !GTK_IS_WINDOW(widget) || gtk_widget_get_realized(widget)) return;
  // The size the window asked for (wx sets it as the default size), never below what its
  // contents need; GTK asks the same question of its children before any allocation.
  GtkRequisition minimum{}, natural{};
  gtk_widget_get_preferred_size(widget, &minimum, &natural);
  int width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(widget), &width, &height);
  GtkAllocation allocation{0, 0, std::max(width, minimum.width), std::max(height, minimum.height)};
  gtk_widget_size_allocate(widget, &allocation);
}

}  // namespace platform
