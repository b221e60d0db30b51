// Metafiles drawn by the GDI record player: the size rules (placeable bounding box at
// 96 dpi, a plain WMF's window, an EMF frame in reference-device pixels), drawing over the
// background the caller passes, WMF object slots, and hostile headers and records.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "imaging/kit/kit_metafile.h"
#include "kit_test_bytes.h"

namespace {

using kit_test::Bytes;

// Default paper for `Render`; white also makes the black boxes easy to tell from the background.
constexpr kit::ColorRef kWhite = 0xFFFFFF;

// RGB result, three bytes per pixel with no row padding; `rgb` stays empty when the reader fails,
// and `error` holds its code.
struct Picture {
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0, error = 0;
  bool ok() const { return !rgb.empty(); }
  std::array<int, 3> At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

Picture Render(const std::vector<std::uint8_t>& bytes, kit::ColorRef background = kWhite) {
  Picture p;
  std::uint8_t* px = kit::ReadMetafileBytes(bytes.data(), bytes.size(), &p.width, &p.height, background);
  // Read at once, before any other library call can change the last error.
  p.error = kit::GetLastKitError();
  if (px) {
    p.rgb.assign(px, px + static_cast<std::size_t>(p.width) * p.height * 3);
    kit::KitFree(px);
  }
  return p;
}

const std::array<int, 3> kBlackPixel{0, 0, 0}, kWhitePixel{255, 255, 255};

// ---- WMF ----

std::vector<std::uint8_t> WmfRecord(unsigned fn, std::vector<int> words) {
  // The size field counts 16-bit words: two for this 32-bit size, one for the function, then one
  // per parameter. Parameters are masked to 16 bits, so -50 is stored as 0xFFCE.
  Bytes b;
  b.Le32(static_cast<std::uint32_t>(3 + words.size())).Le16(fn);
  for (int w : words) b.Le16(static_cast<unsigned>(w) & 0xFFFF);
  return b.Get();
}

std::vector<std::uint8_t> Wmf(const std::vector<std::vector<std::uint8_t>>& records, int objects = 4) {
  Bytes body;
  for (const auto& r : records) body.Raw(r);
  // Every body ends with a three-word record of function 0, which the truncation case removes.
  body.Raw(WmfRecord(0, {}));
  Bytes b;
  // Header of 9 words (18 bytes); the file-size field counts words of header plus body. With no
  // records, the end record alone gives (18 + 6) / 2 = 12. `objects` sets how many object slots
  // the player gets.
  b.Le16(1).Le16(9).Le16(0x300).Le32(static_cast<std::uint32_t>((18 + body.Size()) / 2)).Le16(objects).Le32(16).Le16(0);
  b.Raw(body.Get());
  return b.Get();
}

std::vector<std::uint8_t> Placeable(int left, int top, int right, int bottom, int inch,
                                    const std::vector<std::uint8_t>& wmf) {
  Bytes b;
  // Placeable header: the key, a zero handle, the bounding box, units per inch, then a zero 32-bit
  // field and a zero final word, followed by the WMF itself.
  b.Le32(0x9AC6CDD7).Le16(0).Le16(left).Le16(top).Le16(right).Le16(bottom).Le16(inch).Le32(0).Le16(0);
  b.Raw(wmf);
  return b.Get();
}

// A black brush, no pen, and a rectangle.
std::vector<std::vector<std::uint8_t>> BlackBox(int l, int t, int r, int b) {
  // The brush record's object lands in slot 0 and the pen in slot 1. The rectangle's words run in
  // reverse order: bottom, right, top, left.
  return {WmfRecord(0x02FC, {0, 0, 0, 0}), WmfRecord(0x012D, {0}),     // solid black brush, selected
          WmfRecord(0x02FA, {5, 0, 0, 0, 0}), WmfRecord(0x012D, {1}),  // null pen, selected
          WmfRecord(0x041B, {b, r, t, l})};
}

TEST(MetafileReader, PlaceableWmfIsItsBoundingBoxAtNinetySixDpi) {
  auto records = BlackBox(100, 100, 200, 200);
  // WMF parameters come y first, so {480, 960} is 960 wide by 480 high.
  records.insert(records.begin(), WmfRecord(0x020C, {480, 960}));  // window extent 960 x 480
  Picture p = Render(Placeable(0, 0, 960, 480, 96, Wmf(records)));
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.width, 960);
  EXPECT_EQ(p.height, 480);
  EXPECT_EQ(p.At(150, 150), kBlackPixel);
  EXPECT_EQ(p.At(50, 50), kWhitePixel);
  EXPECT_EQ(p.At(250, 150), kWhitePixel);
  // At 1200 units per inch a 1369-unit box is 109.5 pixels: 110.
  p = Render(Placeable(0, 0, 1369, 1369, 1200, Wmf({})));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.width, 110);
  EXPECT_EQ(p.height, 110);
  // Units per inch scale the drawing as well: 1200 units/inch, box (0, 0)-(1200, 1200) = 96 px.
  p = Render(Placeable(0, 0, 1200, 1200, 1200, Wmf(BlackBox(600, 600, 1200, 1200))));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.width, 96);
  EXPECT_EQ(p.At(60, 60), kBlackPixel);
  EXPECT_EQ(p.At(40, 40), kWhitePixel);
}

