// Generated line pictures for the thinning tests: deterministic, drawn by the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/byte_matrix.h"

namespace testpics {

// A two-level picture, 1 = ink, row-major.
struct InkPicture {
  int rows = 0;
  int cols = 0;
  std::vector<std::uint8_t> ink;
  InkPicture(int r, int c) : rows(r), cols(c), ink(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), 0) {}
  std::uint8_t& At(int i, int j) {
    return ink[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j)];
  }
  void Set(int i, int j) {
    if (i >= 0 && j >= 0 && i < rows && j < cols) At(i, j) = 1;
  }
  void Disc(double ci, double cj, double radius);
  void ThickLine(double i0, double j0, double i1, double j1, double width);
  void Rect(int i0, int j0, int i1, int j1);  // inclusive
};

// From strings: '#' ink, anything else paper.
InkPicture FromText(const std::vector<std::string>& lines);

// A ByteMatrix coded 0 ink / 255 paper (the caller frees it).
ByteMatrix* ToMatrix(const InkPicture& pic);
std::vector<std::uint8_t> MatrixCells(const ByteMatrix* m);

// The named generated pictures of the thinning comparison table.
struct NamedPicture {
  std::string name;
  InkPicture picture;
};
std::vector<NamedPicture> LinePictureTable();

// A scan-like line drawing: strokes 3 to 9 cells wide, curves, crossings, a few filled
// areas and ragged edges, deterministic for a given seed.
InkPicture ScanLikePicture(int rows, int cols, std::uint32_t seed);

}  // namespace testpics
