#include "platform/wx/WindowPlace.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {
namespace {

GdkWindow* GdkOf(wxWindow& window) {
  GtkWidget* widget = window.GetHandle();
  return widget ? gtk_widget_get_window(widget) : nullptr;
}

// Runs pending events until `done` or `ms` have passed.
template <typename Done>
bool WaitFor(Done done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    wxYieldIfNeeded();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace

void PresentWithFocus(wxTopLevelWindow& window) {
  window.Raise();
  if (GtkWidget* widget = window.GetHandle(); widget && GTK_IS_WINDOW(widget))
    gtk_window_present_with_time(GTK_WINDOW(widget), gtk_get_current_event_time());
}

wxRect FrameRect(wxWindow& window) {
  GdkWindow* gdk = GdkOf(window);
  if (!gdk || !gdk_window_is_visible(gdk)) return window.GetScreenRect();
  GdkRectangle r{};
  gdk_window_get_frame_extents(gdk, &r);
  return wxRect(r.x, r.y, r.width, r.height);
}

void ShowPlaced(wxTopLevelWindow& window, const std::function<wxPoint(wxSize frame)>& place, int waitMs) {
  // First where wx would put it, in case the window manager follows the first request.
  window.Move(place(window.GetSize()));
  window.Show();
  GtkWidget* widget = window.GetHandle();
  if (!widget || !GTK_IS_WINDOW(widget)) return;
  const auto start = std::chrono::steady_clock::now();
  auto left = [&] {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return std::max(0, waitMs - static_cast<int>(spent.count()));
  };
  WaitFor([&] { return GdkOf(window) && gdk_window_is_viewable(GdkOf(window)); }, left());
  // Mapped: the frame's size is known now (unless the window manager is slow to frame it:
  // then the window's own size). With gravity north-west the position asked for is the
  // frame's top-left.
  const wxSize own = window.GetSize(), framed = FrameRect(window).GetSize();
  const wxPoint at = place(wxSize(std::max(own.x, framed.x), std::max(own.y, framed.y)));
  if (FrameRect(window).GetTopLeft() != at) {
    gtk_window_move(GTK_WINDOW(widget), at.x, at.y);
    WaitFor([&] { return FrameRect(window).GetTopLeft() == at; }, left());
  }
  window.Refresh();
  window.Update();
}

}  // namespace platform
