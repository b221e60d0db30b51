/*
 * Locates the shared picture corpus and parses its tab-separated manifest into Row values. It also
 * gives tests reference forms to compare against: binary PPM pictures read as RGB bytes, and any
 * CRasterImage expanded to three bytes per pixel. A two-colour reference can be reduced to plain
 * black and white.
 */
#include "corpus_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace corpus {

std::string Root() {
  namespace fs = std::filesystem;
  fs::path root;
  if (const char* env = std::getenv("KORVALIS_CORPUS"); env && *env)
    root = env;
  else
    root = fs::path(KORVALIS_SOURCE_DIR) / ".." / "shared" / "corpus";
  std::error_code ec;
  // The corpus counts as present only when its manifest exists; otherwise the empty result makes
  // Rows return no rows. weakly_canonical resolves the ".." steps.
  if (!fs::exists(root / "MANIFEST.tsv", ec)) return {};
  return fs::weakly_canonical(root, ec).string();
}

void PrintTo(const Row& row, std::ostream* os) { *os << row.file; }

std::vector<Row> Rows() {
  std::vector<Row> rows;
  const std::string root = Root();
  if (root.empty()) return rows;
  std::ifstream in(root + "/MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::size_t start = 0;
    // The line is split on every tab and empty fields are kept: "a\t\tb" gives "a", "", "b".
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // Short lines are padded with empty fields, which the numeric conversions below read as 0.
    f.resize(15);
    Row r;
    r.file = f[0];
    r.format = f[1];
    r.variant = f[2];
    r.width = static_cast<unsigned>(std::strtoul(f[3].c_str(), nullptr, 10));
    r.height = static_cast<unsigned>(std::strtoul(f[4].c_str(), nullptr, 10));
    r.type = std::atoi(f[5].c_str());
    r.hasResolution = !f[6].empty() && !f[7].empty() && !f[8].empty();
    r.xres = static_cast<unsigned>(std::strtoul(f[6].c_str(), nullptr, 10));
    r.yres = static_cast<unsigned>(std::strtoul(f[7].c_str(), nullptr, 10));
    r.unit = std::atoi(f[8].c_str());
    r.ref = f[11];
    r.check = f[13];
    r.notes = f[14];
    rows.push_back(r);
  }
  return rows;
}

bool ReadPpm(const std::string& path, Ppm* out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  in >> magic;
  if (magic != "P6") return false;
  auto next = [&in](unsigned* v) {
    for (;;) {
      in >> std::ws;
      if (in.peek() == '#') {
        std::string comment;
        std::getline(in, comment);
        continue;
      }
      return static_cast<bool>(in >> *v);
    }
  };
  unsigned maxval = 0;
  // Only binary P6 with a maximum of 255 is accepted; comment lines starting with '#' may come
  // before any of the three numbers.
  if (!next(&out->width) || !next(&out->height) || !next(&maxval) || maxval != 255) return false;
  in.get();  // the single whitespace after the header
  out->rgb.resize(static_cast<std::size_t>(out->width) * out->height * 3);
  in.read(reinterpret_cast<char*>(out->rgb.data()), static_cast<std::streamsize>(out->rgb.size()));
  // This is true only if every pixel byte arrived: a 2 by 3 picture needs 18.
  return static_cast<std::size_t>(in.gcount()) == out->rgb.size();
}

int MapToBlackAndWhite(std::vector<unsigned char>* rgb) {
  std::vector<unsigned> colours;
  for (std::size_t i = 0; i + 2 < rgb->size(); i += 3) {
    // Each pixel is packed as 0xRRGGBB so colours compare as one number; counting stops as soon as
    // a third colour appears.
    const unsigned c = ((*rgb)[i] << 16) | ((*rgb)[i + 1] << 8) | (*rgb)[i + 2];
    if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    if (colours.size() > 2) return 3;
  }
  if (colours.size() < 2) return static_cast<int>(colours.size());
  const auto luma = [](unsigned c) { return 306u * (c >> 16) + 601u * ((c >> 8) & 0xFF) + 117u * (c & 0xFF); };
  // The weights sum to 1024 and favour green: pure red scores 78030 and pure blue 29835, so blue
  // would become black and red white.
  const unsigned darker = colours.size() == 2 && luma(colours[1]) < luma(colours[0]) ? colours[1] : colours[0];
  for (std::size_t i = 0; i + 2 < rgb->size(); i += 3) {
    const unsigned c = ((*rgb)[i] << 16) | ((*rgb)[i + 1] << 8) | (*rgb)[i + 2];
    const unsigned char v = c == darker ? 0 : 255;
    (*rgb)[i] = (*rgb)[i + 1] = (*rgb)[i + 2] = v;
  }
  return 2;
}

std::vector<unsigned char> ShownRgb(const CRasterImage& img) {
  std::vector<unsigned char> rgb;
  if (!img.IsValid()) return rgb;
  rgb.reserve(static_cast<std::size_t>(img.m_width) * img.m_height * 3);
  for (unsigned y = 0; y < img.m_height; ++y) {
    // Rows are stepped by GetRowBytes, not by width, so any bytes past a row's last pixel are
    // passed over.
    const unsigned char* row = img.GetBits() + static_cast<std::size_t>(y) * img.GetRowBytes();
    for (unsigned x = 0; x < img.m_width; ++x) {
      if (img.m_bits == 24) {
        rgb.insert(rgb.end(), row + 3 * x, row + 3 * x + 3);
        continue;
      }
      // In 1-bit rows the leftmost pixel is the byte's top bit: x = 10 reads byte 1, shifted right
      // by 5.
      const int index = img.m_bits == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1;
      const kit::PaletteEntry& e = img.m_palette[index];
      rgb.push_back(e.red);
      rgb.push_back(e.green);
      rgb.push_back(e.blue);
    }
  }
  return rgb;
}

}  // namespace corpus
