// The shared picture corpus: where it is, its manifest rows, and reference decodings.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "imaging/raster_image.h"

namespace corpus {

// ../shared/corpus from the project root, or $KORVALIS_CORPUS. Empty when absent.
std::string Root();

struct Row {
  std::string file, format, variant;
  unsigned width = 0, height = 0;
  int type = 0;
  bool hasResolution = false;
  unsigned xres = 0, yres = 0;
  int unit = 0;
  std::string ref, check, notes;
};

// gtest prints a row by its file name.
void PrintTo(const Row& row, std::ostream* os);

// Every row of MANIFEST.tsv (empty when the corpus is absent).
std::vector<Row> Rows();

struct Ppm {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
};
bool ReadPpm(const std::string& path, Ppm* out);

// Replaces the two colours of a picture by black for the darker and white for the lighter
// one. Returns how many colours it found (3 for more than two); only with 2 is anything
// replaced.
int MapToBlackAndWhite(std::vector<unsigned char>* rgb);

// The image as 24-bit R, G, B rows whatever its depth.
std::vector<unsigned char> ShownRgb(const CRasterImage& img);

}  // namespace corpus
