// The height a static text needs to show all of its lines at a given width.
#pragma once

class wxStaticText;

namespace platform {

// The height, in pixels, that `label` needs at `width` pixels to show every line of its text
// as the toolkit draws it. GTK wraps a label again at the width it is given, where its own
// measure of a line can be a little wider than the one its best size was made with: the
// text then takes a line more than the best size counts.
int LabelHeightFor(wxStaticText& label, int width);

}  // namespace platform