TEST(MetafileReader, DrawsOverTheBackgroundItIsGiven) {
  const auto bytes = Placeable(0, 0, 96, 96, 96, Wmf(BlackBox(10, 10, 20, 20)));
  // A red background must show wherever nothing is drawn, instead of white.
  Picture p = Render(bytes, kit::MakeColorRef(255, 0, 0));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.At(50, 50), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(p.At(15, 15), kBlackPixel);
  // From a file, as the loader calls it, with white paper.
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "korvalis_metafile_test.wmf";
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  int w = 0, h = 0;
  std::uint8_t* px = kit::ReadMetafile(path.string(), &w, &h, 100, 100, kWhite, 0);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 96);
  // Read through the file loader with white paper, pixel (50, 50) is white again.
  EXPECT_EQ(px[(50 * 96 + 50) * 3], 255);
  EXPECT_EQ(px[(50 * 96 + 50) * 3 + 1], 255);
  kit::KitFree(px);
  std::filesystem::remove(path);
  // Once the file is removed, the same call returns null and sets an error.
  EXPECT_EQ(kit::ReadMetafile(path.string(), &w, &h, 100, 100, kWhite, 0), nullptr);
  EXPECT_NE(kit::GetLastKitError(), 0);
}

TEST(MetafileReader, PlainWmfIsItsWindowInPixels) {
  auto records = BlackBox(150, 150, 160, 160);
  // Each insert goes to the front, so the extent record ends up first and the origin second. With
  // origin 100, the box 150..160 maps to pixels 50..60.
  records.insert(records.begin(), WmfRecord(0x020B, {100, 100}));  // window origin (100, 100)
  records.insert(records.begin(), WmfRecord(0x020C, {200, 300}));  // window extent 300 x 200
  const Picture p = Render(Wmf(records));
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.width, 300);
  EXPECT_EQ(p.height, 200);
  EXPECT_EQ(p.At(55, 55), kBlackPixel);
  EXPECT_EQ(p.At(65, 65), kWhitePixel);
  // A plain WMF without a window extent has no size, and the reader refuses it as unsupported.
  const Picture none = Render(Wmf(BlackBox(1, 1, 2, 2)));
  EXPECT_FALSE(none.ok());
  EXPECT_EQ(none.error, kit::kErrUnsupported);
}

