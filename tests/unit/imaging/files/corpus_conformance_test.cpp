// Every row of the shared picture corpus, loaded the way File Open loads a picture: the
// detected type, the size, the resolution and the pixels against the reference decoding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "imaging/raster_image.h"
#include "support/corpus_support.h"

namespace {

class CorpusRow : public ::testing::TestWithParam<corpus::Row> {};

// Rows whose reference drops the alpha channel instead of putting the picture on white
// paper as the corpus README says: the TIFF row's notes say so; the grey+alpha TGA row's
// reference is its grey channel alone although the row is marked exact.
bool ReferenceIgnoresTransparency(const corpus::Row& row) {
  return row.notes.find("alpha dropped") != std::string::npos || row.file == "img/tga/200x32_la_tl_raw.tga";
}

int Tolerance(const std::string& check) {
  if (check == "exact") return 0;
  if (check == "tol1") return 1;
  if (check == "tol2") return 2;
  if (check == "tol8") return 8;
  return -1;
}

TEST_P(CorpusRow, LoadsAsTheManifestSays) {
  const corpus::Row& row = GetParam();
  const std::string root = corpus::Root();
  SCOPED_TRACE(row.file + " (" + row.variant + ")");
  CRasterImage img;
  const int status = img.LoadFile(root + "/" + row.file);
  if (row.check == "fail") {
    EXPECT_NE(status, 0);
    EXPECT_FALSE(img.IsValid());
    return;
  }
  ASSERT_EQ(status, 0);
  ASSERT_TRUE(img.IsValid());
  EXPECT_EQ(img.m_fileType, row.type);
  EXPECT_EQ(img.m_width, row.width);
  EXPECT_EQ(img.m_height, row.height);
  if (row.hasResolution) {
    EXPECT_EQ(img.m_xRes, row.xres);
    EXPECT_EQ(img.m_yRes, row.yres);
    EXPECT_EQ(img.m_resUnit, row.unit);
  }

  corpus::Ppm ref;
  ASSERT_TRUE(corpus::ReadPpm(root + "/" + row.ref, &ref)) << row.ref;
  // Pictures resampled to square pixels are compared by size only (their reference is at
  // the file's own size); metafiles are drawn over white where the references use black,
  // and Photo CD decoders disagree on colour: size only for those too.
  if (ref.width != img.m_width || ref.height != img.m_height) return;
  if (row.format == "WMF" || row.format == "EMF" || row.format == "PCD") return;
  const std::vector<unsigned char> got = corpus::ShownRgb(img);
  ASSERT_EQ(got.size(), ref.rgb.size());
  if (ReferenceIgnoresTransparency(row)) {
    // Such a reference shows the stored colour without its alpha (as if over black); on
    // white paper a pixel can only come out as light as that or lighter, and exactly that
    // where the file is opaque.
    std::cout << "[ note     ] " << row.file << ": reference ignores transparency; checked to be no darker\n";
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_GE(static_cast<int>(got[i]) + 1, static_cast<int>(ref.rgb[i])) << "byte " << i;
    return;
  }
  if (row.type == 17) {
    // A 1-bit TIFF is shown black and white whatever colours its file names: the darker of
    // the reference's two colours is black, the lighter white.
    const int colours = corpus::MapToBlackAndWhite(&ref.rgb);
    ASSERT_LE(colours, 2) << "more than two colours in " << row.ref;
    if (colours == 1) {
      // A picture of one colour does not say which entry it is: it must load uniform.
      std::cout << "[ note     ] " << row.file << ": one colour, checked for uniformity only\n";
      for (std::size_t i = 3; i < got.size(); ++i) ASSERT_EQ(got[i], got[i % 3]) << "byte " << i;
      return;
    }
  }
  const int tolerance = Tolerance(row.check);
  if (tolerance >= 0) {
    int worst = 0;
    std::size_t where = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const int d = std::abs(static_cast<int>(got[i]) - static_cast<int>(ref.rgb[i]));
      if (d > worst) worst = d, where = i;
    }
    EXPECT_LE(worst, tolerance) << "pixel " << where / 3 % img.m_width << "," << where / 3 / img.m_width << " channel "
                                << where % 3 << ": got " << int(got[where]) << ", reference " << int(ref.rgb[where]);
  } else {
    // Rough content: the same picture, whatever the colour conversion.
    double sum = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
      sum += std::abs(static_cast<int>(got[i]) - static_cast<int>(ref.rgb[i]));
    EXPECT_LT(sum / static_cast<double>(got.size()), 48.0);
  }
}

std::string RowName(const ::testing::TestParamInfo<corpus::Row>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Manifest, CorpusRow, ::testing::ValuesIn(corpus::Rows()), RowName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusRow);

TEST(Corpus, IsPresent) {
  if (corpus::Root().empty())
    GTEST_SKIP() << "picture corpus not found (../shared/corpus from the project root, or $KORVALIS_CORPUS): "
                    "the conformance and mutation runs did not run";
  EXPECT_GT(corpus::Rows().size(), 0u);
}

}  // namespace
