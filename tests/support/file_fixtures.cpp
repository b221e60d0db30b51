/*
 * Builds picture files in memory with the JPEG, PNG, TIFF and GIF libraries, plus a hand-assembled
 * BMP, so tests get bytes from writers independent of the code under test. Each Make function
 * turns a spec into one encoder session: header fields first, then rows produced from the spec or
 * a default pattern, then the finished bytes collected in a Bytes vector. JPEG, PNG and GIF write
 * into memory through a memory destination or a library callback, while TIFF goes through a file
 * in a TempDir and is read back with ReadFileBytes. The file helpers and byte-order appenders at
 * the end also serve the BMP writer and tests that build headers by hand.
 */
#include "support/file_fixtures.h"

#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>

namespace filefix {

// ---- JPEG ----

namespace {
// Default JPEG sample: x * 16 + y * 8 + c * 64, kept to the low 8 bits, so (x = 1, y = 2, c = 1)
// gives 16 + 16 + 64 = 96, and the value wraps every 16 columns along a row.
std::uint8_t DefaultSample(unsigned x, unsigned y, int c) {
  return static_cast<std::uint8_t>((x * 16 + y * 8 + static_cast<unsigned>(c) * 64) & 0xFF);
}
}  // namespace

// Runs one libjpeg compression into memory: fields are set in the order libjpeg needs, each
// scanline is filled from spec.sample or DefaultSample and written one row at a time, and the
// finished buffer is copied out before the library's memory is released.
Bytes MakeJpeg(const JpegSpec& spec) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // jpeg_mem_dest allocates the output buffer itself and updates out and outSize as compression
  // proceeds.
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = spec.width;
  cinfo.image_height = spec.height;
  cinfo.input_components = spec.components;
  // The input colour space must be set before jpeg_set_defaults, which chooses its defaults from
  // it; any component count other than 1 or 4 is treated as RGB.
  cinfo.in_color_space = spec.components == 1 ? JCS_GRAYSCALE : (spec.components == 4 ? JCS_CMYK : JCS_RGB);
  jpeg_set_defaults(&cinfo);
  // Quality, the JFIF flag, density and progression are all set after jpeg_set_defaults, because
  // that call would reset them.
  jpeg_set_quality(&cinfo, spec.quality, TRUE);
  cinfo.write_JFIF_header = spec.jfif ? TRUE : FALSE;
  cinfo.density_unit = static_cast<UINT8>(spec.densityUnit);
  cinfo.X_density = static_cast<UINT16>(spec.xDensity);
  cinfo.Y_density = static_cast<UINT16>(spec.yDensity);
  if (spec.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // One scanline buffer of width * components samples, interleaved per pixel and reused for every
  // row.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(spec.width) * spec.components);
  // Copying into a std::function lets an empty spec.sample fall back to DefaultSample once,
  // instead of checking at every sample.
  const std::function<std::uint8_t(unsigned, unsigned, int)> sample = spec.sample ? spec.sample : DefaultSample;
  // next_scanline is advanced by jpeg_write_scanlines, so it doubles as the row index y passed to
  // the sampler.
  while (cinfo.next_scanline < cinfo.image_height) {
    for (unsigned x = 0; x < spec.width; ++x)
      for (int c = 0; c < spec.components; ++c) row[x * spec.components + c] = sample(x, cinfo.next_scanline, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The bytes are copied out before jpeg_destroy_compress and std::free release the encoder state
  // and the output buffer.
  Bytes result(out, out + outSize);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return result;
}

// ---- PNG ----

namespace {
// libpng write callback: appends each piece of output to the Bytes vector registered as the I/O
// pointer in MakePng.
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* v = static_cast<Bytes*>(png_get_io_ptr(png));
  v->insert(v->end(), data, data + n);
}
// Nothing to flush, since output goes straight into memory.
void PngFlush(png_structp) {}
}  // namespace

// Builds a PNG in memory: the chunks chosen by the spec are set on the info struct and written by
// png_write_info, then spec.samples are packed row by row at the stated depth and written in one
// png_write_image call.
Bytes MakePng(const PngSpec& spec) {
  Bytes bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here; the structs are freed and the error becomes a
  // runtime_error.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("fixture PNG could not be written");
  }
  // Output goes into bytes through PngWrite instead of a FILE.
  png_set_write_fn(png, &bytes, PngWrite, PngFlush);
  if (spec.fast) {
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  }
  png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
               spec.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> plte;
  for (const Rgb& c : spec.palette) plte.push_back(png_color{c.r, c.g, c.b});
  if (!plte.empty()) png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
  if (!spec.trnsAlpha.empty())
    png_set_tRNS(png, info, spec.trnsAlpha.data(), static_cast<int>(spec.trnsAlpha.size()), nullptr);
  // A negative trnsGrey leaves out the grey key; zero or more writes a tRNS chunk holding just
  // that grey value.
  if (spec.trnsGrey >= 0) {
    png_color_16 key{};
    key.gray = static_cast<png_uint_16>(spec.trnsGrey);
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  if (spec.pHYs) png_set_pHYs(png, info, spec.physX, spec.physY, spec.physUnit);
  if (spec.gamma) {
    png_set_gAMA_fixed(png, info, 45455);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_cHRM_fixed(png, info, 31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000);
  }
  png_text text{};
  if (spec.text) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("made by a test");
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);
  // Samples per pixel from the colour type; palette and grey fall to the default of 1.
  int channels = 1;
  switch (spec.colorType) {
    case PNG_COLOR_TYPE_RGB: channels = 3; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: channels = 4; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: channels = 2; break;
    default: channels = 1;
  }
  // Pack the samples into rows at the stated depth.
  const std::size_t rowBytes = (static_cast<std::size_t>(spec.width) * channels * spec.bitDepth + 7) / 8;
  // Each row is rounded up to whole bytes, e.g. width 5, one channel, depth 1 gives (5 + 7) / 8 =
  // 1 byte; the zero fill matters because sub-byte samples are ORed in.
  std::vector<Bytes> rows(spec.height, Bytes(rowBytes, 0));
  for (unsigned y = 0; y < spec.height; ++y) {
    for (unsigned i = 0; i < spec.width * static_cast<unsigned>(channels); ++i) {
      // at() throws std::out_of_range if samples holds fewer than width * height * channels
      // values.
      const std::uint16_t v = spec.samples.at(y * spec.width * channels + i);
      Bytes& row = rows[y];
      // 16-bit samples are stored big-endian, high byte first.
      if (spec.bitDepth == 16) {
        row[2 * i] = static_cast<std::uint8_t>(v >> 8);
        row[2 * i + 1] = static_cast<std::uint8_t>(v);
      } else if (spec.bitDepth == 8) {
        row[i] = static_cast<std::uint8_t>(v);
      } else {
        // Depths below 8 pack samples from the most significant bit: at depth 2, sample i = 3
        // starts at bit 6, lands in byte 0 and is shifted left by 8 - 2 - 6 = 0.
        const unsigned bit = i * spec.bitDepth;
        row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | (v << (8 - spec.bitDepth - bit % 8)));
      }
    }
  }
  // png_write_image takes an array of row pointers; rows owns the storage and outlives the call.
  std::vector<png_bytep> pointers;
  for (Bytes& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// ---- TIFF ----

Bytes MakeTiff(const std::vector<TiffPage>& pages) {
  // libtiff writes to a path here, so the file is made inside a TempDir that is removed when this
  // function returns, after its bytes have been read back.
  TempDir dir;
  const std::string path = dir.File("fixture.tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) throw std::runtime_error("fixture TIFF could not be created");
  for (const TiffPage& p : pages) {
    // An extra sample adds one channel beyond p.samples, and that total drives both
    // SAMPLESPERPIXEL and the row size.
    const int spp = p.samples + (p.extraSamples ? 1 : 0);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bitsPerSample);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.photometric);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Fill order is written only when it differs from 1.
    if (p.fillOrder != 1) TIFFSetField(tif, TIFFTAG_FILLORDER, p.fillOrder);
    if (p.extraSamples) {
      // The extra sample kind is passed as a count of 1 and a pointer to one 16-bit value.
      std::uint16_t kind = static_cast<std::uint16_t>(p.extraSamples);
      TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    // Resolution and unit tags are written only for positive resolutions and a non-zero unit, so
    // the defaults leave them out.
    if (p.xRes > 0) TIFFSetField(tif, TIFFTAG_XRESOLUTION, p.xRes);
    if (p.yRes > 0) TIFFSetField(tif, TIFFTAG_YRESOLUTION, p.yRes);
    if (p.resUnit) TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, p.resUnit);
    if (!p.colormap.empty()) {
      // The colormap holds all reds, then all greens, then all blues; with 8-bit samples that is 3
      // * 256 entries and n = 256 marks where each plane starts.
      const std::size_t n = p.colormap.size() / 3;
      TIFFSetField(tif, TIFFTAG_COLORMAP, p.colormap.data(), p.colormap.data() + n, p.colormap.data() + 2 * n);
    }
    // Only multi-page files mark each directory as a page.
    if (pages.size() > 1) TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // Packed row size: 8 pixels of 3 samples at 8 bits give (8 * 3 * 8 + 7) / 8 = 24 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(p.width) * spp * p.bitsPerSample + 7) / 8;
    if (p.tiled) {
      const unsigned tw = 16, th = 16;
      TIFFSetField(tif, TIFFTAG_TILEWIDTH, tw);
      TIFFSetField(tif, TIFFTAG_TILELENGTH, th);
      // Tiles are cut from the packed rows: for width 20 with 3 samples of 8 bits, rowBytes = 60
      // and tileRow = 48, so the tile at tx = 16 starts at offset 48 and copies min(48, 12) = 12
      // bytes per row, leaving the rest zero.
      const std::size_t tileRow = (static_cast<std::size_t>(tw) * spp * p.bitsPerSample + 7) / 8;
      for (unsigned ty = 0; ty < p.height; ty += th)
        for (unsigned tx = 0; tx < p.width; tx += tw) {
          Bytes tile(tileRow * th, 0);
          const std::size_t offset = static_cast<std::size_t>(tx) * spp * p.bitsPerSample / 8;
          // Rows past the bottom of the picture stay zero in the last row of tiles.
          for (unsigned r = 0; r < th && ty + r < p.height; ++r) {
            const std::size_t n = std::min(tileRow, rowBytes - offset);
            std::memcpy(tile.data() + r * tileRow, p.data.data() + (ty + r) * rowBytes + offset, n);
          }
          TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
        }
    } else {
      // Untiled pages are a single strip holding every row, written in one encoded call.
      TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.height);
      Bytes copy = p.data;  // the encoder may change its input
      TIFFWriteEncodedStrip(tif, 0, copy.data(), static_cast<tmsize_t>(rowBytes * p.height));
    }
    // Closes this page's directory so the next pass starts a new one.
    TIFFWriteDirectory(tif);
  }
  TIFFClose(tif);
  // The file is complete only after TIFFClose, so it is read back afterwards.
  return ReadFileBytes(path);
}

