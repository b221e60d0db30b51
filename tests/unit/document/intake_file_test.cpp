// A picture file taken in as File Open takes it (ReadPictureFile, shrunk to the pixel cap as
// it is decoded) against the literal intake: LoadFile, then SetNewImage of the full-size
// picture. The document must end the same, pixel for pixel, around the cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "support/file_fixtures.h"

namespace {

std::uint8_t Sample(unsigned x, unsigned y, int c) {
  std::uint32_t v = x * 73856093u ^ y * 19349663u ^ static_cast<std::uint32_t>(c + 1) * 83492791u;
  v ^= v >> 13;
  return static_cast<std::uint8_t>((x / 3 + y / 5 + (v & 63)) & 0xFF);
}

filefix::Bytes MakeFile(bool png, int channels, unsigned w, unsigned h) {
  if (!png) {
    filefix::JpegSpec s;
    s.width = w;
    s.height = h;
    s.components = channels;
    s.quality = 85;
    s.sample = Sample;
    s.densityUnit = 1;
    s.xDensity = s.yDensity = 300;
    return filefix::MakeJpeg(s);
  }
  filefix::PngSpec s;
  s.width = w;
  s.height = h;
  s.colorType = channels == 1 ? 0 : 2;
  s.samples.reserve(static_cast<std::size_t>(w) * h * channels);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) s.samples.push_back(Sample(x, y, c));
  s.pHYs = true;
  s.physX = s.physY = 11811;  // 118 per centimetre
  s.physUnit = 1;
  s.fast = true;
  return filefix::MakePng(s);
}

TEST(IntakeFile, PictureShrunkAsItIsDecodedEndsAsTheLiteralIntakeAroundTheCap) {
  struct Case {
    const char* name;
    bool png;
    int channels;
    unsigned w, h;
    bool shrinks;
  };
  // 3000 x 3000 is under the cap of 9256500 pixels; 3100 x 3000 is over it and comes in at
  // 3093 x 2993.
  const Case cases[] = {
      {"jpeg colour under", false, 3, 3000, 3000, false}, {"jpeg colour over", false, 3, 3100, 3000, true},
      {"jpeg grey under", false, 1, 3000, 3000, false},   {"jpeg grey over", false, 1, 3100, 3000, true},
      {"png colour under", true, 3, 3000, 3000, false},   {"png colour over", true, 3, 3100, 3000, true},
      {"png grey under", true, 1, 3000, 3000, false},     {"png grey over", true, 1, 3100, 3000, true},
  };
  filefix::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Write(c.png ? "picture.png" : "picture.jpg", MakeFile(c.png, c.channels, c.w, c.h));

    // Step 1 begins as the step window begins it, keeping the history's first image.
    DocEnv literal;
    literal.notices.onShowStep = [&] { literal.doc.EnterStepHistory(); };
    CRasterImage whole;
    ASSERT_EQ(whole.LoadFile(path), 0);
    ASSERT_TRUE(literal.doc.SetNewImage(whole));

    DocEnv streamed;
    streamed.notices.onShowStep = [&] { streamed.doc.EnterStepHistory(); };
    CRasterImage picture, historyCopy;
    kit::KitSize full;
    ASSERT_EQ(CKorvalisDoc::ReadPictureFile(path, picture, &full, &historyCopy), 0);
    EXPECT_EQ(full, (kit::KitSize{static_cast<int>(c.w), static_cast<int>(c.h)}));
    // Over the cap the full-size picture never came to be: the file was read at the cap,
    // and the history's copy was written beside it.
    EXPECT_EQ(picture.m_width != c.w, c.shrinks);
    EXPECT_EQ(historyCopy.IsValid(), c.shrinks);
    ASSERT_TRUE(streamed.doc.SetNewImage(picture, full, &historyCopy));
    EXPECT_FALSE(historyCopy.IsValid());  // taken by the history

    const CRasterImage& a = streamed.doc.m_work;
    const CRasterImage& b = literal.doc.m_work;
    ASSERT_EQ(a.m_width, b.m_width);
    ASSERT_EQ(a.m_height, b.m_height);
    ASSERT_EQ(a.m_bits, 24);
    ASSERT_EQ(b.m_bits, 24);
    EXPECT_TRUE(std::equal(a.GetBits(), a.GetBits() + a.ImageBytes(), b.GetBits())) << "pixels differ";
    EXPECT_EQ(a.m_fileType, b.m_fileType);
    EXPECT_EQ(a.m_xRes, b.m_xRes);
    EXPECT_EQ(a.m_resUnit, b.m_resUnit);
    EXPECT_EQ(streamed.doc.m_dpi, literal.doc.m_dpi);
    EXPECT_EQ(streamed.doc.m_width, literal.doc.m_width);
    EXPECT_EQ(streamed.doc.m_height, literal.doc.m_height);
    EXPECT_EQ(streamed.doc.m_step, kStepStraighten);
    EXPECT_EQ(streamed.log, literal.log);
    // The history's first image, copied as it was read or copied after: the same image.
    ASSERT_EQ(streamed.doc.m_history.size(), 1u);
    ASSERT_EQ(literal.doc.m_history.size(), 1u);
    const CRasterImage& ha = streamed.doc.m_history.front();
    const CRasterImage& hb = literal.doc.m_history.front();
    ASSERT_EQ(ha.ImageBytes(), hb.ImageBytes());
    EXPECT_TRUE(std::equal(ha.GetBits(), ha.GetBits() + ha.ImageBytes(), hb.GetBits())) << "history differs";
    EXPECT_NE(ha.GetBits(), a.GetBits());
    EXPECT_EQ(ha.m_fileType, hb.m_fileType);
    EXPECT_EQ(ha.m_xRes, hb.m_xRes);
    EXPECT_EQ(ha.m_yRes, hb.m_yRes);
    EXPECT_EQ(ha.m_resUnit, hb.m_resUnit);
    EXPECT_EQ(ha.m_path, hb.m_path);
    if (c.shrinks) {
      EXPECT_EQ(a.m_width, 3093u);
      EXPECT_EQ(a.m_height, 2993u);
    }
  }
}

