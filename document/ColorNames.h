// Colour names for Pattern Details: hue, lightness and saturation on the 0..240 scale and
// the English name a colour is given from them.
#pragma once

// Hue (0..239), lightness and saturation (0..240) of a colour, packed as
// hue * 65536 + lightness * 256 + saturation. windowsColor non-zero: red in the low byte;
// zero: the colour is written 0xRRGGBB.
int RgbToHls(int color, int windowsColor);

// English name of a colour ("dark green", "gray", "light pink"). The text lives in a buffer
// kept by the function (one per thread) that the next call overwrites: copy it at once.
const char* ColorNameFromRgb(int color, int windowsColor);
