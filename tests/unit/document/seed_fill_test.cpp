/*
 * Tests seed filling of a piece map. Scene draws lines on a 24-bit coloured image and derives the
 * map from it with BuildMapRows. It then fills from a seed with SeedFillRegion, which writes an id
 * into the map above its grey byte and tiles the texture into the coloured image. Results are
 * checked against hand-counted pixel numbers and boxes, and against a literal reference fill and a
 * literal label-point peeling on random patterns. The last tests check map building in portable
 * and vector kernel forms, and in streamed and plain writes, against a literal average.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "document/SeedFill.h"
#include "document/map_pixels.h"
#include "imaging/kit/kit_kernels.h"
#include "support/reference_seed_fill.h"

namespace {

constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr kit::ColorRef kBlack = 0x000000;

// Equal channels, so the averaging in BuildMapRows gives back exactly g.
kit::ColorRef Grey(int g) { return kit::MakeColorRef(g, g, g); }

// A pattern to colour: the coloured image, its map, and a texture.
struct Scene {
  CRasterImage colored;
  CRasterImage map;
  CRasterImage texture;

  // Every pixel starts as the background; the texture starts at 5 x 3.
  Scene(int w, int h, kit::ColorRef background = kWhite) {
    EXPECT_EQ(colored.Create(static_cast<unsigned>(w), static_cast<unsigned>(h), 24), 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) colored.SetPixel(background, static_cast<unsigned>(x), static_cast<unsigned>(y));
    MakeTexture(5, 3);
  }
  void Put(int x, int y, kit::ColorRef c) { colored.SetPixel(c, static_cast<unsigned>(x), static_cast<unsigned>(y)); }
  void HLine(int x0, int x1, int y, kit::ColorRef c = kBlack) {
    for (int x = x0; x <= x1; ++x) Put(x, y, c);
  }
  void VLine(int x, int y0, int y1, kit::ColorRef c = kBlack) {
    for (int y = y0; y <= y1; ++y) Put(x, y, c);
  }
  void Rect(int l, int t, int r, int b, kit::ColorRef c = kBlack) {
    HLine(l, r, t, c);
    HLine(l, r, b, c);
    VLine(l, t, b, c);
    VLine(r, t, b, c);
  }
  // Each texture pixel distinct, so tiling errors show.
  void MakeTexture(int tw, int th) {
    texture.Free();
    EXPECT_EQ(texture.Create(static_cast<unsigned>(tw), static_cast<unsigned>(th), 24), 0);
    // In the default 5 x 3 texture red runs 10..38 and green 20..42 with blue 200, so no filled
    // pixel reads as black, which the white count in LargeIntricatePieceFillsCompletely needs.
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x)
        texture.SetPixel(kit::MakeColorRef(10 + x * 7, 20 + y * 11, 200), static_cast<unsigned>(x),
                         static_cast<unsigned>(y));
  }
  void BuildMap() {
    map.Free();
    // A failing ASSERT here returns from BuildMap only; the calling test carries on.
    ASSERT_EQ(map.Create(colored.m_width, colored.m_height, 24), 0);
    BuildMapRows(colored.GetBits(), colored.GetRowBytes(), map.GetBits(), map.GetRowBytes(),
                 static_cast<int>(map.m_width), static_cast<int>(map.m_height));
  }
  // FillImages is made afresh on each call, so a fill sees the ids left by earlier fills.
  FillResult Fill(int x, int y, int id, int tolerance = 32) {
    FillImages images;
    EXPECT_TRUE(MakeFillImages(map, colored, texture, images));
    return SeedFillRegion(images, x, y, id, tolerance);
  }
  int IdAt(int x, int y) const {
    // The id sits above the low grey byte: a map pixel of 255 | (1 << 8) gives id 1.
    return static_cast<int>(map.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)) >> 8);
  }
};

void CopyImage(const CRasterImage& from, CRasterImage& to) { ASSERT_EQ(to.CopyFrom(from), 0); }

bool SameBytes(const CRasterImage& a, const CRasterImage& b) {
  // Compares the whole buffer, row padding included, once width and height agree.
  return a.m_width == b.m_width && a.m_height == b.m_height && a.ImageBytes() == b.ImageBytes() &&
         std::memcmp(a.GetBits(), b.GetBits(), a.ImageBytes()) == 0;
}

// Fills with the fast code and the literal reference from the same start; both must set the
// same pixels to the same values, count the same and bound the same.
void ExpectSameAsReference(Scene& scene, int x, int y, int id, int tolerance) {
  // The reference fills copies, so both fills start from identical bytes.
  CRasterImage refMap, refColored;
  CopyImage(scene.map, refMap);
  CopyImage(scene.colored, refColored);
  const ReferenceFillResult want = ReferenceSeedFill(refMap, refColored, scene.texture, x, y, id, tolerance);
  const FillResult got = scene.Fill(x, y, id, tolerance);
  ASSERT_EQ(got.pixelCount, want.pixelCount);
  EXPECT_TRUE(SameBytes(scene.map, refMap));
  EXPECT_TRUE(SameBytes(scene.colored, refColored));
  // The box is compared only when something was filled.
  if (got.pixelCount > 0) {
    EXPECT_EQ(got.box.left, want.box.left);
    EXPECT_EQ(got.box.top, want.box.top);
    EXPECT_EQ(got.box.right, want.box.right);
    EXPECT_EQ(got.box.bottom, want.box.bottom);
  }
}

TEST(SeedFill, RingInsideARing) {
  Scene s(30, 30);
  s.Rect(2, 2, 27, 27);
  s.Rect(8, 8, 21, 21);
  s.BuildMap();
  // Between the rings: a frame of 24 x 24 inner pixels minus the inner ring's 14 x 14 block.
  const FillResult between = s.Fill(4, 4, 1);
  // The outer ring's inside, 3..26, is 24 wide; the inner ring with its lines, 8..21, is 14 wide:
  // 576 - 196 = 380.
  EXPECT_EQ(between.pixelCount, 24 * 24 - 14 * 14);
  EXPECT_EQ(between.box.left, 3.0f);
  EXPECT_EQ(between.box.top, 3.0f);
  EXPECT_EQ(between.box.right, 26.0f);
  EXPECT_EQ(between.box.bottom, 26.0f);
  EXPECT_EQ(s.IdAt(15, 15), 0);  // inside the inner ring: untouched
  EXPECT_EQ(s.IdAt(8, 8), 0);    // the line itself
  EXPECT_EQ(s.IdAt(0, 0), 0);    // outside the outer ring
  const FillResult inner = s.Fill(15, 15, 2);
  // Inside the inner ring, columns and rows 9..20 give 12 x 12.
  EXPECT_EQ(inner.pixelCount, 12 * 12);
  const FillResult outer = s.Fill(0, 29, 3);
  // The outer ring 2..27 spans 26 pixels, so 900 - 676 = 224 pixels lie outside it, out to the
  // picture edges.
  EXPECT_EQ(outer.pixelCount, 30 * 30 - 26 * 26);
  EXPECT_EQ(outer.box.left, 0.0f);
  EXPECT_EQ(outer.box.right, 29.0f);
}

TEST(SeedFill, GreyToleranceBoundsAnUnassignedRegion) {
  // Seed grey 255: greys 223..255 are inside with tolerance 32, 222 and below are not.
  Scene s(8, 1);
  const int greys[8] = {200, 222, 223, 240, 255, 230, 223, 222};
  for (int x = 0; x < 8; ++x) s.Put(x, 0, Grey(greys[x]));
  s.BuildMap();
  const FillResult r = s.Fill(4, 0, 7, 32);
  // Walking from x = 4: leftwards 240 and 223 are in and 222 stops; rightwards 230 and 223 are in
  // and 222 stops, giving x = 2..6.
  EXPECT_EQ(r.pixelCount, 5);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.IdAt(x, 0), (x >= 2 && x <= 6) ? 7 : 0) << x;
  // Darker than 32 but within tolerance of a dark seed: a near-line pixel can be inside.
  Scene d(3, 1);
  d.Put(0, 0, Grey(20));
  d.Put(1, 0, Grey(40));
  d.Put(2, 0, Grey(60));
  d.BuildMap();
  // Seed grey 40: both 20 and 60 lie within 32 of it.
  EXPECT_EQ(d.Fill(1, 0, 1, 32).pixelCount, 3);
}

TEST(SeedFill, CornerTouchingRegionsStaySeparate) {
  // Two white squares meeting only at a corner, on black.
  Scene s(6, 6, kBlack);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) {
      s.Put(x, y, kWhite);
      s.Put(x + 3, y + 3, kWhite);
    }
  s.BuildMap();
  // The fill does not pass diagonally, so the shared corner at (2,2)-(3,3) keeps the squares
  // apart.
  EXPECT_EQ(s.Fill(0, 0, 1).pixelCount, 9);
  EXPECT_EQ(s.IdAt(3, 3), 0);
  EXPECT_EQ(s.Fill(5, 5, 2).pixelCount, 9);
}

TEST(SeedFill, TextureTilesFromThePictureOrigin) {
  Scene s(13, 9);
  s.Rect(4, 3, 12, 8);
  s.BuildMap();
  s.Fill(6, 5, 1);
  // The piece's inside is 5..11 x 4..7; texture pixels are taken at picture coordinates mod 5 and
  // mod 3, not measured from the seed or the box.
  for (int y = 4; y <= 7; ++y)
    for (int x = 5; x <= 11; ++x)
      EXPECT_EQ(s.colored.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)),
                s.texture.GetPixel24(static_cast<unsigned>(x % 5), static_cast<unsigned>(y % 3)))
          << x << "," << y;
  // The map keeps its grey byte.
  EXPECT_EQ(s.map.GetPixel24(6, 5), 255u | (1u << 8));
}

TEST(SeedFill, RefillOfAPieceFollowsItsIdOnly) {
  Scene s(10, 4);
  for (int x = 0; x < 10; ++x) s.Put(x, 1, Grey(100 + 10 * x));  // a grey ramp
  s.BuildMap();
  // Tolerance 255 takes the whole picture at once.
  ASSERT_EQ(s.Fill(0, 0, 300, 255).pixelCount, 40);
  // Refilling it: grey no longer counts, only the id.
  ASSERT_EQ(s.Fill(9, 3, 301, 0).pixelCount, 40);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 10; ++x) ASSERT_EQ(s.IdAt(x, y), 301);
}

TEST(SeedFill, RegionAlreadyCarryingTheIdFillsNothing) {
  Scene s(6, 6);
  s.BuildMap();
  ASSERT_EQ(s.Fill(2, 2, 9).pixelCount, 36);
  // The seed already carries id 9, so nothing is filled and the map keeps its ids.
  EXPECT_EQ(s.Fill(2, 2, 9).pixelCount, 0);
  EXPECT_EQ(s.IdAt(5, 5), 9);
}

TEST(SeedFill, MatchesTheReferenceOnRandomPatterns) {
  std::mt19937 rng(1234);
  // Single rows and columns, and sizes that are not multiples of any texture size.
  const int sizes[][2] = {{1, 1}, {1, 17}, {17, 1}, {2, 2}, {7, 5}, {31, 33}, {64, 48}, {101, 67}};
  const int textures[][2] = {{1, 1}, {3, 5}, {8, 8}, {200, 3}};
  int cases = 0;
  for (const auto& size : sizes) {
    for (const auto& tex : textures) {
      for (int trial = 0; trial < 6; ++trial) {
        const int w = size[0], h = size[1];
        Scene s(w, h);
        s.MakeTexture(tex[0], tex[1]);
        // Grey noise with some lines: many small regions, bays and holes.
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            const int r = static_cast<int>(rng() % 100);
            // A quarter of the pixels are black lines; the rest are greys 150..255, so the
            // tolerance decides region edges.
            s.Put(x, y, r < 25 ? kBlack : Grey(150 + static_cast<int>(rng() % 106)));
          }
        s.BuildMap();
        int nextId = 1;
        for (int k = 0; k < 8; ++k) {
          const int x = static_cast<int>(rng() % static_cast<unsigned>(w));
          const int y = static_cast<int>(rng() % static_cast<unsigned>(h));
          // Seeds on line pixels are skipped, so a pattern gives at most 8 cases.
          if (PieceMapValue(s.map.GetBits() + y * s.map.GetRowBytes() + 3 * x) < kPieceMapLineLimit) continue;
          // Tolerances cycle through 0, 32 and 80.
          const int tolerance = (k % 3 == 0) ? 0 : (k % 3 == 1 ? 32 : 80);
          SCOPED_TRACE(testing::Message() << w << "x" << h << " tex " << tex[0] << "x" << tex[1] << " seed " << x << ","
                                          << y << " tol " << tolerance);
          // Each seed gets a new id, so later fills may start inside pieces filled earlier.
          ExpectSameAsReference(s, x, y, nextId++, tolerance);
          ++cases;
        }
      }
    }
  }
  // At most 8 x 4 x 6 x 8 = 1536 seeds; more than 500 shows that skipped seeds did not empty the
  // test.
  EXPECT_GT(cases, 500);
}

// A serpentine of long corridors whose walls have many openings: the published fill keeps
// a segment on its stack for each opening it passes, more than its old fixed stack of 100000
// could hold. Every pixel must still be filled, under one id.
TEST(SeedFill, LargeIntricatePieceFillsCompletely) {
  const int w = 1200, h = 1200;
  // Walls stand on odd columns 1..1197: column 1 opens at rows 0, 4, 8..., column 3 at rows 2,
  // 6..., and so on alternately, so the path snakes; columns 0, 1198 and 1199 stay open.
  Scene s(w, h);
  // Vertical walls every other column with a one-pixel gap at alternating rows: a comb whose
  // every tooth leaves both neighbours' segments pending.
  for (int x = 1; x < w - 1; x += 2)
    for (int y = 0; y < h; ++y)
      if (y % 4 != ((x / 2) % 2) * 2) s.Put(x, y, kBlack);
  s.BuildMap();
  CRasterImage refMap, refColored;
  CopyImage(s.map, refMap);
  CopyImage(s.colored, refColored);
  // The last argument caps the reference's segment stack at 100000; droppedSegments counts the
  // segments that did not fit.
  const ReferenceFillResult capped = ReferenceSeedFill(refMap, refColored, s.texture, 0, 0, 1, 32, 100000);
  CRasterImage fullMap, fullColored;
  CopyImage(s.map, fullMap);
  CopyImage(s.colored, fullColored);
  const ReferenceFillResult full = ReferenceSeedFill(fullMap, fullColored, s.texture, 0, 0, 1, 32);
  const FillResult got = s.Fill(0, 0, 1);

  // Filled pixels take texture colours and lines stay black, so the fill count equals the
  // non-black count only if no white pixel was left unfilled.
  int white = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      white += (s.colored.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)) != kBlack) ? 1 : 0;
  EXPECT_GT(capped.droppedSegments, 0u) << "the pattern no longer overflows a fixed stack";
  EXPECT_LT(capped.pixelCount, full.pixelCount);
  EXPECT_EQ(got.pixelCount, full.pixelCount);
  EXPECT_EQ(got.pixelCount, white);
  // The fast fill must also write the same map bytes as the uncapped reference.
  EXPECT_TRUE(SameBytes(s.map, fullMap));
}

TEST(SeedFill, PicturesWiderAndTallerThan32767) {
  {
    // Coordinates past 32767: the fill right of the line covers 35001..39999, 4999 pixels on each
    // of 3 rows.
    Scene s(40000, 3);
    s.VLine(35000, 0, 2);
    s.BuildMap();
    const FillResult r = s.Fill(39999, 1, 1);
    EXPECT_EQ(r.pixelCount, 3 * 4999);
    EXPECT_EQ(r.box.left, 35001.0f);
    EXPECT_EQ(r.box.right, 39999.0f);
    EXPECT_EQ(s.IdAt(34999, 1), 0);
  }
  {
    Scene s(2, 33000);
    s.HLine(0, 1, 32768);
    s.BuildMap();
    const FillResult r = s.Fill(0, 32999, 2);
    // Below the line at 32768, rows 32769..32999 give 231 rows of 2 pixels.
    EXPECT_EQ(r.pixelCount, 2 * (32999 - 32768));
    EXPECT_EQ(r.box.top, 32769.0f);
    EXPECT_EQ(r.box.bottom, 32999.0f);
  }
}

TEST(SeedFill, MakeFillImagesRefusesMismatchedImages) {
  Scene s(4, 4);
  s.BuildMap();
  FillImages images;
  EXPECT_TRUE(MakeFillImages(s.map, s.colored, s.texture, images));
  CRasterImage small;
  ASSERT_EQ(small.Create(3, 4, 24), 0);
  // A map 3 wide against a coloured image 4 wide is refused.
  EXPECT_FALSE(MakeFillImages(small, s.colored, s.texture, images));
  CRasterImage grey;
  ASSERT_EQ(grey.Create(4, 4, 8), 0);
  // An 8-bit map is refused.
  EXPECT_FALSE(MakeFillImages(grey, s.colored, s.texture, images));
  CRasterImage none;
  // An empty texture or an empty map is refused as well.
  EXPECT_FALSE(MakeFillImages(s.map, s.colored, none, images));
  EXPECT_FALSE(MakeFillImages(none, s.colored, s.texture, images));
}

// The label point walked literally: all four edges counted afresh at every step.
kit::KitPoint LiteralLabelPoint(const CRasterImage& map, int id, int l, int t, int r, int b) {
  // A pixel belongs to the piece when the map's bits above its grey byte equal id.
  auto is = [&](int x, int y) {
    return static_cast<int>(map.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)) >> 8) == id;
  };
  // Peeling stops once the box is two or fewer pixels wide or tall.
  while (r - l > 1 && b - t > 1) {
    int nl = 0, nr = 0, nt = 0, nb = 0;
    for (int y = t; y <= b; ++y) nl += is(l, y), nr += is(r, y);
    for (int x = l; x <= r; ++x) nt += is(x, t), nb += is(x, b);
    // Every edge tied at the fewest piece pixels moves in the same step. For a full 10 x 8 box
    // 0..9, 0..7: the sides hold 8 against 10, so l = 1 and r = 8; then all four hold 8 and all
    // move, and so on, ending at l 4, r 5, t 3, b 4, which gives (4, 3).
    const int least = std::min({nl, nr, nt, nb});
    if (nl == least) ++l;
    if (nt == least) ++t;
    if (nr == least) --r;
    if (nb == least) --b;
  }
  // Integer halves round the centre down.
  return {(l + r) / 2, (t + b) / 2};
}

TEST(PieceLabelPoint, MatchesTheLiteralPeelingOnRandomPieces) {
  std::mt19937 rng(99);
  int checked = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int w = 3 + static_cast<int>(rng() % 60), h = 3 + static_cast<int>(rng() % 60);
    Scene s(w, h);
    // Blobs of white among lines; the piece is whatever the seed's region turns out to be.
    const int density = 10 + static_cast<int>(rng() % 40);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (static_cast<int>(rng() % 100) < density) s.Put(x, y, kBlack);
    s.BuildMap();
    const int x = static_cast<int>(rng() % static_cast<unsigned>(w)),
              y = static_cast<int>(rng() % static_cast<unsigned>(h));
    // Seeds already carrying an id or with grey below 32 are skipped.
    if (s.IdAt(x, y) != 0 || (s.map.GetPixel24(static_cast<unsigned>(x), static_cast<unsigned>(y)) & 0xFF) < 32)
      continue;
    FillImages images;
    ASSERT_TRUE(MakeFillImages(s.map, s.colored, s.texture, images));
    std::vector<FillRun> runs;
    // Passing a run vector asks the fill to record each horizontal run it sets.
    const FillResult f = SeedFillRegion(images, x, y, 5, 32, &runs);
    const int l = static_cast<int>(f.box.left), t = static_cast<int>(f.box.top);
    const int r = static_cast<int>(f.box.right), b = static_cast<int>(f.box.bottom);
    SCOPED_TRACE(testing::Message() << "trial " << trial << " box " << l << "," << t << "-" << r << "," << b);
    const kit::KitPoint want = LiteralLabelPoint(s.map, 5, l, t, r, b);
    // Both the map-scanning form and the run form must agree with the literal peeling.
    EXPECT_EQ(PieceLabelPoint(s.map.GetBits(), s.map.GetRowBytes(), w, h, 5, l, t, r, b), want);
    EXPECT_EQ(PieceLabelPointOfRuns(runs, l, t, r, b), want);
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST(PieceLabelPoint, FromRunsOfAPaperMarginRingAsFromTheMap) {
  // The paper round a pattern: a ring whose box is the whole picture, of unequal widths so
  // the peeling moves the edges at different times.
  Scene s(90, 70);
  // The margins are 9 on the left, 9 on the right, 5 at the top and 8 at the bottom, so the
  // peeling reaches them at different steps.
  s.Rect(9, 5, 80, 61);
  for (int y = 6; y < 61; y += 6) s.HLine(10, 79, y);
  s.BuildMap();
  FillImages images;
  ASSERT_TRUE(MakeFillImages(s.map, s.colored, s.texture, images));
  std::vector<FillRun> runs;
  const FillResult f = SeedFillRegion(images, 0, 0, 7, 32, &runs);
  // The seed at the corner fills the margin, so its box is the whole 90 x 70 picture.
  ASSERT_EQ(f.box.right, 89.0f);
  ASSERT_EQ(f.box.bottom, 69.0f);
  EXPECT_EQ(PieceLabelPointOfRuns(runs, 0, 0, 89, 69), LiteralLabelPoint(s.map, 7, 0, 0, 89, 69));
}

TEST(SeedFill, RunsCoverEveryPixelSetOnce) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 40; ++trial) {
    const int w = 5 + static_cast<int>(rng() % 50), h = 5 + static_cast<int>(rng() % 50);
    Scene s(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (rng() % 100 < 30) s.Put(x, y, kBlack);
    // Keeps the seed off a line.
    s.Put(0, 0, kWhite);
    s.BuildMap();
    FillImages images;
    ASSERT_TRUE(MakeFillImages(s.map, s.colored, s.texture, images));
    std::vector<FillRun> runs;
    const FillResult f = SeedFillRegion(images, 0, 0, 9, 32, &runs);
    std::vector<int> hits(static_cast<std::size_t>(w * h), 0);
    for (const FillRun& run : runs)
      for (int x = run.left; x <= run.right; ++x) ++hits[static_cast<std::size_t>(run.y * w + x)];
    int count = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int hit = hits[static_cast<std::size_t>(y * w + x)];
        // Each pixel with id 9 lies in exactly one run and every other pixel in none.
        ASSERT_EQ(hit, s.IdAt(x, y) == 9 ? 1 : 0) << trial << ": " << x << "," << y;
        count += hit;
      }
    EXPECT_EQ(count, f.pixelCount);
  }
}

TEST(SeedFill, RunsAreDroppedPastTheirLimitAndTheFillStillCompletes) {
  // A comb: one run per tooth per row, more runs than the fill keeps.
  const int teeth = 1100, rows = 1000;
  Scene s(2 * teeth, rows + 1);
  // Teeth stand on odd columns 1..2199 over rows 1..1000; row 0 stays open and joins all the gaps.
  for (int x = 1; x < 2 * teeth; x += 2) s.VLine(x, 1, rows);
  s.BuildMap();
  FillImages images;
  ASSERT_TRUE(MakeFillImages(s.map, s.colored, s.texture, images));
  std::vector<FillRun> runs;
  const FillResult f = SeedFillRegion(images, 0, 0, 4, 32, &runs);
  // Even columns give 1100 x 1001 pixels, and row 0 adds the 1100 odd-column pixels; (teeth - 1) +
  // 1 is that 1100.
  EXPECT_EQ(f.pixelCount, teeth * (rows + 1) + (teeth - 1) * 1 + 1);
  // Rows 1..1000 hold one run per gap, 1.1 million in all; past the limit the list comes back
  // empty rather than partial, while the count stays complete.
  EXPECT_TRUE(runs.empty());
}

TEST(PieceLabelPoint, BoundsOutsideTheMapAreClipped) {
  Scene s(10, 8);
  s.BuildMap();
  s.Fill(0, 0, 3);
  // The bounds are clipped to 0..9 and 0..7; the whole picture carries id 3, so both sides peel to
  // (4, 3).
  EXPECT_EQ(PieceLabelPoint(s.map.GetBits(), s.map.GetRowBytes(), 10, 8, 3, -1000, -5, 1 << 30, 1 << 30),
            LiteralLabelPoint(s.map, 3, 0, 0, 9, 7));
}

TEST(BuildMapRows, GreyInRedIdsZero) {
  Scene s(3, 2);
  s.Put(0, 0, kit::MakeColorRef(255, 0, 0));   // grey 85
  s.Put(1, 0, kit::MakeColorRef(1, 1, 2));     // grey 1 (truncated)
  s.Put(2, 1, kit::MakeColorRef(10, 20, 31));  // grey 20
  s.BuildMap();
  EXPECT_EQ(s.map.GetPixel24(0, 0), 85u);
  EXPECT_EQ(s.map.GetPixel24(1, 0), 1u);
  EXPECT_EQ(s.map.GetPixel24(2, 1), 20u);
  // An untouched white pixel keeps grey 255 and id 0.
  EXPECT_EQ(s.map.GetPixel24(0, 1), 255u);
}

// Map bytes of a coloured buffer the literal way.
std::vector<std::uint8_t> LiteralMap(const std::uint8_t* rgb, std::size_t n) {
  // Only the grey byte is set; the two id bytes stay zero.
  std::vector<std::uint8_t> map(3 * n, 0);
  for (std::size_t k = 0; k < n; ++k)
    map[3 * k] = static_cast<std::uint8_t>((rgb[3 * k] + rgb[3 * k + 1] + rgb[3 * k + 2]) / 3);
  return map;
}

TEST(BuildMapRows, EveryFormGivesTheLiteralMapOnTightAndPaddedRows) {
  // Widths around the vector round (32 pixels, finished when its loads stay inside), single
  // columns and rows, rows padded (a part of a wider buffer, not one stretch) or not.
  const int sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {31, 2}, {32, 3}, {33, 2}, {34, 4}, {65, 3}, {200, 9}};
  for (kit::KitKernels form : {kit::KitKernels::Portable, kit::KitKernels::Vector}) {
    // The kernel form is switched globally for every call that follows.
    kit::UseKitKernels(form);
    for (const auto& [w, h] : sizes) {
      for (std::size_t pad : {std::size_t{0}, std::size_t{7}}) {
        SCOPED_TRACE(testing::Message() << (form == kit::KitKernels::Vector ? "vector " : "portable ") << w << "x" << h
                                        << " pad " << pad);
        const std::size_t rowBytes = 3 * static_cast<std::size_t>(w) + pad;
        std::vector<std::uint8_t> colored(rowBytes * static_cast<std::size_t>(h));
        for (std::size_t i = 0; i < colored.size(); ++i)
          colored[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
        // 0xA5 marks bytes that must stay untouched.
        std::vector<std::uint8_t> map(rowBytes * static_cast<std::size_t>(h), 0xA5);
        BuildMapRows(colored.data(), rowBytes, map.data(), rowBytes, w, h);
        for (int y = 0; y < h; ++y) {
          const std::uint8_t* m = map.data() + static_cast<std::size_t>(y) * rowBytes;
          const std::vector<std::uint8_t> want =
              LiteralMap(colored.data() + static_cast<std::size_t>(y) * rowBytes, static_cast<std::size_t>(w));
          ASSERT_TRUE(std::equal(want.begin(), want.end(), m)) << "row " << y;
          // Row padding is never written.
          for (std::size_t k = want.size(); k < rowBytes; ++k) ASSERT_EQ(m[k], 0xA5) << "padding of row " << y;
        }
      }
    }
  }
  // Leaves the vector form selected for the tests that follow.
  kit::UseKitKernels(kit::KitKernels::Vector);
}

TEST(BuildMapRows, StreamedMapPixelsMatchTheLiteralFromAnyAlignment) {
  // The streaming form starts at the first 32-byte boundary of the map; every start offset
  // and lengths around the vector round.
  std::vector<std::uint8_t> rgb(3 * 300);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 37 + (i >> 3));
  // Aligned to 32 so each offset puts the start at a known distance from the boundary; the extra
  // 64 bytes leave room for offset 31.
  alignas(32) std::uint8_t map[3 * 300 + 64];
  for (bool stream : {false, true}) {
    for (std::size_t offset = 0; offset < 32; ++offset) {
      for (std::size_t n :
           {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{65}, std::size_t{66}, std::size_t{280}}) {
        SCOPED_TRACE(testing::Message() << "stream " << stream << " offset " << offset << " n " << n);
        std::fill(std::begin(map), std::end(map), 0xA5);
        // With n = 0 nothing may be written.
        MapPixelsFromColour(rgb.data(), n, map + offset, stream);
        const std::vector<std::uint8_t> want = LiteralMap(rgb.data(), n);
        ASSERT_TRUE(std::equal(want.begin(), want.end(), map + offset));
        // The byte just past the last map pixel stays untouched.
        ASSERT_EQ(map[offset + 3 * n], 0xA5);
        if (offset > 0) {
          // The byte before the start stays untouched too.
          ASSERT_EQ(map[offset - 1], 0xA5);
        }
      }
    }
  }
}

}  // namespace