TEST(MetafileReader, WmfObjectsTakeTheLowestFreeSlot) {
  // The brush colour is two words, low then high: 0x00FF puts 255 in the lowest byte (red), 0xFF00
  // in the next (green). If the green brush did not reuse slot 0, selecting 0 would not give
  // green.
  const std::vector<std::vector<std::uint8_t>> records = {
      WmfRecord(0x020C, {10, 10}),
      WmfRecord(0x02FC, {0, 0x00FF, 0, 0}),  // slot 0: red brush
      WmfRecord(0x02FA, {5, 0, 0, 0, 0}),    // slot 1: null pen
      WmfRecord(0x01F0, {0}),                // slot 0 freed
      WmfRecord(0x02FC, {0, 0xFF00, 0, 0}),  // slot 0 again: green brush
      WmfRecord(0x012D, {0}),
      WmfRecord(0x012D, {1}),
      WmfRecord(0x041B, {10, 10, 0, 0}),
  };
  const Picture p = Render(Wmf(records));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.At(5, 5), (std::array<int, 3>{0, 255, 0}));
}

// ---- EMF ----

std::vector<std::uint8_t> EmfRecord(std::uint32_t type, const std::vector<std::int32_t>& fields) {
  // EMF sizes are in bytes: an 8-byte type-and-size head plus 4 per 32-bit field.
  Bytes b;
  b.Le32(type).Le32(static_cast<std::uint32_t>(8 + 4 * fields.size()));
  for (std::int32_t f : fields) b.Le32(static_cast<std::uint32_t>(f));
  return b.Get();
}

// Frame in hundredths of a millimetre on a reference device of 1000 x 1000 pixels over
// 254 x 254 mm (3.937 pixels per millimetre, 100 per inch).
std::vector<std::uint8_t> Emf(std::array<std::int32_t, 4> frame, const std::vector<std::vector<std::uint8_t>>& records,
                              std::int32_t mmX = 254) {
  Bytes body;
  for (const auto& r : records) body.Raw(r);
  // The closing end-of-file record every EMF body ends with.
  body.Raw(EmfRecord(14, {0, 16, 0}));
  Bytes b;
  b.Le32(1).Le32(88);
  for (int v : {0, 0, 100, 100}) b.Le32(v);  // bounds
  for (std::int32_t v : frame) b.Le32(static_cast<std::uint32_t>(v));
  // Signature, version, total bytes, and a record count that includes the header and end records.
  // Then handle count, reserved word, description and palette fields left at zero, the reference
  // device of 1000 x 1000 pixels, and its size of mmX x 254 millimetres.
  b.Text(" EMF")
      .Le32(0x10000)
      .Le32(static_cast<std::uint32_t>(88 + body.Size()))
      .Le32(static_cast<std::uint32_t>(records.size() + 2))
      .Le16(4)
      .Le16(0)
      .Le32(0)
      .Le32(0)
      .Le32(0)
      .Le32(1000)
      .Le32(1000)
      .Le32(static_cast<std::uint32_t>(mmX))
      .Le32(254);
  b.Raw(body.Get());
  return b.Get();
}

// EMF box fields come in natural order (left, top, right, bottom), unlike the reversed WMF words.
std::vector<std::vector<std::uint8_t>> EmfBlackBox(int l, int t, int r, int b) {
  return {EmfRecord(37, {static_cast<std::int32_t>(0x80000004)}),  // black brush
          EmfRecord(37, {static_cast<std::int32_t>(0x80000008)}),  // null pen
          EmfRecord(43, {l, t, r, b})};
}

TEST(MetafileReader, EmfFrameMapsThroughTheReferenceDevice) {
  // 25.4 x 12.7 mm at 100 pixels per inch: 100 x 50 pixels.
  Picture p = Render(Emf({0, 0, 2540, 1270}, EmfBlackBox(10, 10, 20, 20)));
  ASSERT_TRUE(p.ok()) << p.error;
  EXPECT_EQ(p.width, 100);
  EXPECT_EQ(p.height, 50);
  EXPECT_EQ(p.At(15, 15), kBlackPixel);
  EXPECT_EQ(p.At(30, 30), kWhitePixel);
  // A frame starting 2.54 mm in: device pixel 10 becomes picture pixel 0.
  p = Render(Emf({254, 254, 2540, 1270}, EmfBlackBox(10, 10, 20, 20)));
  ASSERT_TRUE(p.ok());
  // (2540 - 254) / 100 = 22.86 mm, times 1000 / 254 = 90 pixels.
  EXPECT_EQ(p.width, 90);
  EXPECT_EQ(p.At(5, 5), kBlackPixel);
  EXPECT_EQ(p.At(15, 15), kWhitePixel);
  // The device's millimetres set the scale: half the millimetres, twice the pixels.
  p = Render(Emf({0, 0, 2540, 1270}, {}, 127));
  ASSERT_TRUE(p.ok());
  // 1000 pixels over 127 mm: 25.4 mm x 1000 / 127 = 200 pixels.
  EXPECT_EQ(p.width, 200);
}

