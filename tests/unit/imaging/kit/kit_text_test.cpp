/*
 * Tests text drawing into a caller-owned 24-bit pixel buffer through `DrawTextIntoImage`, plus the
 * face aliasing and em-height helpers behind it. Each test draws onto a `Canvas` and judges the
 * result only by where dark pixels land, so the checks hold across small rasterizer differences.
 * `Canvas` supplies the buffer, its row stride and three ink readers: one pixel, the ink bounding
 * box, and the ink bands. `Draw` passes a style built from face and height alone. Tests that need
 * colour, background or opacity build a `KitTextStyle` and call the library directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_text.h"

namespace {

using kit::KitRect;

// A white 24-bit canvas.
struct Canvas {
  // Pixel size of the buffer; `px` holds exactly `w * h * 3` bytes with no row padding.
  unsigned w, h;
  std::vector<std::uint8_t> px;
  Canvas(unsigned width, unsigned height, std::uint8_t fill = 0xFF)
      : w(width), h(height), px(static_cast<std::size_t>(width) * height * 3, fill) {}
  // Stride passed to the drawer: three bytes per pixel with nothing added, so pixel (x, y) starts
  // at `(y * w + x) * 3`.
  std::size_t RowBytes() const { return 3u * w; }
  bool Ink(unsigned x, unsigned y) const {
    const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
    // A pixel counts as ink when the mean of its three channels is below 128, so anti-aliased edge
    // pixels lighter than mid-grey are ignored.
    return (p[0] + p[1] + p[2]) / 3 < 128;
  }
  // Bounding box of the ink; right/bottom exclusive, empty when there is none.
  KitRect InkBox() const {
    // Starts inverted (left = w, right = 0) so each ink pixel can only widen it; with no ink the
    // box stays empty, right <= left.
    KitRect r{static_cast<int>(w), static_cast<int>(h), 0, 0};
    for (unsigned y = 0; y < h; ++y) {
      for (unsigned x = 0; x < w; ++x) {
        if (!Ink(x, y)) continue;
        r.left = std::min(r.left, static_cast<int>(x));
        r.top = std::min(r.top, static_cast<int>(y));
        r.right = std::max(r.right, static_cast<int>(x) + 1);
        r.bottom = std::max(r.bottom, static_cast<int>(y) + 1);
      }
    }
    return r;
  }
  // Rows holding ink, grouped into bands separated by blank rows.
  std::vector<std::pair<int, int>> InkBands() const {
    std::vector<std::pair<int, int>> bands;
    bool in = false;
    for (unsigned y = 0; y < h; ++y) {
      bool any = false;
      for (unsigned x = 0; x < w && !any; ++x) any = Ink(x, y);
      // A band opens on an inked row that follows a blank one (or row 0); `second` is the last
      // inked row, inclusive.
      if (any && !in) bands.push_back({static_cast<int>(y), static_cast<int>(y)});
      if (any) bands.back().second = static_cast<int>(y);
      in = any;
    }
    return bands;
  }
  bool Draw(const std::string& text, KitRect rect, unsigned format, int height = 48,
            const std::string& face = "Times New Roman") {
    // Only face and height are set; colour, opacity and background keep the style's defaults.
    kit::KitTextStyle style;
    style.font.face = face;
    style.font.height = height;
    return kit::DrawTextIntoImage(px.data(), w, h, RowBytes(), text, rect, style, format);
  }
};

TEST(KitText, WindowsFacesResolveToTheInstalledLiberationFaces) {
  EXPECT_EQ(kit::AliasKitFace("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(kit::AliasKitFace("arial"), "Liberation Sans");
  EXPECT_EQ(kit::AliasKitFace("DejaVu Sans"), "DejaVu Sans");
  // Checked through fontconfig: without these files the drawings differ from machine to
  // machine, so the test fails loudly rather than passing on a substitute.
  EXPECT_NE(kit::ResolveKitFontFile("Times New Roman").find("LiberationSerif-Regular"), std::string::npos)
      << kit::ResolveKitFontFile("Times New Roman");
  EXPECT_NE(kit::ResolveKitFontFile("Arial").find("LiberationSans-Regular"), std::string::npos)
      << kit::ResolveKitFontFile("Arial");
}

TEST(KitText, PositiveHeightIsTheCellNegativeTheEm) {
  kit::KitFont serif;
  serif.face = "Times New Roman";
  serif.height = 48;
  // Liberation Serif: (winAscent + winDescent) / unitsPerEm is about 1.107.
  EXPECT_NEAR(kit::KitEmHeightFor(serif), 48.0 / 1.107, 0.3);
  serif.height = -20;
  // A negative height is taken as the em itself, so -20 gives exactly 20.
  EXPECT_DOUBLE_EQ(kit::KitEmHeightFor(serif), 20.0);
  kit::KitFont sans;
  sans.face = "Arial";
  sans.height = 15;
  EXPECT_NEAR(kit::KitEmHeightFor(sans), 15.0 / 1.117, 0.2);
}

TEST(KitText, TextLandsAtTheTopLeftOfItsRectangleAndNowhereElse) {
  Canvas c(400, 200);
  ASSERT_TRUE(c.Draw("Hello", KitRect{20, 30, 380, 190}, kit::kDtWordBreak));
  EXPECT_EQ(kit::GetLastKitError(), 0);
  const KitRect ink = c.InkBox();
  EXPECT_GE(ink.left, 20);
  EXPECT_LT(ink.left, 30);
  EXPECT_GE(ink.top, 30);
  // Upper bound: the ink must start within 20 pixels of the rectangle's top.
  EXPECT_LT(ink.top, 30 + 20);  // cap height below the line's top
  EXPECT_LE(ink.bottom, 30 + 48);
  EXPECT_LT(ink.right, 200);  // one short word
}

TEST(KitText, NewlinesAndBlankLinesAdvanceOneCellHeightEach) {
  Canvas c(300, 400);
  ASSERT_TRUE(c.Draw("H\nH\n\nH", KitRect{0, 0, 300, 400}, kit::kDtWordBreak));
  const auto bands = c.InkBands();
  ASSERT_EQ(bands.size(), 3u);
  // "H\nH\n\nH" gives three bands: one line step between the first two, then 96 = 2 x 48 for the
  // blank line plus the next line.
  EXPECT_NEAR(bands[1].first - bands[0].first, 48, 1);
  EXPECT_NEAR(bands[2].first - bands[1].first, 96, 1);
}

TEST(KitText, WordBreakWrapsAtSpacesInsideTheRectangle) {
  Canvas c(300, 600);
  const std::string text = "one two three four five six seven eight nine ten";
  ASSERT_TRUE(c.Draw(text, KitRect{10, 10, 210, 590}, kit::kDtWordBreak, 30, "Arial"));
  const KitRect ink = c.InkBox();
  EXPECT_LE(ink.right, 210);
  const auto bands = c.InkBands();
  // Ten words in a 200-pixel width at 30 pixels must wrap to several lines, but not to one word
  // per line.
  EXPECT_GE(bands.size(), 3u);
  EXPECT_LE(bands.size(), 6u);
  // Without word break the same text is one line, cut off at the rectangle's edge.
  Canvas one(300, 600);
  ASSERT_TRUE(one.Draw(text, KitRect{10, 10, 210, 590}, 0, 30, "Arial"));
  EXPECT_EQ(one.InkBands().size(), 1u);
  // Exactly 210, the rectangle's right edge: the line ran past it and was cut there.
  EXPECT_EQ(one.InkBox().right, 210);
}

TEST(KitText, DrawingIsClippedToTheRectangleUnlessAskedNotTo) {
  Canvas clipped(400, 200);
  // A 50 x 20 rectangle is far too small for "Hello world" at 48 pixels, so clipping must cut the
  // ink.
  ASSERT_TRUE(clipped.Draw("Hello world", KitRect{50, 50, 100, 70}, 0));
  const KitRect ink = clipped.InkBox();
  EXPECT_GE(ink.left, 50);
  EXPECT_GE(ink.top, 50);
  EXPECT_LE(ink.right, 100);
  EXPECT_LE(ink.bottom, 70);

  Canvas free(400, 200);
  // With `kDtNoClip` the same drawing spills past the rectangle's right and bottom edges.
  ASSERT_TRUE(free.Draw("Hello world", KitRect{50, 50, 100, 70}, kit::kDtNoClip));
  EXPECT_GT(free.InkBox().right, 100);
  EXPECT_GT(free.InkBox().bottom, 70);
}

// Drawing copies the part it draws on out to Cairo and back: without a background, every
// pixel outside the rectangle, and every pixel inside it no glyph touches, keeps its exact
// bytes, also where the part reaches the picture's last column.
TEST(KitText, PixelsTheTextDoesNotCoverKeepTheirExactBytes) {
  struct Case {
    std::string text;
    KitRect rect;
  };
  const Case cases[] = {
      {"   ", KitRect{7, 5, 90, 40}}, {"Hello", KitRect{7, 5, 90, 40}}, {"Hello", KitRect{40, 3, 97, 45}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Canvas canvas(97, 50);
    // A varied byte pattern, so that any write at all, even one with the same colour, changes some
    // byte.
    for (std::size_t i = 0; i < canvas.px.size(); ++i) canvas.px[i] = static_cast<std::uint8_t>(i * 131 + i / 7);
    const std::vector<std::uint8_t> before = canvas.px;
    kit::KitTextStyle style;
    style.font.face = "Arial";
    style.font.height = 20;
    style.opaque = false;
    KitRect rect = c.rect;
    ASSERT_TRUE(
        kit::DrawTextIntoImage(canvas.px.data(), canvas.w, canvas.h, canvas.RowBytes(), c.text, rect, style, 0));
    int changed = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 97; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * 97 + static_cast<std::size_t>(x)) * 3;
        const bool same =
            canvas.px[at] == before[at] && canvas.px[at + 1] == before[at + 1] && canvas.px[at + 2] == before[at + 2];
        const bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
        if (!inside) {
          EXPECT_TRUE(same) << x << "," << y;
        }
        changed += same ? 0 : 1;
      }
    // Three spaces put down no glyph, so not a single byte may change; "Hello" must change some.
    if (c.text == "   ") {
      EXPECT_EQ(changed, 0);
    } else {
      EXPECT_GT(changed, 0);
    }
  }
}

TEST(KitText, TextRunningOffThePictureIsCutAtItsEdge) {
  Canvas c(60, 30);
  // The rectangle starts above and left of a 60 x 30 canvas; part of the text must still show.
  ASSERT_TRUE(c.Draw("Hello world", KitRect{-20, -10, 500, 500}, kit::kDtWordBreak));
  EXPECT_FALSE(c.InkBands().empty());
}

TEST(KitText, CentredAndRightAlignedLinesSitWhereAsked) {
  Canvas centre(400, 100);
  ASSERT_TRUE(centre.Draw("Hi", KitRect{0, 0, 400, 100}, kit::kDtCenter | kit::kDtSingleLine | kit::kDtVCenter));
  const KitRect a = centre.InkBox();
  EXPECT_NEAR((a.left + a.right) / 2.0, 200.0, 4.0);
  // The vertical tolerance is wider because the glyphs' ink is not centred in their line cell.
  EXPECT_NEAR((a.top + a.bottom) / 2.0, 50.0, 12.0);

  Canvas right(400, 100);
  ASSERT_TRUE(right.Draw("Hi", KitRect{0, 0, 390, 100}, kit::kDtRight));
  EXPECT_NEAR(right.InkBox().right, 390, 4);
}

TEST(KitText, CalcRectMeasuresWithoutDrawing) {
  Canvas c(400, 400);
  // Zero height (top == bottom); with `kDtCalcRect` the call widens and deepens `r` instead of
  // drawing.
  KitRect r{10, 10, 400, 10};
  kit::KitTextStyle style;
  style.font.face = "Times New Roman";
  style.font.height = 48;
  ASSERT_TRUE(kit::DrawTextIntoImage(c.px.data(), c.w, c.h, c.RowBytes(), "A\nB\nC", r, style,
                                     kit::kDtCalcRect | kit::kDtWordBreak));
  // Three lines at a 48-pixel cell: bottom = 10 + 144 = 154.
  EXPECT_EQ(r.bottom, 10 + 3 * 48);
  EXPECT_GT(r.right, 10);
  EXPECT_LT(r.right, 60);
  EXPECT_TRUE(c.InkBands().empty());
}

TEST(KitText, OpaqueModeFillsTheLineCellWithTheBackground) {
  Canvas c(300, 100, 0x00);  // black picture
  kit::KitTextStyle style;
  style.font.face = "Arial";
  style.font.height = 30;
  style.color = 0x000000;
  style.opaque = true;
  style.background = 0xFFFFFF;
  KitRect r{10, 10, 290, 90};
  ASSERT_TRUE(kit::DrawTextIntoImage(c.px.data(), c.w, c.h, c.RowBytes(), "Hello", r, style, 0));
  int white = 0;
  // Row 12 is inside the rectangle (top 10) and above most glyph ink, so mostly white means the
  // line cell was filled with the white background.
  for (unsigned x = 10; x < 100; ++x) white += c.Ink(x, 12) ? 0 : 1;
  EXPECT_GT(white, 50);
  EXPECT_TRUE(c.Ink(5, 12));   // left of the rectangle: untouched
  // The only line's cell spans about rows 10 to 40, so row 60 stays black.
  EXPECT_TRUE(c.Ink(50, 60));  // below the only line: untouched
}

TEST(KitText, MissingPixelsFailWithCodeFive) {
  KitRect r{0, 0, 10, 10};
  kit::KitTextStyle style;
  EXPECT_FALSE(kit::DrawTextIntoImage(nullptr, 10, 10, 30, "x", r, style, 0));
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrNoPixels);
  std::uint8_t px[30] = {};
  // Row stride 10 is shorter than 10 pixels x 3 bytes, so the buffer is refused with the same code
  // as a null one.
  EXPECT_FALSE(kit::DrawTextIntoImage(px, 10, 1, 10, "x", r, style, 0));  // row too short
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrNoPixels);
}

TEST(KitText, EmptyTextAndEmptyRectangleDrawNothing) {
  Canvas c(100, 100);
  EXPECT_TRUE(c.Draw("", KitRect{0, 0, 100, 100}, kit::kDtWordBreak));
  // A zero-width, zero-height rectangle still returns true but draws nothing.
  EXPECT_TRUE(c.Draw("Hello", KitRect{50, 50, 50, 50}, kit::kDtWordBreak));
  EXPECT_TRUE(c.InkBands().empty());
}

}  // namespace
