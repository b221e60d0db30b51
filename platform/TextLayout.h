// Breaking text into lines the way a word-wrapping DrawText does: "\n" ends a line, a word
// that does not fit moves to the next line, a word longer than the whole width stands alone
// (and overflows), and tabs advance to the next tab stop. The measuring is the caller's, so
// the same layout serves the printer, the screen and the tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct LaidOutLine {
  std::string text;  // tabs already expanded to their stops are kept as segments below
  struct Segment {
    std::string text;
    int x = 0;  // offset from the rectangle's left
  };
  std::vector<Segment> segments;
  int width = 0;
};

// measure(text) gives the text's width; tabWidth is the distance between tab stops (0: tabs
// are ordinary characters). wrapWidth <= 0 means no wrapping.
std::vector<LaidOutLine> LayoutText(const std::string& text, int wrapWidth, int tabWidth,
                                    const std::function<int(const std::string&)>& measure);

// The largest whole point size whose character height stays within `pixels` (heights never
// shrink as sizes grow), started from the size the height at one known size predicts (heights
// grow about in step with sizes) and checked on both sides of the answer; heightAt(size)
// measures. Usually two new sizes for the font system to find, one of them the size then used,
// where a search over sizes (wxFont::SetPixelSize) measures three or four, each found afresh:
// some milliseconds of start-up apiece. At least 1; a font that measures no height keeps its
// known size.
int PointSizeForHeight(int knownSize, int knownHeight, int pixels, const std::function<int(int)>& heightAt);

}  // namespace platform
