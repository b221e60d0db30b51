/*
 * Measures a static text's height at a width as the larger of wx's best height and, under GTK, the
 * widget's natural height for that width.
 */
#include "platform/wx/LabelFit.h"

#include <wx/stattext.h>

#include <algorithm>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace platform {

int LabelHeightFor(wxStaticText& label, int width) {
  int height = label.GetBestSize().y;
#ifdef __WXGTK__
  if (auto* widget = static_cast<GtkWidget*>(label.GetHandle()); widget && width > 0) {
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height_for_width(widget, width, &minimum, &natural);
    height = std::max(height, natural);
  }
#endif
  return height;
}

}  // namespace platform