// ---- GIF ----

namespace {
// giflib output callback: appends the data to the Bytes vector passed as user data to EGifOpen and
// reports all n bytes as written.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
  auto* v = static_cast<Bytes*>(gif->UserData);
  v->insert(v->end(), data, data + n);
  return n;
}
}  // namespace

// Encodes a GIF into memory: one colour map is used either globally or per frame, then each frame
// gets an optional transparency extension, an image descriptor and its rows in interlaced or plain
// order.
Bytes MakeGif(const GifSpec& spec) {
  Bytes bytes;
  int err = 0;
  GifFileType* gif = EGifOpen(&bytes, GifWrite, &err);
  if (!gif) throw std::runtime_error("fixture GIF could not be started");
  // Map size is the smallest power of two, at least 2, that holds every colour: 3 colours give 4,
  // 5 give 8; entries past spec.colours are not assigned here.
  int size = 2;
  while (size < static_cast<int>(spec.colours.size())) size *= 2;
  ColorMapObject* map = nullptr;
  // With noColourMap set, map stays null and neither the screen nor any frame gets a map.
  if (!spec.noColourMap) {
    map = GifMakeMapObject(size, nullptr);
    for (std::size_t i = 0; i < spec.colours.size(); ++i)
      map->Colors[i] = GifColorType{spec.colours[i].r, spec.colours[i].g, spec.colours[i].b};
  }
  // A zero screen size falls back to the image size.
  const unsigned sw = spec.screenWidth ? spec.screenWidth : spec.width;
  const unsigned sh = spec.screenHeight ? spec.screenHeight : spec.height;
  EGifSetGifVersion(gif, true);
  // The map goes in the screen descriptor when globalMap is set, otherwise into every image
  // descriptor below.
  EGifPutScreenDesc(gif, static_cast<int>(sw), static_cast<int>(sh), 8, spec.background,
                    spec.globalMap ? map : nullptr);
  for (int frame = 0; frame < spec.frames; ++frame) {
    // A non-negative transparent index adds a graphic control extension before every frame.
    if (spec.transparent >= 0) {
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = spec.transparent;
      GifByteType ext[4];
      const std::size_t n = EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    }
    EGifPutImageDesc(gif, static_cast<int>(spec.left), static_cast<int>(spec.top), static_cast<int>(spec.width),
                     static_cast<int>(spec.height), spec.interlace, spec.globalMap ? nullptr : map);
    std::vector<int> order;
    // Interlaced frames are written in four-pass row order: for height 10 that is 0, 8, then 4,
    // then 2, 6, then 1, 3, 5, 7, 9.
    if (spec.interlace) {
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < static_cast<int>(spec.height); y += step[p]) order.push_back(y);
    } else {
      for (int y = 0; y < static_cast<int>(spec.height); ++y) order.push_back(y);
    }
    for (int y : order) {
      Bytes line(spec.indices.begin() + y * spec.width, spec.indices.begin() + (y + 1) * spec.width);
      // Frame k shifts every index by k modulo the map size: with size 4, index 3 in frame 1
      // becomes 0.
      for (auto& v : line) v = static_cast<std::uint8_t>((v + frame) % size);
      EGifPutLine(gif, line.data(), static_cast<int>(spec.width));
    }
  }
  EGifCloseFile(gif, &err);
  // The map is freed only after the file is closed.
  if (map) GifFreeMapObject(map);
  return bytes;
}

