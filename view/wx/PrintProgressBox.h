// The box that says a pattern print is under way, beside the printing box with its Cancel:
// shown while a real print makes its pages, never for a preview. Only one print runs at a
// time, so its handle is process-wide.
#pragma once

class wxDialog;
class wxWindow;

namespace view {

inline constexpr const char* kPrintProgressName = "PrinterProgress";
inline constexpr const char* kPrintProgressText = "Pattern printing is in progess...";

// The box while a print runs; null otherwise.
extern wxDialog* g_printProgressBox;

// Makes and shows the box, owned by `owner`, and keeps it in g_printProgressBox.
void CreatePrintProgressBox(wxWindow* owner);
// Destroys the box, when there is one, and clears g_printProgressBox.
void DestroyPrintProgressBox();

}  // namespace view
