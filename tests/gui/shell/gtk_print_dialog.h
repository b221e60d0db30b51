// Answers GTK's own print dialog from inside its loop, as a user would: Print once the dialog
// has found its file printer (the one a machine without CUPS has), Cancel after a while.
#pragma once

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <wx/gtk/print.h>
#include <wx/timer.h>

#include "platform/wx/PrintSetup.h"

#include <string>

namespace printtest {

inline GtkWidget* FindPrintDialog() {
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
  g_list_free(windows);
  return found;
}

// Points the application's print data at GTK's "Print to File" printer, writing a PDF at `pdf`.
inline void PrintToFileAsPdf(const std::string& pdf) {
  wxPrintData& data = platform::AppPrintData();
  data.SetPrinterName("Print to File");
  auto* native = static_cast<wxGtkPrintNativeData*>(data.GetNativeData());
  native->TransferFrom(data);
  GtkPrintSettings* settings = native->GetPrintConfig();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, ("file://" + pdf).c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
}

// Start it (Start(50)) before the command that shows the dialog.
class DialogAnswerer : public wxTimer {
public:
  bool pressed = false;
  std::string printer;  // the printer Print was pressed on
  void Notify() override {
    GtkWidget* dialog = FindPrintDialog();
    if (!dialog) return;
    ++m_ticks;
    GtkPrinter* selected = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog));
    if (selected && gtk_printer_is_virtual(selected)) {
      printer = gtk_printer_get_name(selected);
      pressed = true;
      Stop();
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    } else if (m_ticks > 300) {
      Stop();
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
  }

private:
  int m_ticks = 0;
};

}  // namespace printtest
