// The pieces of a coloured pattern: the record kept for each piece, the ordered map of
// records by id, the process-wide id counter, and the coding of the piece map image.
//
// The piece map is a 24-bit image the size of the coloured image. Per pixel:
//   R  grey of the coloured image when the map was built (never changed by a fill)
//   G  piece id, low byte
//   B  piece id, high byte
// Its value v = R + 256 G + 65536 B; the pixel is a line when v < 32, and its piece id is
// v >> 8 (0 = no piece yet). Ids therefore run 1..65535.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "document/Glass.h"

// The last piece id handed out. Reset to 0 with the document, raised by the pattern reader,
// taken (pre-increment) by each fill and given back by a refused one.
extern int g_nextPieceId;

// Largest id the map's two bytes can hold.
constexpr int kMaxPieceId = 65535;
// Map values below this are lines.
constexpr std::uint32_t kPieceMapLineLimit = 32;

// Value of a map pixel given its three bytes (R, G, B).
inline std::uint32_t PieceMapValue(const std::uint8_t* px) {
  return static_cast<std::uint32_t>(px[0]) | (static_cast<std::uint32_t>(px[1]) << 8) |
         (static_cast<std::uint32_t>(px[2]) << 16);
}
inline int PieceIdOfValue(std::uint32_t v) { return static_cast<int>(v >> 8); }
inline int PieceIdAt(const std::uint8_t* px) { return static_cast<int>(px[1]) | (static_cast<int>(px[2]) << 8); }
inline void SetPieceIdAt(std::uint8_t* px, int id) {
  px[1] = static_cast<std::uint8_t>(id);
  px[2] = static_cast<std::uint8_t>(id >> 8);
}

// One piece. The glass never holds its texture (CGlass copies drop it). Every field starts
// at a defined value, because a record made by PieceMap::operator[] is read by the view, the
// printing and the pattern writer before any fill sets it.
struct PieceRecord {
  CGlass glass;
  int pixelCount = 0;
  // Inclusive pixel bounds in map coordinates.
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  // Where the piece's number is drawn (map pixels).
  int labelX = 0;
  int labelY = 0;
  // 1..n once numbered; -1 until then.
  int number = -1;
  // Working mark of the numbering (and Pattern Details' counted mark).
  bool numbered = false;

  // The record as the pattern file stores it: "%d %d,%d,%d,%d %d,%d %d" of pixelCount,
  // left, top, right, bottom, labelX, labelY and number, a space, then the glass's text
  // form. The numbered mark is not stored. (Defined with the pattern file.)
  std::string Format() const;
};

// Records by piece id, iterated in ascending id. operator[] inserts a default record for an
// id that has none.
using PieceMap = std::map<int, PieceRecord>;

// The (id, record) pair that goes into a PieceMap.
inline std::pair<const int, PieceRecord> MakePiecePair(int id, const PieceRecord& record) { return {id, record}; }

// A float bounding box grown point by point; empty == 1.0 marks a box that holds nothing.
struct FloatRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
  float empty = 1.0f;

  bool IsEmpty() const { return empty != 0.0f; }
  // Grows the box to take in (x, y). An empty box becomes the point (widened by margin on
  // every side only when margin > 0); otherwise each axis moves one side out at most, to
  // x - margin or x + margin.
  void Extend(float x, float y, float margin);
};
