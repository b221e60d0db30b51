// Where a printer's DC really puts the sheet, and the repairs that make its device pixel
// (0, 0) the sheet's top-left corner on every page, in portrait and landscape alike.
#pragma once

class wxDC;

namespace platform {

// GTK's print path moves its drawing origin into the page setup's margins and wx moves it
// back by the margins as GTK reports them; on a turned page the two disagree by the
// difference of the sheet's margins, so each page lands that far off the planned place.
// For a GTK printer DC whose page is `sheetW` x `sheetH` device pixels this measures where
// the sheet lands from the DC's cairo transformation and moves the drawing back onto it.
// Other DCs are left alone. Call once per page, after the page has started.
void AlignPrinterSheet(wxDC& dc, int sheetW, int sheetH);

// wx's PostScript DC turns a landscape page with a bare "90 rotate", which swings the
// drawing off the sheet; this adds the move that brings it back. Other DCs and portrait
// pages are left alone. Call once per page, after the page has started.
void AlignPostScriptLandscape(wxDC& dc);

}  // namespace platform
