/*
 * Checks how CRasterImage pictures become wx bitmaps and come back again. Draw and StretchDraw
 * paint onto a memory DC over a white canvas, and the canvas is then read back pixel by pixel.
 * ToBitmap and BitmapToRgb round-trip pixel values, including a 1-bit palette picture and alpha
 * over white. A PostScript printout is searched for the picture's full size. In every case shown
 * here, an empty picture or an invalid bitmap gives status 5, and for ToBitmap the kit's last
 * error reads 5 as well.
 */
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "imaging/kit/kit_error.h"
#include "imaging/raster_image.h"
#include "platform/wx/ImageBitmap.h"

namespace {

// Fills every pixel of a new 24-bit picture from the colour callback. ASSERT_EQ inside a void
// helper only leaves the helper, so a failed Create marks the test failed while the caller goes
// on.
void MakeRgb(CRasterImage& img, unsigned w, unsigned h,
             const std::function<kit::ColorRef(unsigned, unsigned)>& colour) {
  ASSERT_EQ(img.Create(w, h, 24), 0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) img.SetPixel(colour(x, y), x, y);
}

// A white canvas to draw on, read back as a wxImage.
struct Canvas {
  wxBitmap bitmap;
  wxMemoryDC dc;
  // The 24-bit bitmap is cleared to white, so any pixel the drawing does not reach reads back as
  // 0xFFFFFF.
  explicit Canvas(int w, int h) : bitmap(w, h, 24) {
    dc.SelectObject(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
  }
  // Deselects the bitmap from the memory DC before converting it, as wx expects for a bitmap held
  // by a DC.
  wxImage Read() {
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
  }
};

// Packs the RGB at (x, y) into a ColorRef, so canvas pixels compare directly with the picture's
// colours.
kit::ColorRef At(const wxImage& img, int x, int y) {
  return kit::MakeColorRef(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}

// Gives each pixel of the small test pictures its own colour: for example, (3, 2) becomes red 60,
// green 60, blue 200.
kit::ColorRef Pattern(unsigned x, unsigned y) {
  return kit::MakeColorRef(static_cast<int>(x * 20), static_cast<int>(y * 30), 200);
}

TEST(ImageBitmap, DrawPutsThePictureUnscaledAtThePoint) {
  CRasterImage img;
  MakeRgb(img, 7, 5, Pattern);
  Canvas canvas(30, 20);
  // The 7 x 5 picture drawn at (10, 6) must cover x 10 to 16 and y 6 to 10 exactly. Canvas pixel
  // (x, y) then shows picture pixel (x - 10, y - 6).
  EXPECT_EQ(platform::Draw(img, canvas.dc, {10, 6}), 0);
  EXPECT_EQ(kit::GetLastKitError(), 0);
  const wxImage out = canvas.Read();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool inside = x >= 10 && x < 17 && y >= 6 && y < 11;
      // Everything outside that rectangle stays white, which shows that Draw neither scales nor
      // spills.
      const kit::ColorRef want =
          inside ? Pattern(static_cast<unsigned>(x - 10), static_cast<unsigned>(y - 6)) : 0xFFFFFFu;
      ASSERT_EQ(At(out, x, y), want) << x << "," << y;
    }
}

TEST(ImageBitmap, StretchDrawScalesIntoTheRectangle) {
  // Four 8 x 8 quadrants blown up 2x into (4, 4)-(36, 36): quadrant centres keep their colour.
  const kit::ColorRef quad[4] = {kit::MakeColorRef(255, 0, 0), kit::MakeColorRef(0, 255, 0),
                                 kit::MakeColorRef(0, 0, 255), kit::MakeColorRef(10, 20, 30)};
  CRasterImage img;
  // The index (y / 8) * 2 + x / 8 picks the quadrant: top-left 0, top-right 1, bottom-left 2,
  // bottom-right 3.
  MakeRgb(img, 16, 16, [&](unsigned x, unsigned y) { return quad[(y / 8) * 2 + x / 8]; });
  Canvas canvas(40, 40);
  EXPECT_EQ(platform::StretchDraw(img, canvas.dc, {4, 4, 36, 36}), 0);
  const wxImage out = canvas.Read();
  // The 32-pixel rectangle doubles each 8-pixel quadrant to 16 pixels. Canvas (12, 12) maps to
  // picture (4, 4), the middle of quadrant 0, away from edges where resampling could blend.
  EXPECT_EQ(At(out, 12, 12), quad[0]);
  EXPECT_EQ(At(out, 28, 12), quad[1]);
  EXPECT_EQ(At(out, 12, 28), quad[2]);
  EXPECT_EQ(At(out, 28, 28), quad[3]);
  // These points lie outside 4 to 36 on each side, so they must keep the white background.
  EXPECT_EQ(At(out, 2, 2), 0xFFFFFFu);
  EXPECT_EQ(At(out, 37, 20), 0xFFFFFFu);
  EXPECT_EQ(At(out, 20, 37), 0xFFFFFFu);
}

TEST(ImageBitmap, GreySwatchOfAnEightBitPictureStretches) {
  // As the palette window draws a disabled swatch: a colour made grey, then stretched.
  CRasterImage img;
  MakeRgb(img, 8, 8, [](unsigned, unsigned) { return kit::MakeColorRef(255, 0, 0); });
  // MakeGray turns the 24-bit picture into an 8-bit one, as the next assertion checks, so
  // StretchDraw takes its 8-bit path.
  ASSERT_EQ(img.MakeGray(), 0);
  ASSERT_EQ(img.m_bits, 8);
  Canvas canvas(30, 30);
  EXPECT_EQ(platform::StretchDraw(img, canvas.dc, {0, 0, 30, 20}), 0);
  const wxImage out = canvas.Read();
  // The rectangle is 30 x 20, so the stretch is not uniform. Its middle and its corner both show
  // the grey the test expects for pure red, while (15, 25) below it stays white.
  EXPECT_EQ(At(out, 15, 10), kit::MakeColorRef(76, 76, 76));
  EXPECT_EQ(At(out, 0, 0), kit::MakeColorRef(76, 76, 76));
  EXPECT_EQ(At(out, 15, 25), 0xFFFFFFu);
}

TEST(ImageBitmap, ToBitmapOfAnEmptyImageLeavesTheBitmapAlone) {
  wxBitmap bitmap(3, 2, 24);
  CRasterImage empty;
  // The existing 3 x 2 bitmap stays valid and keeps its width after the refusal.
  EXPECT_EQ(platform::ToBitmap(empty, bitmap), 5);
  EXPECT_EQ(kit::GetLastKitError(), 5);
  EXPECT_TRUE(bitmap.IsOk());
  EXPECT_EQ(bitmap.GetWidth(), 3);
  Canvas canvas(4, 4);
  EXPECT_EQ(platform::Draw(empty, canvas.dc, {0, 0}), 5);
  EXPECT_EQ(platform::StretchDraw(empty, canvas.dc, {0, 0, 4, 4}), 5);
}

TEST(ImageBitmap, BitPicturesShowTheirPaletteColours) {
  CRasterImage img;
  ASSERT_EQ(img.Create(10, 2, 1), 0);
  img.m_paletteCount = 2;
  img.m_palette[0] = {255, 255, 255, 0};
  img.m_palette[1] = {0, 0, 128, 0};  // dark red (blue, green, red order)
  // The leftmost pixel is the high bit of each byte. 0x81 sets pixels 0 and 7, and 0x40 sets pixel
  // 9, which the checks below expect in palette colour 1.
  img.GetBits()[0] = 0x81;
  img.GetBits()[1] = 0x40;
  img.GetBits()[2] = 0x00;
  img.GetBits()[3] = 0x00;
  wxBitmap bitmap;
  ASSERT_EQ(platform::ToBitmap(img, bitmap), 0);
  const wxImage out = bitmap.ConvertToImage();
  EXPECT_EQ(At(out, 0, 0), kit::MakeColorRef(128, 0, 0));
  EXPECT_EQ(At(out, 1, 0), 0xFFFFFFu);
  EXPECT_EQ(At(out, 7, 0), kit::MakeColorRef(128, 0, 0));
  EXPECT_EQ(At(out, 9, 0), kit::MakeColorRef(128, 0, 0));
  EXPECT_EQ(At(out, 9, 1), 0xFFFFFFu);
}

TEST(ImageBitmap, PastedBitmapsBecomeRgbPicturesOverWhite) {
  CRasterImage img;
  MakeRgb(img, 9, 4, Pattern);
  wxBitmap bitmap;
  ASSERT_EQ(platform::ToBitmap(img, bitmap), 0);
  int w = 0, h = 0;
  // GetBitmapDimensions reports through the pointers and returns false for an invalid bitmap, as
  // the end of this test shows.
  ASSERT_TRUE(platform::GetBitmapDimensions(bitmap, &w, &h));
  EXPECT_EQ(w, 9);
  EXPECT_EQ(h, 4);
  CRasterImage back;
  ASSERT_EQ(platform::BitmapToRgb(bitmap, back), 0);
  ASSERT_EQ(back.m_bits, 24);
  ASSERT_EQ(back.m_width, 9u);
  for (unsigned y = 0; y < 4; ++y)
    for (unsigned x = 0; x < 9; ++x) ASSERT_EQ(back.GetPixel24(x, y), Pattern(x, y));

  // Half-transparent black over paper is mid grey; fully transparent is white.
  wxImage alpha(2, 1);
  alpha.SetRGB(0, 0, 0, 0, 0);
  alpha.SetRGB(1, 0, 0, 0, 0);
  // SetAlpha() with no arguments adds an alpha channel. Pixel 0 then gets alpha 128 (half) and
  // pixel 1 gets alpha 0 (transparent).
  alpha.SetAlpha();
  alpha.SetAlpha(0, 0, 128);
  alpha.SetAlpha(1, 0, 0);
  ASSERT_EQ(platform::BitmapToRgb(wxBitmap(alpha, 32), back), 0);
  // Black at alpha 128 over white gives about 255 * (1 - 128 / 255) = 127, and the check allows a
  // difference of 1.
  EXPECT_NEAR(kit::RedOf(back.GetPixel24(0, 0)), 127, 1);
  EXPECT_EQ(back.GetPixel24(1, 0), 0xFFFFFFu);

  CRasterImage keep;
  MakeRgb(keep, 2, 2, Pattern);
  // Converting an invalid bitmap fails with 5 and leaves the destination's existing picture valid.
  EXPECT_EQ(platform::BitmapToRgb(wxBitmap(), keep), 5);
  EXPECT_TRUE(keep.IsValid());
  EXPECT_FALSE(platform::GetBitmapDimensions(wxBitmap(), &w, &h));
}

}  // namespace

namespace {

TEST(ImageBitmap, PrintersGetThePictureAtFullResolution) {
  // A 300 x 200 picture stretched into a 30 x 20 rectangle on a PostScript printer: the
  // page must carry all 300 x 200 pixels, not a 30 x 20 copy.
  CRasterImage img;
  MakeRgb(img, 300, 200, Pattern);
  const wxString path = wxFileName::CreateTempFileName("korvalis-ps");
  wxPrintData data;
  data.SetFilename(path);
  // File mode writes the PostScript into the named temporary file instead of sending it to a
  // printer.
  data.SetPrintMode(wxPRINT_MODE_FILE);
  {
    // The DC lives in its own block, so it is destroyed and the file finished before the file is
    // read.
    wxPostScriptDC dc(data);
    ASSERT_TRUE(dc.IsOk());
    ASSERT_TRUE(dc.StartDoc("stretch"));
    dc.StartPage();
    // The target rectangle is 30 x 20 on the page, a tenth of the picture in each direction.
    EXPECT_EQ(platform::StretchDraw(img, dc, {10, 10, 40, 30}), 0);
    dc.EndPage();
    dc.EndDoc();
  }
  std::ifstream in(path.ToStdString());
  std::stringstream text;
  text << in.rdbuf();
  wxRemoveFile(path);
  // In PostScript, "300 200 8" are the image operands for width, height and bits per sample, so
  // finding them shows the picture went out unshrunk. On failure, the first 2000 characters are
  // printed.
  EXPECT_NE(text.str().find("300 200 8"), std::string::npos) << text.str().substr(0, 2000);
}

}  // namespace
