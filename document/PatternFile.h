// The ".kvp" pattern file: a 16-byte head (magic "KVP1", units, printed width and height),
// the piece map as one PNG stream, the piece records, and the working image as a second
// PNG stream. Numbers are little-endian, with no padding and no trailer. Stored patterns
// must keep opening, so the layout never changes.
//
// Reading treats the file as hostile: it parses into a separate PatternFileContents, and
// the open document is touched only once the whole file has been accepted.
#pragma once

#include <string>

#include "document/PieceMap.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/raster_image.h"

inline constexpr char kPatternMagic[4] = {'K', 'V', 'P', '1'};
inline constexpr const char* kPatternExtension = ".kvp";
// Longest record text we accept; real records are well under 300 bytes.
constexpr int kMaxPieceRecordText = 64 * 1024;

// A printed width or height the reader accepts: finite and not negative (0 is what an empty
// measured length gives). The writer is held to the same rule, so no file is written that
// could not be read back.
bool PlausiblePrintedSize(float inches);

struct PatternFileContents {
  int units = 1;
  float width = 0.0f;
  float height = 0.0f;
  CRasterImage pieceMap;  // may come back empty when its stream was unreadable
  PieceMap pieces;
  int nextPieceId = 0;  // one more than the largest id read
  CRasterImage work;
};

// Writes the whole pattern at the destination's position. False at the first failed write
// or an image that could not be encoded; the kit's last error says which.
[[nodiscard]] bool WritePatternStream(kit::DestinationHandle dest, int units, float width, float height,
                                      CRasterImage& pieceMap, const PieceMap& pieces, CRasterImage& work);

enum class PatternReadStatus {
  kOk,
  kNotPattern,  // wrong magic, broken structure, impossible values: nothing usable
};

// Reads a pattern from the source's position into `out`. When the working image's stream is
// unreadable but the map is good, the map's grey stands in for it. A file cut short after the
// map opens with the entries that were whole before the cut (an unreadable count is 0), unless
// its count is more than the bytes left could hold. When the map is missing or
// does not match the working image's size, `out.pieceMap` is left empty for the caller to
// rebuild from the working image.
PatternReadStatus ReadPatternStream(kit::SourceHandle source, PatternFileContents& out);

// Parses a record's text form into `record` (fields that do not scan keep their values).
void ParsePieceRecord(const std::string& text, PieceRecord& record);

// The coloured image of a read pattern: the working image with each record's glass
// texture laid into the pixels that carry its id, tiled from the image's origin. Each
// distinct glass is loaded once. Status 0, or 1 (memory) with `colored` unchanged.
[[nodiscard]] int RebuildColoredImage(const CRasterImage& work, const CRasterImage& pieceMap, const PieceMap& pieces,
                                      CRasterImage& colored);
