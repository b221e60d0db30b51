// Text drawn into a 24-bit picture, with the layout rules of the classic DrawText call:
// a rectangle, word wrapping, "\n" line breaks, left/centre/right alignment, clipping to
// the rectangle. Rendering is Pango over Cairo with fontconfig fonts.
//
// Font faces: the Windows face names the program asks for resolve to their
// metric-compatible Liberation faces ("Times New Roman" -> "Liberation Serif", "Arial" ->
// "Liberation Sans"); other names go to fontconfig as they are.
//
// Heights follow the classic font rule: a positive height is the cell height (ascent +
// descent of the face), a negative height the em height; both in pixels. The cell-to-em
// ratio comes from the resolved face's own metrics (OS/2 winAscent + winDescent over
// units per em, read through FreeType).
#pragma once

#include <cstdint>
#include <string>

#include "imaging/kit/kit_types.h"

namespace kit {

// Layout flags, with the classic values.
enum TextFormat : unsigned {
  kDtLeft = 0x0000,
  kDtCenter = 0x0001,
  kDtRight = 0x0002,
  kDtVCenter = 0x0004,  // single line only
  kDtBottom = 0x0008,   // single line only
  kDtWordBreak = 0x0010,
  kDtSingleLine = 0x0020,
  kDtExpandTabs = 0x0040,
  kDtNoClip = 0x0100,
  kDtCalcRect = 0x0400,  // measure only: rect's bottom (and, without word break, right) is set
};

struct KitFont {
  std::string face = "Arial";
  int height = 0;    // pixels; > 0 cell height, < 0 em height, 0 a default of 16
  int weight = 400;  // 400 normal, 700 bold
  bool italic = false;
};

struct KitTextStyle {
  KitFont font;
  ColorRef color = 0x000000;
  // Opaque: each line's cell is first filled with the background colour, as a device
  // context in its default drawing mode does. Transparent: only the glyphs are drawn.
  bool opaque = true;
  ColorRef background = 0xFFFFFF;
};

// Draws text into a 24-bit R,G,B picture (rows of rowBytes bytes, top row first) inside
// rect (right/bottom exclusive), clipped to rect and to the picture unless kDtNoClip.
// With kDtCalcRect nothing is drawn and rect is grown or shrunk to the text's extent.
// Returns false with the kit's error code: kErrNoPixels for missing pixels or rect,
// kErrLibrary when no font or drawing surface can be had.
[[nodiscard]] bool DrawTextIntoImage(std::uint8_t* pixels, unsigned width, unsigned height, std::size_t rowBytes,
                                     const std::string& text, KitRect& rect, const KitTextStyle& style,
                                     unsigned format);

// The font file fontconfig resolves a face to (after the alias table), for diagnostics and
// for tests that must know the Liberation faces are really installed. Empty when none.
std::string ResolveKitFontFile(const std::string& face);
// The face name the alias table gives ("Times New Roman" -> "Liberation Serif").
std::string AliasKitFace(const std::string& face);
// Em height in pixels for a classic height, from the resolved face's metrics.
double KitEmHeightFor(const KitFont& font);

}  // namespace kit