TEST(MetafileReader, EmfWindowAndViewportScaleTheDrawing) {
  auto records = EmfBlackBox(500, 0, 1000, 1000);
  // Inserted at the front in this order, before the brush, pen and box. With 1000 logical units
  // spanning 100 pixels, the box x 500..1000 lands on pixels 50..100.
  records.insert(records.begin(), {EmfRecord(17, {8}), EmfRecord(9, {1000, 1000}), EmfRecord(11, {100, 100})});
  const Picture p = Render(Emf({0, 0, 2540, 2540}, records));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.At(75, 50), kBlackPixel);
  EXPECT_EQ(p.At(25, 50), kWhitePixel);
}

TEST(MetafileReader, DibPatternBrushesTileFromThePictureOrigin) {
  // A 2 x 1 tile, black then white, as a 24-bit DIB inside the brush record.
  Bytes brush;
  // Record size 80 = a 32-byte record head, a 40-byte bitmap header and 8 pixel bytes. The header
  // starts at offset 32 and the pixel bytes at 72.
  brush.Le32(94).Le32(32 + 40 + 8).Le32(1).Le32(0).Le32(32).Le32(40).Le32(72).Le32(8);
  // Bitmap header for a 2 x 1 picture, one plane, 24 bits, with an image size of 8 bytes.
  brush.Le32(40).Le32(2).Le32(1).Le16(1).Le16(24).Le32(0).Le32(8).Le32(0).Le32(0).Le32(0).Le32(0);
  // Two 3-byte pixels (black, then white), then 2 zero bytes padding the row to a 4-byte boundary.
  brush.U8(0).U8(0).U8(0).U8(255).U8(255).U8(255).U8(0).U8(0);
  // Tiling from the picture origin makes even columns black and odd columns white, whatever the
  // row.
  const std::vector<std::vector<std::uint8_t>> records = {brush.Get(), EmfRecord(37, {1}),
                                                          EmfRecord(37, {static_cast<std::int32_t>(0x80000008)}),
                                                          EmfRecord(43, {0, 0, 10, 4})};
  const Picture p = Render(Emf({0, 0, 2540, 2540}, records));
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p.At(0, 1), kBlackPixel);
  EXPECT_EQ(p.At(1, 1), kWhitePixel);
  EXPECT_EQ(p.At(4, 2), kBlackPixel);
  EXPECT_EQ(p.At(7, 2), kWhitePixel);
}

TEST(MetafileReader, ArcsRunAnticlockwiseFromStartToEnd) {
  // A pie in the box (0, 0)-(100, 100) from the 3 o'clock point to the 12 o'clock point
  // covers the top-right quarter only.
  std::vector<std::vector<std::uint8_t>> records = {EmfRecord(37, {static_cast<std::int32_t>(0x80000004)}),
                                                    EmfRecord(37, {static_cast<std::int32_t>(0x80000008)}),
                                                    EmfRecord(47, {0, 0, 100, 100, 100, 50, 50, 0})};
  // Box (0, 0)-(100, 100); the start point (100, 50) is the right edge's middle and the end point
  // (50, 0) the top's middle.
  const Picture p = Render(Emf({0, 0, 2540, 2540}, records));
  ASSERT_TRUE(p.ok());
  // One sample point per quarter: only the top-right one may be inked.
  EXPECT_EQ(p.At(70, 30), kBlackPixel);
  EXPECT_EQ(p.At(30, 30), kWhitePixel);
  EXPECT_EQ(p.At(30, 70), kWhitePixel);
  EXPECT_EQ(p.At(70, 70), kWhitePixel);
}

