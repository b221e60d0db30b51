// The hand-written readers (BMP, PCX, TGA, PSD, WBMP, Photo CD, metafiles) over the real
// files of the shared picture corpus: size and pixels against the reference decodings,
// read at the depth the loader picks for each detected type.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/kit/kit_bmp.h"
#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_metafile.h"
#include "imaging/kit/kit_pcx.h"
#include "imaging/kit/kit_photocd.h"
#include "imaging/kit/kit_psd.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/kit/kit_tga.h"
#include "imaging/kit/kit_wbmp.h"

namespace {

namespace fs = std::filesystem;

// The KORVALIS_CORPUS environment variable overrides the default path next to the source tree.
fs::path CorpusRoot() {
  if (const char* env = std::getenv("KORVALIS_CORPUS")) return env;
  return fs::path(KORVALIS_SOURCE_DIR) / ".." / "shared" / "corpus";
}

struct Row {
  std::string file, format, variant;
  int width = 0, height = 0, type = 0;
  std::string ref, check;
};

// Reads the tab-separated manifest and skips its first line. Rows with fewer than 14 cells are
// dropped, and only cells 0 to 5, 11 and 13 are kept. atoi turns a non-numeric cell into 0, and a
// file that will not open yields no rows.
std::vector<Row> ManifestRows(const fs::path& root) {
  std::vector<Row> rows;
  std::ifstream in(root / "MANIFEST.tsv");
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    if (f.size() < 14) continue;
    Row r;
    r.file = f[0];
    r.format = f[1];
    r.variant = f[2];
    r.width = std::atoi(f[3].c_str());
    r.height = std::atoi(f[4].c_str());
    r.type = std::atoi(f[5].c_str());
    r.ref = f[11];
    r.check = f[13];
    rows.push_back(r);
  }
  return rows;
}

// Accepts only binary P6 files with maxval 255. The single get() skips the one whitespace byte
// after the header, and a short pixel block returns false.
bool ReadPpm(const fs::path& path, int* w, int* h, std::vector<std::uint8_t>* px) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> *w >> *h >> maxval;
  in.get();
  if (magic != "P6" || maxval != 255) return false;
  px->resize(static_cast<std::size_t>(*w) * *h * 3);
  in.read(reinterpret_cast<char*>(px->data()), static_cast<std::streamsize>(px->size()));
  return static_cast<std::size_t>(in.gcount()) == px->size();
}

// Reads a corpus file the way the loader does for its type, giving 24-bit RGB.
bool LoadAsRgb(const fs::path& path, int type, int* w, int* h, std::vector<std::uint8_t>* rgb, std::string* why) {
  kit::SourceHandle src = kit::OpenFileSource(path.string());
  if (!src) {
    *why = "cannot open";
    return false;
  }
  // Zeroed so that entries a palette does not fill read as black.
  kit::PaletteEntry palette[256] = {};
  int count = 0;
  int bits = 24;
  std::uint8_t* px = nullptr;
  // The manifest's type code picks the reader and depth. Indexed types read indices and then
  // rewind, because the palette getters read from the start of the file; WBMP has a fixed
  // two-entry palette. An unknown code leaves px null and so fails below.
  switch (type) {
    case 2: px = kit::ReadBmp(src, w, h, 24, nullptr); break;
    case 3:
      bits = 8;
      px = kit::ReadBmp(src, w, h, 8, palette);
      if (px) {
        kit::SeekSource(src, 0, 0);
        (void)kit::GetBmpPalette(src, &count, palette);
      }
      break;
    case 19:
      bits = 1;
      px = kit::ReadBmp(src, w, h, 1, palette);
      if (px) {
        kit::SeekSource(src, 0, 0);
        (void)kit::GetBmpPalette(src, &count, palette);
      }
      break;
    case 4: px = kit::ReadPcx(src, w, h, 24, nullptr); break;
    case 5:
      bits = 8;
      px = kit::ReadPcx(src, w, h, 8, palette);
      if (px) {
        kit::SeekSource(src, 0, 0);
        (void)kit::GetPcxPalette(src, &count, palette);
      }
      break;
    case 10: px = kit::ReadTga(src, w, h, 24, nullptr); break;
    case 11:
      bits = 8;
      px = kit::ReadTga(src, w, h, 8, palette);
      if (px) {
        kit::SeekSource(src, 0, 0);
        (void)kit::GetTgaPalette(src, &count, palette);
      }
      break;
    case 14: px = kit::ReadPsd(src, w, h, 24, nullptr); break;
    case 15:
      bits = 8;
      px = kit::ReadPsd(src, w, h, 8, palette);
      if (px) {
        kit::SeekSource(src, 0, 0);
        (void)kit::GetPsdPalette(src, &count, palette);
      }
      break;
    case 16:
      bits = 8;
      px = kit::ReadWbmp(src, w, h, palette, 8);
      count = 2;
      break;
    case 20: px = kit::ReadPhotoCd(src, w, h, 3); break;
    default: break;
  }
  kit::CloseSource(src);
  // Metafiles are rendered from the path after the source is closed, not through the opened
  // source.
  if (type == 12 || type == 13)
    px = kit::ReadMetafile(path.string(), w, h, 100, 100, kit::MakeColorRef(255, 255, 255), 0);
  if (!px) {
    *why = "read failed with " + std::to_string(kit::GetLastKitError()) + ": " + kit::GetLastKitErrorText();
    return false;
  }
  rgb->resize(static_cast<std::size_t>(*w) * *h * 3);
  // The readers' rows are taken as unpadded: 3 bytes a pixel, 1 byte a pixel, or 8 pixels a byte,
  // so a 5-wide 1-bit row is 1 byte.
  const std::size_t rowBytes = bits == 24 ? *w * 3u : bits == 8 ? *w : (*w + 7u) / 8;
  for (int y = 0; y < *h; ++y) {
    const std::uint8_t* row = px + y * rowBytes;
    for (int x = 0; x < *w; ++x) {
      std::uint8_t* o = rgb->data() + (static_cast<std::size_t>(y) * *w + x) * 3;
      if (bits == 24) {
        o[0] = row[3 * x];
        o[1] = row[3 * x + 1];
        o[2] = row[3 * x + 2];
        continue;
      }
      // 1-bit pixels are packed most significant bit first.
      const unsigned index = bits == 8 ? row[x] : (row[x >> 3] >> (7 - (x & 7))) & 1u;
      // An index at or beyond count gives a zeroed entry, black.
      const kit::PaletteEntry e = static_cast<int>(index) < count ? palette[index] : kit::PaletteEntry{};
      o[0] = e.red;
      o[1] = e.green;
      o[2] = e.blue;
    }
  }
  kit::KitFree(px);
  return true;
}

