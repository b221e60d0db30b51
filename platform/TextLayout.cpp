/*
 * Lays text out line by line with a caller-supplied measure. LineBuilder keeps the line as
 * segments, each at its own x offset: a tab closes a segment and opens one at the next stop, and
 * spaces wait in pendingSpaces until a word follows, so a line broken there carries no trailing
 * blanks. PointSizeForHeight estimates a size from one known height, then corrects it by
 * measuring.
 */
#include "platform/TextLayout.h"

#include <algorithm>

namespace platform {
namespace {

struct LineBuilder {
  const std::function<int(const std::string&)>& measure;
  LaidOutLine line;
  std::string pendingSpaces;  // spaces after the last word; dropped when the line breaks there

  bool Empty() const { return line.segments.empty() || (line.segments.size() == 1 && line.segments[0].text.empty()); }
  LaidOutLine::Segment& Current() {
    if (line.segments.empty()) line.segments.push_back({});
    return line.segments.back();
  }
  int EndOf(const LaidOutLine::Segment& s) const { return s.x + (s.text.empty() ? 0 : measure(s.text)); }
  // Width the line would have with `word` appended after the pending spaces.
  int WidthWith(const std::string& word) {
    LaidOutLine::Segment& s = Current();
    return s.x + measure(s.text + pendingSpaces + word);
  }
  void Append(const std::string& word) {
    Current().text += pendingSpaces + word;
    pendingSpaces.clear();
  }
  void Tab(int tabWidth) {
    Append("");
    const int x = EndOf(Current());
    // A tab at an exact stop still advances: with tabWidth 32, x 35 goes to 64 and x 64 goes to
    // 96.
    const int next = (x / tabWidth + 1) * tabWidth;
    line.segments.push_back({std::string(), next});
  }
  LaidOutLine Finish() {
    LaidOutLine done = std::move(line);
    line = {};
    pendingSpaces.clear();
    for (const auto& s : done.segments) done.text += s.text;
    done.width = done.segments.empty() ? 0 : EndOf(done.segments.back());
    return done;
  }
};

}  // namespace

std::vector<LaidOutLine> LayoutText(const std::string& text, int wrapWidth, int tabWidth,
                                    const std::function<int(const std::string&)>& measure) {
  std::vector<LaidOutLine> lines;
  LineBuilder b{measure, {}, {}};
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i <= n) {
    if (i == n || text[i] == '\n') {
      lines.push_back(b.Finish());
      ++i;
      if (i > n) break;
      // A final "\n" ends the text without adding an empty line, while an empty text still yields
      // one empty line.
      if (i == n) break;
      continue;
    }
    const char c = text[i];
    if (c == '\r') {
      ++i;
      continue;
    }
    if (c == '\t' && tabWidth > 0) {
      b.Tab(tabWidth);
      ++i;
      continue;
    }
    if (c == ' ') {
      b.pendingSpaces += ' ';
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && text[j] != ' ' && text[j] != '\n' && text[j] != '\r' && !(text[j] == '\t' && tabWidth > 0)) ++j;
    const std::string word = text.substr(i, j - i);
    // A line wraps only when it already holds text, so an overlong word stands alone; at width 50
    // and 10 per character, "abc defg" gives "abc" and "defg".
    if (wrapWidth > 0 && !b.Empty() && b.WidthWith(word) > wrapWidth) {
      b.pendingSpaces.clear();
      lines.push_back(b.Finish());
    }
    b.Append(word);
    i = j;
  }
  return lines;
}

int PointSizeForHeight(int knownSize, int knownHeight, int pixels, const std::function<int(int)>& heightAt) {
  if (knownHeight <= 0) return std::max(1, knownSize);
  auto height = [&](int size) { return size == knownSize ? knownHeight : heightAt(size); };
  // long long keeps pixels * knownSize from overflowing; the truncated estimate is at least 1.
  int size = std::max(1, static_cast<int>(static_cast<long long>(pixels) * knownSize / knownHeight));
  // Known size 10 at height 13 with pixels 20 estimates 15; if 15 measures 21, 14 is tried and
  // returned once it fits, otherwise sizes step down further.
  if (height(size) > pixels) {
    while (size > 1 && height(size - 1) > pixels) --size;
    return std::max(1, size - 1);
  }
  // Rounded heights may leave room for the next size up.
  while (height(size + 1) <= pixels) ++size;
  return size;
}

}  // namespace platform