TEST(MetafileReader, TextIsDrawnAtItsReferencePoint) {
  // "HH" at 40 pixels em, top-left aligned at (10, 10), black on a transparent background.
  std::vector<std::int32_t> font = {1, -40, 0, 0, 0, 700};
  // Zero-fills the rest of the font record's fields after the handle, the -40 height and the
  // weight of 700.
  font.resize(2 + 23, 0);
  const std::vector<std::vector<std::uint8_t>> records = {
      EmfRecord(82, font), EmfRecord(37, {1}), EmfRecord(18, {1}),
      EmfRecord(84, {0, 0, 1, 1, 1, 0, 0, 10, 10, 2, 76, 0, 0, 0, 0, 0, 0, 0x00480048})};
  const Picture p = Render(Emf({0, 0, 2540, 2540}, records));
  ASSERT_TRUE(p.ok());
  int inkInside = 0, inkOutside = 0;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const bool dark = p.At(x, y)[0] < 128;
      // The window 10..80 x 10..60 leaves room for two glyphs at a 40-pixel em; any dark pixel
      // outside it fails the test.
      const bool inside = x >= 10 && x < 80 && y >= 10 && y < 60;
      if (dark) ++(inside ? inkInside : inkOutside);
    }
  EXPECT_GT(inkInside, 100);
  EXPECT_EQ(inkOutside, 0);
}

// ---- hostile input ----

struct HostileCase {
  const char* fault;
  // Bytes are built lazily per case, so each case gets its own fresh buffer.
  std::function<std::vector<std::uint8_t>()> bytes;
  // A nonzero code must match `GetLastKitError` with no picture returned.
  int expected;  // 0: renders (the damage is skipped)
};

// Writes `declaredWords` as the size whatever the real word count, to produce records that lie
// about their length.
std::vector<std::uint8_t> RecordWithWords(unsigned fn, std::uint32_t declaredWords, std::vector<int> words) {
  Bytes b;
  b.Le32(declaredWords).Le16(fn);
  for (int w : words) b.Le16(static_cast<unsigned>(w) & 0xFFFF);
  return b.Get();
}