// ---- BMP ----

Bytes MakeBmp(unsigned width, unsigned height, int bits, const std::vector<std::uint8_t>& pixels,
              const std::vector<Rgb>& palette, int xPpm, int yPpm) {
  // Writes a BMP by hand: a 14-byte file header, a 40-byte info header, a palette for depths up to
  // 8, then rows bottom-up, each padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 +
  // 31) / 32 * 4 = 12 bytes, width 10 at 1 bit gives 4.
  const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  const std::size_t paletteBytes = bits <= 8 ? palette.size() * 4 : 0;
  // Pixel data starts after both headers and the palette of 4 bytes per entry.
  const std::size_t offset = 14 + 40 + paletteBytes;
  Bytes b;
  b.push_back('B');
  b.push_back('M');
  // File size, then the two reserved 16-bit fields written as one zero, then the pixel data
  // offset.
  PutLe32(b, static_cast<std::uint32_t>(offset + rowBytes * height));
  PutLe32(b, 0);
  PutLe32(b, static_cast<std::uint32_t>(offset));
  // Info header: its size, width, a positive height for bottom-up rows, one plane, bit depth, no
  // compression, image size, resolution in pixels per metre, colours used and important colours.
  PutLe32(b, 40);
  PutLe32(b, width);
  PutLe32(b, height);
  PutLe16(b, 1);
  PutLe16(b, static_cast<unsigned>(bits));
  PutLe32(b, 0);
  PutLe32(b, static_cast<std::uint32_t>(rowBytes * height));
  PutLe32(b, static_cast<std::uint32_t>(xPpm));
  PutLe32(b, static_cast<std::uint32_t>(yPpm));
  PutLe32(b, bits <= 8 ? static_cast<std::uint32_t>(palette.size()) : 0);
  PutLe32(b, 0);
  if (bits <= 8)
    for (const Rgb& c : palette) {
      // Palette entries are stored blue, green, red, then a zero byte.
      b.push_back(c.b);
      b.push_back(c.g);
      b.push_back(c.r);
      b.push_back(0);
    }
  for (unsigned yy = 0; yy < height; ++yy) {
    const unsigned y = height - 1 - yy;  // bottom-up
    Bytes row(rowBytes, 0);
    for (unsigned x = 0; x < width; ++x) {
      // 24-bit input is R, G, B per pixel and is written B, G, R.
      if (bits == 24) {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        row[3 * x] = p[2];
        row[3 * x + 1] = p[1];
        row[3 * x + 2] = p[0];
      } else if (bits == 8) {
        row[x] = pixels[static_cast<std::size_t>(y) * width + x];
      } else if (pixels[static_cast<std::size_t>(y) * width + x]) {
        row[x / 8] = static_cast<std::uint8_t>(row[x / 8] | (0x80 >> (x % 8)));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// ---- files ----

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the folder,
  // returning null on failure.
  std::string pattern = (std::filesystem::temp_directory_path() / "korvalis-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  m_path = pattern;
}

TempDir::~TempDir() {
  // Failures are collected in ec and not checked, so permission resets and removal are best
  // effort.
  std::error_code ec;
  // Folders made read-only by a test must be writable again to be removed.
  for (auto& entry : std::filesystem::recursive_directory_iterator(m_path, ec))
    if (entry.is_directory(ec)) std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ec);
  // The top folder itself is made owner-writable too before remove_all.
  std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(m_path, ec);
}

// Writes the bytes under name inside the folder and returns the full path.
std::string TempDir::Write(const std::string& name, const Bytes& bytes) const {
  const std::string path = File(name);
  WriteFileBytes(path, bytes);
  return path;
}

Bytes ReadFileBytes(const std::string& path) {
  // A missing or unreadable file gives an empty vector, since the stream then yields no
  // characters.
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFileBytes(const std::string& path, const Bytes& bytes) {
  // Truncates any existing file; the result is false when opening or writing failed.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // Errors such as permission denied give false instead of an exception.
  return std::filesystem::exists(path, ec);
}

// Big-endian 16-bit: 0x1234 appends 0x12 then 0x34; bits above 16 are dropped.
void PutBe16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v >> 8));
  b.push_back(static_cast<std::uint8_t>(v));
}
// Two big-endian halves, high half first.
void PutBe32(Bytes& b, std::uint32_t v) {
  PutBe16(b, v >> 16);
  PutBe16(b, v & 0xFFFF);
}
// Little-endian 16-bit: 0x1234 appends 0x34 then 0x12.
void PutLe16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x11223344 appends 44 33 22 11.
void PutLe32(Bytes& b, std::uint32_t v) {
  PutLe16(b, v & 0xFFFF);
  PutLe16(b, v >> 16);
}

}  // namespace filefix