TEST(IntakeFile, PictureAtNeitherItsFullNorItsCappedSidesIsRefusedAndTheOpenPatternStays) {
  DocEnv e;
  CRasterImage first;
  MakePicture(first, 800, 600);
  ASSERT_TRUE(e.doc.SetNewImage(first));
  e.doc.m_step = kStepCrop;
  e.log.clear();
  struct Case {
    unsigned w, h;
    kit::KitSize full;
  };
  const Case cases[] = {
      {1000, 700, {1000, 800}},    // under the cap, yet not at its full sides
      {3000, 2000, {6000, 8000}},  // over it, yet not at the capped 2635 x 3514
  };
  for (const Case& c : cases) {
    CRasterImage picture;
    MakePicture(picture, c.w, c.h);
    EXPECT_FALSE(e.doc.SetNewImage(picture, c.full));
    EXPECT_EQ(e.doc.m_step, kStepCrop);
    EXPECT_EQ(e.doc.m_work.m_width, 800u);
    EXPECT_TRUE(e.log.empty());
  }
}

TEST(IntakeFile, CapIsComputedFromTheFullSizeSides) {
  const IntakeCap under = IntakeCapFor(3000, 3000);
  EXPECT_FALSE(under.reduces);
  EXPECT_EQ(under.size, (kit::KitSize{3000, 3000}));
  const IntakeCap big = IntakeCapFor(6000, 8000);
  EXPECT_TRUE(big.reduces);
  EXPECT_EQ(big.size, (kit::KitSize{2635, 3514}));
  // Just over: the sides round back up to themselves.
  const IntakeCap edge = IntakeCapFor(3043, 3043);
  EXPECT_TRUE(edge.reduces);
  EXPECT_EQ(edge.size, (kit::KitSize{3043, 3043}));
  EXPECT_FALSE(IntakeCapFor(0, 5).reduces);
}

}  // namespace
