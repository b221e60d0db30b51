// Picture files for the tests that open, download or print a picture: one line drawing,
// written by the format libraries into each kind of file the program reads, so these tests
// need nothing beside the project. Deterministic for a given kind and size.
#pragma once

#include <string>

#include "support/file_fixtures.h"

namespace testpics {

enum class PictureKind {
  ColourJpeg,  // JFIF, three components
  GreyJpeg,    // JFIF, one component
  RgbPng,      // 8-bit RGB
  GreyPng1,    // 1-bit grey
  Bmp24,       // bottom-up, rows padded to four bytes
  Bmp8,        // a 256-entry grey palette
  Bmp1,        // a two-entry palette: ink, paper
  Gif,         // GIF89a, LZW, a four-colour map
  LzwTiff,     // RGB, LZW
  G4Tiff,      // 1-bit, CCITT group 4, 0 is white
};

// A leaded-window drawing `width` x `height`: a frame one stroke in from the edges, a cross,
// a diagonal and a ring, strokes about 1/64 of the shorter side (2 pixels at least), dark blue ink on cream paper
// with one pane tinted pink (the colour kinds); black on white in the 1-bit kinds.
filefix::Bytes LinePictureBytes(PictureKind kind, unsigned width, unsigned height);
// Writes the drawing to `path` (making its folder) and returns the path.
std::string WriteLinePicture(const std::string& path, PictureKind kind, unsigned width, unsigned height);

}  // namespace testpics