// The one grey+alpha row whose reference drops the alpha channel, where every other alpha
// row of the corpus composites it over white (its reference was made by converting the
// grey+alpha picture to RGB, which discards alpha). Pictures are read as they look on white
// paper, so this row is checked against its reference grey composited with the file's own
// alpha: the file is uncompressed, top-left first, two bytes (grey, alpha) a pixel after
// the 18-byte header.
void CompositeUncompositedReference(const fs::path& file, std::vector<std::uint8_t>* ref) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Composites each grey value over white with rounding. For v = 0 and a = 128: (0 + 255 * 127 +
  // 127) / 255 = 127. at() throws if the file is shorter than the pixels the reference implies.
  for (std::size_t i = 0; i < ref->size() / 3; ++i) {
    const unsigned a = bytes.at(18 + 2 * i + 1);
    for (int c = 0; c < 3; ++c) {
      const unsigned v = (*ref)[3 * i + c];
      (*ref)[3 * i + c] = static_cast<std::uint8_t>((v * a + 255u * (255u - a) + 127u) / 255u);
    }
  }
}
const char* const kAlphaDroppedInReference = "img/tga/200x32_la_tl_raw.tga";

// Any check value other than these three, "exact" for instance, allows no difference.
int Tolerance(const std::string& check) {
  if (check == "tol1") return 1;
  if (check == "tol2") return 2;
  if (check == "tol8") return 8;
  return 0;
}

TEST(CorpusFormats2, EveryRowOfTheHandWrittenFormatsReads) {
  const fs::path root = CorpusRoot();
  if (!fs::exists(root / "MANIFEST.tsv")) GTEST_SKIP() << "picture corpus not found at " << root;
  const std::vector<std::string> mine = {"BMP", "PCX", "TGA", "PSD", "WBMP", "PCD", "WMF", "EMF"};
  int checked = 0;
  for (const Row& r : ManifestRows(root)) {
    if (std::find(mine.begin(), mine.end(), r.format) == mine.end()) continue;
    SCOPED_TRACE(r.file + " (" + r.variant + ")");
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    std::string why;
    const bool ok = LoadAsRgb(root / r.file, r.type, &w, &h, &rgb, &why);
    // Rows marked "fail" must fail to load and are not counted as checked.
    if (r.check == "fail") {
      EXPECT_FALSE(ok);
      continue;
    }
    ASSERT_TRUE(ok) << why;
    ++checked;
    // Rendered metafiles are checked only for size, within one pixel either way.
    if (r.type == 12 || r.type == 13) {  // rendered size, within rounding
      EXPECT_NEAR(w, r.width, 1);
      EXPECT_NEAR(h, r.height, 1);
      continue;
    }
    EXPECT_EQ(w, r.width);
    EXPECT_EQ(h, r.height);
    if (r.check == "loose") continue;
    int rw = 0, rh = 0;
    std::vector<std::uint8_t> ref;
    ASSERT_TRUE(ReadPpm(root / r.ref, &rw, &rh, &ref));
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    if (r.file == kAlphaDroppedInReference) CompositeUncompositedReference(root / r.file, &ref);
    const int tol = Tolerance(r.check);
    int bad = 0, worst = 0;
    std::size_t firstBad = 0;
    // Counts channel bytes that differ by more than the tolerance; firstBad is a byte index, so
    // dividing by 3 gives the pixel.
    for (std::size_t i = 0; i < ref.size(); ++i) {
      const int d = std::abs(int(ref[i]) - int(rgb[i]));
      if (d > tol) {
        if (bad == 0) firstBad = i;
        ++bad;
        worst = std::max(worst, d);
      }
    }
    EXPECT_EQ(bad, 0) << "worst difference " << worst << " first at pixel " << firstBad / 3 << " (x "
                      << (firstBad / 3) % w << ", y " << (firstBad / 3) / w << ")";
  }
  // Requires more than 40 rows actually compared, so a manifest that matched almost nothing cannot
  // pass.
  EXPECT_GT(checked, 40);
}

}  // namespace