TEST(MetafileReader, HostileHeadersAndRecordsFailCleanlyWithTheirCodes) {
  // Prepends a 50 x 50 window extent, since a plain WMF without one is refused as unsupported.
  const auto plain = [](std::vector<std::vector<std::uint8_t>> r) {
    r.insert(r.begin(), WmfRecord(0x020C, {50, 50}));
    return Wmf(r);
  };
  // Wraps records in a 25.4 mm square frame, a 100 x 100 picture.
  const auto emf = [](std::vector<std::vector<std::uint8_t>> r) { return Emf({0, 0, 2540, 2540}, r); };
  // In "placeable_box_beyond_the_limit", the box spans 65535 units at 1 unit per inch: 65535 x 96
  // = 6,291,360 pixels wide.
  const std::vector<HostileCase> cases = {
      {"not_a_metafile", [] { return std::vector<std::uint8_t>(100, 7); }, kit::kErrUnsupported},
      {"empty", [] { return std::vector<std::uint8_t>(); }, kit::kErrUnsupported},
      {"placeable_zero_units_per_inch", [] { return Placeable(0, 0, 10, 10, 0, Wmf({})); }, kit::kErrCorrupt},
      {"placeable_without_its_wmf_header", [] { return Placeable(0, 0, 10, 10, 96, std::vector<std::uint8_t>(18, 0)); },
       kit::kErrCorrupt},
      {"placeable_empty_box", [] { return Placeable(5, 5, 5, 9, 96, Wmf({})); }, kit::kErrCorrupt},
      {"placeable_box_beyond_the_limit", [] { return Placeable(-32768, 0, 32767, 10, 1, Wmf({})); }, kit::kErrTooLarge},
      {"wmf_record_size_below_three_words", [plain] { return plain({RecordWithWords(0x041B, 1, {})}); },
       kit::kErrCorrupt},
      {"wmf_record_past_the_end",
       [plain] {
         // Declares 100000 words while the record holds seven, so reading it runs past the file.
         return plain({RecordWithWords(0x041B, 100000, {1, 2, 3, 4})});
       },
       kit::kErrRead},
      {"wmf_without_its_end_record",
       [plain] {
         auto b = plain({});
         // Cuts the last 6 bytes, the three-word end record `Wmf` appends.
         return kit_test::Truncated(b, b.size() - 6);
       },
       kit::kErrRead},
      {"wmf_polygon_count_beyond_the_record",
       [plain] {
         // Claims 30000 points with only two words of point data following.
         return plain({WmfRecord(0x0324, {30000, 1, 2})});
       },
       0},
      {"wmf_polypolygon_counts_beyond_the_record",
       [plain] {
         return plain({WmfRecord(0x0538, {2, 30000, 30000, 1, 1})});
       },
       0},
      {"wmf_text_longer_than_the_record",
       [plain] {
         return plain({WmfRecord(0x0521, {1000, 0x4141})});
       },
       0},
      {"wmf_select_object_beyond_the_table",
       [plain] {
         // Index 60000 is far past the 4-slot table, for both select and delete.
         return plain({WmfRecord(0x012D, {60000}), WmfRecord(0x01F0, {60000})});
       },
       0},
      {"wmf_more_objects_than_slots",
       [plain] {
         // Twenty brush creations into a table of four slots.
         std::vector<std::vector<std::uint8_t>> r(20, WmfRecord(0x02FC, {0, 0, 0, 0}));
         return plain(r);
       },
       0},
      {"wmf_dib_header_lying",
       [plain] {
         return plain({WmfRecord(0x0F43, {0x20, 0xCC, 0, 1, 1, 0, 0, 10, 10, 0, 0, 40, 0, 30000, 0, 30000, 0, 1, 24})});
       },
       0},
      {"wmf_restore_more_than_saved",
       [plain] {
         // Restores that go further back than what was saved, with a negative and a positive
         // argument.
         return plain({WmfRecord(0x001E, {}), WmfRecord(0x0127, {-50}), WmfRecord(0x0127, {5})});
       },
       0},
      {"wmf_zero_window_extent",
       [plain] {
         auto r = BlackBox(0, 0, 5, 5);
         // A zero window extent placed ahead of the brush, pen and box.
         r.insert(r.begin(), WmfRecord(0x020C, {0, 0}));
         return plain(r);
       },
       0},
      {"emf_header_size_past_the_file",
       [emf] {
         Bytes b;
         b.Raw(emf({}));
         // Overwrites the header's size field, at byte 4, with 100000, far past the file's end.
         b.PutLe32(4, 100000);
         return b.Get();
       },
       kit::kErrCorrupt},
      {"emf_zero_millimetres",
       [] {
         // Zero millimetres across leaves no pixels-per-millimetre scale to compute.
         return Emf({0, 0, 100, 100}, {}, 0);
       },
       kit::kErrCorrupt},
      {"emf_frame_beyond_the_limit",
       [] {
         // 2,000,000,000 hundredths is 20,000,000 mm, about 78.7 million pixels wide.
         return Emf({0, 0, 2000000000, 100}, {});
       },
       kit::kErrTooLarge},
      {"emf_inverted_frame",
       [] {
         // Left and top above right and bottom; this still renders.
         return Emf({100, 100, 0, 0}, {});
       },
       0},
      {"emf_record_size_not_a_multiple_of_4",
       [emf] {
         Bytes r;
         // Size 13 is not a multiple of 4; five filler bytes make the 13 bytes actually present.
         r.Le32(43).Le32(13).Fill(5, 0);
         return emf({r.Get()});
       },
       kit::kErrCorrupt},
      {"emf_record_size_below_8",
       [emf] {
         Bytes r;
         // Size 4 is smaller than the record's own 8-byte type-and-size head.
         r.Le32(43).Le32(4);
         return emf({r.Get()});
       },
       kit::kErrCorrupt},
      {"emf_record_past_the_end",
       [emf] {
         Bytes r;
         // A size near 2 GB, far beyond the bytes that follow.
         r.Le32(43).Le32(0x7FFFFFF0);
         return emf({r.Get()});
       },
       kit::kErrRead},
      {"emf_polyline_count_beyond_the_record",
       [emf] {
         // After the four bounds fields, a point count of 0x7FFFFFFF with only two values present.
         return emf({EmfRecord(4, {0, 0, 1, 1, 0x7FFFFFFF, 1, 2})});
       },
       0},
      {"emf_polypolygon_counts_beyond_the_record",
       [emf] {
         // Two polygon counts of 0x40000000 each, together 2^31 points, far beyond the record.
         return emf({EmfRecord(8, {0, 0, 1, 1, 0x40000000, 0x40000000, 3})});
       },
       0},
      {"emf_stretchdibits_offsets_outside_the_record",
       [emf] {
         // Bitmap offset fields of 2^30, far outside the record's 80 bytes.
         return emf({EmfRecord(81, {0, 0, 1, 1, 0, 0, 0, 0, 4, 4, 1 << 30, 40, 1 << 30, 48, 0, 0xCC0020, 4, 4})});
       },
       0},
      {"emf_text_offset_outside_the_record",
       [emf] {
         return emf({EmfRecord(84, {0, 0, 1, 1, 1, 0, 0, 5, 5, 1000, 0x7FFFFF00, 0, 0, 0, 0, 0, 0})});
       },
       0},
      {"emf_huge_font_text",
       [emf] {
         // An em height of -2,000,000,000 for the font the text record then uses.
         std::vector<std::int32_t> font = {1, -2000000000};
         font.resize(2 + 23, 0);
         auto text = EmfRecord(84, {0, 0, 1, 1, 1, 0, 0, 5, 5, 2, 76, 0, 0, 0, 0, 0, 0, 0x00410041});
         return emf({EmfRecord(82, font), EmfRecord(37, {1}), text});
       },
       0},
      {"emf_singular_world_transform",
       [emf] {
         auto r = EmfBlackBox(0, 0, 50, 50);
         // An all-zero transform, which cannot be inverted.
         r.insert(r.begin(), EmfRecord(35, {0, 0, 0, 0, 0, 0}));
         return emf(r);
       },
       0},
      {"emf_object_index_beyond_the_table",
       [emf] {
         // Object indices 70000 and -5, outside any handle table.
         return emf({EmfRecord(39, {70000, 0, 0, 0}), EmfRecord(37, {70000}), EmfRecord(40, {-5})});
       },
       0},
      {"emf_deep_save_nesting",
       [emf] {
         // 5000 saves, then a restore reaching back 6000, further than was saved.
         std::vector<std::vector<std::uint8_t>> r(5000, EmfRecord(33, {}));
         r.push_back(EmfRecord(34, {-6000}));
         return emf(r);
       },
       0},
      {"emf_dashed_line_far_longer_than_the_picture",
       [emf] {
         // A line about 200,000,000 units long drawn with a created pen.
         return emf({EmfRecord(38, {1, 1, 0, 0, 0}), EmfRecord(37, {1}), EmfRecord(27, {-100000000, 5}),
                     EmfRecord(54, {100000000, 5})});
       },
       0},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.fault);
    const Picture p = Render(c.bytes());
    // Expected 0 means the damage is skipped: a picture must come back with no error set.
    if (c.expected == 0) {
      EXPECT_TRUE(p.ok()) << p.error;
      EXPECT_EQ(p.error, 0);
    } else {
      EXPECT_FALSE(p.ok());
      EXPECT_EQ(p.error, c.expected);
    }
  }
}

}  // namespace
