// libpng glue. libpng reports fatal errors through a callback that must not return; it
// longjmps back to the setjmp in the function that started the work. Those functions keep
// their state in a plain struct reached through a pointer and hold no objects with
// destructors, so the jump leaves nothing behind that the landing code does not free.
#include "imaging/kit/kit_png.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"

namespace kit {
namespace {

// Null means the tIME stamp uses std::time; SetKitClockForTesting is the only setter shown.
KitClock g_clock = nullptr;

// Text and profile chunks are never used; skipping them spares their decompression and
// keeps hostile compressed chunks away from the reader.
const png_byte kIgnoredChunks[] = {
    'b', 'K', 'G', 'D', '\0', 'c', 'H', 'R', 'M', '\0', 'e', 'X', 'I', 'f', '\0', 'g', 'A', 'M', 'A', '\0',
    'h', 'I', 'S', 'T', '\0', 'i', 'C', 'C', 'P', '\0', 'i', 'T', 'X', 't', '\0', 'o', 'F', 'F', 's', '\0',
    'p', 'C', 'A', 'L', '\0', 's', 'B', 'I', 'T', '\0', 's', 'C', 'A', 'L', '\0', 's', 'P', 'L', 'T', '\0',
    's', 'R', 'G', 'B', '\0', 't', 'E', 'X', 't', '\0', 't', 'I', 'M', 'E', '\0', 'z', 'T', 'X', 't', '\0',
};

// Where the error callback leaves the failure; both the reader's and the writer's state
// hold one and pass it as libpng's error pointer.
struct ErrorSink {
  // Set before each png_error call so that the landing code after setjmp can pass it to Fail.
  // Otherwise the default from the start of the work stands: kErrCorrupt for reading and
  // kErrLibrary for writing, which covers errors libpng raises on its own.
  int code;
  // Filled by OnError with libpng's text, cut to 199 characters by snprintf.
  char message[200];
};

// Allocated with calloc in NewReadState, so every pointer starts null, sink included. End frees
// rows, row, out and the libpng structs and sets each of them back to null.
struct ReadState {
  png_structp png;
  png_infop info;
  SourceHandle source;
  ErrorSink err;
  std::uint8_t* out;
  png_bytep* rows;
  std::uint8_t* row;  // one row of four channels, when rows are handed over
  RowSink* sink;      // where rows go instead of `out`, when set
};

// Copies the message into the ErrorSink given to libpng as its error pointer, then jumps to the
// active setjmp. The code field is left as the caller of png_error set it.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message ? message : "PNG error");
  png_longjmp(png, 1);
}

// Warnings are dropped; only fatal errors reach the caller.
void OnWarning(png_structp, png_const_charp) {}

// A short read is marked kErrRead before the jump, so a cut-off file is told apart from the
// kErrCorrupt default.
void ReadFromSource(png_structp png, png_bytep data, png_size_t length) {
  auto* st = static_cast<ReadState*>(png_get_io_ptr(png));
  if (ReadSource(st->source, data, length) != length) {
    st->err.code = kErrRead;
    png_error(png, "unexpected end of data");
  }
}

// Sets the default error code first, because libpng's own errors arrive with no code set. If the
// info struct cannot be made, the read struct is destroyed here and nothing else is held yet.
bool Begin(ReadState* st) {
  st->err.code = kErrCorrupt;
  st->err.message[0] = '\0';
  st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st->err, OnError, OnWarning);
  if (!st->png) return Fail(kErrNoMemory, "cannot start the PNG reader");
  st->info = png_create_info_struct(st->png);
  if (!st->info) {
    png_destroy_read_struct(&st->png, nullptr, nullptr);
    return Fail(kErrNoMemory, "cannot start the PNG reader");
  }
  png_set_read_fn(st->png, st, ReadFromSource);
  const std::uint64_t side = GetKitLimits().maxSide;
  // maxSide is capped at 2^31 - 1, the largest side the PNG format allows, so the narrowing to
  // png_uint_32 keeps its meaning.
  const auto limit = static_cast<png_uint_32>(side > 0x7FFFFFFFu ? 0x7FFFFFFFu : side);
  png_set_user_limits(st->png, limit, limit);
  // Bounds the memory for any single ancillary chunk to 8 MiB, and the number of cached ancillary
  // chunks to 1000.
  png_set_chunk_malloc_max(st->png, 8u * 1024 * 1024);
  png_set_chunk_cache_max(st->png, 1000);
  // Each name in the table takes 5 bytes (four letters and a terminator), so sizeof / 5 gives the
  // 16 entries. PLTE and tRNS are not listed, so FillPalette still sees them.
  png_set_keep_unknown_chunks(st->png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                              static_cast<int>(sizeof kIgnoredChunks / 5));
  return true;
}

// Every exit of Decode and ReadHeader runs this, the jump paths included. The ReadState block
// itself is freed by the public caller.
void End(ReadState* st) {
  png_destroy_read_struct(&st->png, &st->info, nullptr);
  std::free(st->rows);
  st->rows = nullptr;
  std::free(st->row);
  st->row = nullptr;
  KitFree(st->out);
  st->out = nullptr;
}

// Blends with white using rounding. Alpha 255 gives the colour unchanged ((c*255 + 127)/255 = c)
// and alpha 0 gives 255. Colour 100 at alpha 128 gives (12800 + 32385 + 127)/255 = 177.
std::uint8_t Over(unsigned colour, unsigned alpha) {
  return static_cast<std::uint8_t>((colour * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// n RGBA pixels composited over white paper into RGB. In place is safe (rgb == rgba): front
// to back, each pixel's destination starts no later than its source.
void CompositeOverWhite(const std::uint8_t* rgba, std::uint8_t* rgb, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // All four bytes are read before any write, which matters at i = 0, where the three writes
    // land on this same pixel's source bytes.
    const std::uint8_t r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2], a = rgba[4 * i + 3];
    rgb[3 * i] = Over(r, a);
    rgb[3 * i + 1] = Over(g, a);
    rgb[3 * i + 2] = Over(b, a);
  }
}

// Tells the sink the picture's sides; its refusal becomes the read's.
void BeginSink(ReadState* st, png_uint_32 w, png_uint_32 h) {
  // A sink that refuses the picture supplies its own error when it set one, otherwise
  // kErrBadArgument is used. OnError copies the text before the jump.
  if (st->sink->Begin(w, h)) return;
  st->err.code = GetLastKitError() != 0 ? GetLastKitError() : kErrBadArgument;
  png_error(st->png, GetLastKitErrorText().c_str());
}

// The row the sink returns must hold the stored row: 3*w bytes for 24 bits even when libpng
// decodes four channels.
std::uint8_t* SinkRow(ReadState* st) {
  std::uint8_t* row = st->sink->NextRow();
  if (!row) {
    st->err.code = kErrBadArgument;
    png_error(st->png, "row sink gave no row");
  }
  return row;
}

// A picture without interlacing, one row at a time into the sink; four-channel rows are
// composited over white on the way. `rowBytes` is the decoded row's length.
void StreamRows(ReadState* st, png_uint_32 w, png_uint_32 h, png_size_t rowBytes, unsigned channels, int bits) {
  // Four-channel rows are decoded into a private rowBytes (4*w) buffer and composited into the
  // sink's narrower row. The buffer stays in st->row so that End frees it if an error jumps out.
  if (channels == 4) {
    st->row = static_cast<std::uint8_t*>(std::malloc(rowBytes));
    if (!st->row) {
      st->err.code = kErrNoMemory;
      png_error(st->png, "out of memory");
    }
  }
  for (png_uint_32 y = 0; y < h; ++y) {
    std::uint8_t* target = SinkRow(st);
    if (channels == 4) {
      png_read_row(st->png, st->row, nullptr);
      CompositeOverWhite(st->row, target, w);
    } else {
      // As in a kept picture, the bits past the width in a packed row's last byte are 0.
      if (bits == 1) std::memset(target, 0, rowBytes);
      png_read_row(st->png, target, nullptr);
    }
    // RowDone follows every row, so the sink sees Begin, then h pairs of NextRow and RowDone.
    st->sink->RowDone();
  }
}

// The rows of a whole decoded picture (interlaced pictures come whole) into the sink.
void HandOverRows(ReadState* st, const std::uint8_t* pixels, png_uint_32 h, std::size_t rowBytes) {
  // `rowBytes` here is RowBytesFor(w, bits), not libpng's row length, because four-channel
  // pictures have already been packed down to three channels.
  for (png_uint_32 y = 0; y < h; ++y) {
    std::memcpy(SinkRow(st), pixels + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    st->sink->RowDone();
  }
}

// PLTE (with tRNS composited over white) or a grey ramp; entries beyond the count zeroed.
bool FillPalette(ReadState* st, int* count, PaletteEntry* palette) {
  const int colorType = png_get_color_type(st->png, st->info);
  const int depth = png_get_bit_depth(st->png, st->info);
  // All 256 entries are cleared first, which is what leaves the entries past the count zeroed.
  for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry{};
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  png_color_16p key = nullptr;
  // tRNS is read before the branch. For palette pictures it is a per-entry alpha array, and
  // entries past alphaCount count as opaque.
  if (png_get_valid(st->png, st->info, PNG_INFO_tRNS)) png_get_tRNS(st->png, st->info, &alpha, &alphaCount, &key);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_colorp entries = nullptr;
    int n = 0;
    if (!png_get_PLTE(st->png, st->info, &entries, &n) || n <= 0) return Fail(kErrCorrupt, "palette missing");
    // Capped so the loop stays within the 256-entry array.
    if (n > 256) n = 256;
    for (int i = 0; i < n; ++i) {
      const unsigned a = (alpha && i < alphaCount) ? alpha[i] : 255u;
      palette[i].red = Over(entries[i].red, a);
      palette[i].green = Over(entries[i].green, a);
      palette[i].blue = Over(entries[i].blue, a);
    }
    *count = n;
    return true;
  }
  if (colorType == PNG_COLOR_TYPE_GRAY) {
    // Levels follow the stored depth. A depth of 2 gives 4 levels, and 16-bit grey, scaled to 8
    // bits on reading, gives 256.
    const int levels = depth >= 8 ? 256 : (1 << depth);
    for (int i = 0; i < levels; ++i) {
      // Spreads the levels evenly over 0..255: with 4 levels, i = 1 gives 255/3 = 85, then 170 and
      // 255.
      const auto v = static_cast<std::uint8_t>(i * 255 / (levels - 1));
      palette[i].red = palette[i].green = palette[i].blue = v;
    }
    // A transparent grey level shows the paper.
    if (key && depth <= 8 && key->gray < levels) {
      palette[key->gray].red = palette[key->gray].green = palette[key->gray].blue = 255;
    }
    *count = levels;
    return true;
  }
  // Colour types with RGB or alpha and no PLTE have nothing to give here.
  return Fail(kErrUnsupported, "picture has no palette");
}

std::uint8_t* Decode(ReadState* st, int bits, unsigned* width, unsigned* height, PaletteEntry* palette) {
  // The jump target must be in this frame, which stays live while libpng works. Every later
  // png_error lands here, frees everything through End and reports the stored code.
  if (setjmp(png_jmpbuf(st->png))) {
    const int code = st->err.code;
    End(st);
    Fail(code, st->err.message);
    return nullptr;
  }
  png_read_info(st->png, st->info);
  const png_uint_32 w = png_get_image_width(st->png, st->info);
  const png_uint_32 h = png_get_image_height(st->png, st->info);
  const int depth = png_get_bit_depth(st->png, st->info);
  const int colorType = png_get_color_type(st->png, st->info);
  const bool gray = (colorType & PNG_COLOR_MASK_COLOR) == 0;

  std::size_t bytes = 0;
  // The size is checked against the kit's limits for the requested output depth before any
  // transform or buffer.
  if (!CheckedImageBytes(w, h, bits, &bytes)) {
    st->err.code = GetLastKitError();
    png_error(st->png, "picture size out of range");
  }
  std::size_t storeBytes = bytes;
  unsigned channels = 0;
  // Together these turn any input into 8-bit RGB, with a fourth alpha channel when the picture has
  // alpha or tRNS.
  if (bits == 24) {
    if (depth == 16) png_set_scale_16(st->png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(st->png);
    if (gray && depth < 8) png_set_expand_gray_1_2_4_to_8(st->png);
    if (png_get_valid(st->png, st->info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(st->png);
    if (gray) png_set_gray_to_rgb(st->png);
  } else if (bits == 8) {
    if (colorType != PNG_COLOR_TYPE_PALETTE && colorType != PNG_COLOR_TYPE_GRAY) {
      st->err.code = kErrUnsupported;
      png_error(st->png, "an 8-bit read needs a palette or grey picture");
    }
    if (depth == 16) png_set_scale_16(st->png);
    // Packing gives one byte per 1, 2 or 4-bit sample without scaling, so the values stay palette
    // indices or ramp positions that match FillPalette.
    if (depth < 8) png_set_packing(st->png);
  } else {
    // At 1 bit, rows stay packed as stored, so only depth-1 palette or grey pictures qualify.
    if (depth != 1 || (colorType != PNG_COLOR_TYPE_PALETTE && colorType != PNG_COLOR_TYPE_GRAY)) {
      st->err.code = kErrUnsupported;
      png_error(st->png, "a 1-bit read needs a 1-bit picture");
    }
  }
  // Must come before png_read_update_info so the row length below reflects the transforms. It
  // returns 7 for Adam7 interlacing and 1 otherwise.
  const int passes = png_set_interlace_handling(st->png);
  png_read_update_info(st->png, st->info);
  const png_size_t rowBytes = png_get_rowbytes(st->png, st->info);
  if (bits == 24) {
    channels = png_get_channels(st->png, st->info);
    if (channels != 3 && channels != 4) {
      st->err.code = kErrUnsupported;
      png_error(st->png, "unexpected channel count");
    }
    // A four-channel decode needs w*h*4 bytes, more than the 24-bit output. The buffer gets the
    // larger size and is composited down afterwards.
    storeBytes = static_cast<std::size_t>(w) * h * channels;
  }
  // Confirms that libpng's rows lie back to back exactly as the store expects. For a 1-bit picture
  // 10 wide, rowBytes is 2, so the store must also hold 2 bytes a row.
  if (rowBytes * h != storeBytes) {
    st->err.code = kErrUnsupported;
    png_error(st->png, "unexpected row layout");
  }
  // 24-bit reads ignore the palette argument.
  if (bits != 24 && palette) {
    int count = 0;
    if (!FillPalette(st, &count, palette)) {
      st->err.code = GetLastKitError();
      png_error(st->png, "palette missing");
    }
  }
  // Rows handed over are refused where a kept picture's buffer would be.
  if (st->sink && storeBytes > GetKitLimits().maxBytes) {
    st->err.code = kErrTooLarge;
    png_error(st->png, "buffer beyond the size limit");
  }
  // Begin comes only after every refusal based on the header, so a refused picture never reaches
  // the sink.
  if (st->sink) BeginSink(st, w, h);
  // Rows can be streamed only without interlacing; interlaced pictures go on to the whole-picture
  // decode below.
  if (st->sink && passes == 1) {
    StreamRows(st, w, h, rowBytes, channels, bits);
    png_read_end(st->png, nullptr);
    End(st);
    *width = w;
    *height = h;
    return reinterpret_cast<std::uint8_t*>(1);  // nothing kept: any non-null is success
  }
  st->out = KitAlloc(storeBytes);
  st->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * h));
  if (!st->out || !st->rows) {
    st->err.code = st->out ? kErrNoMemory : GetLastKitError();
    png_error(st->png, "out of memory");
  }
  // Bits past the width in the last byte of a packed row are left as they were by the
  // library; they must not be whatever the allocator had there.
  if (bits == 1) std::memset(st->out, 0, storeBytes);
  // Row pointers step by libpng's rowBytes, 4*w in the four-channel case.
  for (png_uint_32 y = 0; y < h; ++y) st->rows[y] = st->out + static_cast<std::size_t>(y) * rowBytes;
  png_read_image(st->png, st->rows);
  // Reads through IEND, leaving the source just after it.
  png_read_end(st->png, nullptr);

  // Packs w*h RGBA pixels into the first 3*w*h bytes. The buffer's tail is then left unused.
  if (channels == 4) CompositeOverWhite(st->out, st->out, static_cast<std::size_t>(w) * h);
  if (st->sink) {
    HandOverRows(st, st->out, h, RowBytesFor(w, bits));
    End(st);
    *width = w;
    *height = h;
    return reinterpret_cast<std::uint8_t*>(1);
  }
  // Ownership passes to the caller. The field is cleared so that End does not free the returned
  // buffer.
  std::uint8_t* out = st->out;
  st->out = nullptr;
  End(st);
  *width = w;
  *height = h;
  return out;
}

// png_read_info stops before the pixel data. End runs on both paths, so the caller only frees the
// ReadState block.
bool ReadHeader(ReadState* st, unsigned* width, unsigned* height, int* bitDepth, int* colorType,
                ResolutionRecord* resolution, int* count, PaletteEntry* palette) {
  if (setjmp(png_jmpbuf(st->png))) {
    const int code = st->err.code;
    End(st);
    return Fail(code, st->err.message);
  }
  png_read_info(st->png, st->info);
  if (width) *width = png_get_image_width(st->png, st->info);
  if (height) *height = png_get_image_height(st->png, st->info);
  if (bitDepth) *bitDepth = png_get_bit_depth(st->png, st->info);
  if (colorType) *colorType = png_get_color_type(st->png, st->info);
  if (resolution) {
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    *resolution = ResolutionRecord{};
    if (png_get_pHYs(st->png, st->info, &x, &y, &unit)) {
      // pHYs values above INT_MAX are clamped to fit the int fields. Without pHYs the record stays
      // all zero.
      resolution->x = static_cast<int>(x > 0x7FFFFFFFu ? 0x7FFFFFFFu : x);
      resolution->y = static_cast<int>(y > 0x7FFFFFFFu ? 0x7FFFFFFFu : y);
      resolution->unit = unit;
    }
  }
  bool ok = true;
  if (palette) {
    ok = FillPalette(st, count, palette);
    // The code is kept in err before End, and Fail repeats it with a fixed message.
    if (!ok) st->err.code = GetLastKitError();
  }
  End(st);
  if (!ok) return Fail(st->err.code, "picture has no palette");
  return true;
}

// ---- writing ----

struct WriteState {
  png_structp png;
  png_infop info;
  DestinationHandle dest;
  ErrorSink err;
};

// A failed write is marked kErrWrite before the jump.
void WriteToDestination(png_structp png, png_bytep data, png_size_t length) {
  auto* st = static_cast<WriteState*>(png_get_io_ptr(png));
  if (!WriteDestination(st->dest, data, length)) {
    st->err.code = kErrWrite;
    // The destination's reason ("No space left on device") is the one worth reporting; the
    // error callback copies it before the jump.
    const std::string& reason = GetLastKitErrorText();
    png_error(png, reason.empty() ? "write failed" : reason.c_str());
  }
}

// An explicit empty flush keeps libpng from using its default flush on the io pointer.
void FlushDestination(png_structp) {}

bool Encode(WriteState* st, const std::uint8_t* pixels, unsigned width, unsigned height, unsigned rowBytes,
            int colorType, double gamma, const ResolutionRecord& resolution) {
  // On any png_error, the libpng structs are destroyed here. WritePng frees the WriteState block
  // on both paths.
  if (setjmp(png_jmpbuf(st->png))) {
    png_destroy_write_struct(&st->png, &st->info);
    return Fail(st->err.code, st->err.message);
  }
  png_set_write_fn(st->png, st, WriteToDestination, FlushDestination);
  png_set_IHDR(st->png, st->info, width, height, 8, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Gamma is stored in fixed point, scaled by 100000: 0.45455 becomes 45455.
  if (gamma > 0) png_set_gAMA_fixed(st->png, st->info, static_cast<png_fixed_point>(std::lround(gamma * 100000.0)));
  // Negative resolutions are written as 0, and any unit other than per metre is written as
  // unknown.
  png_set_pHYs(st->png, st->info, static_cast<png_uint_32>(resolution.x < 0 ? 0 : resolution.x),
               static_cast<png_uint_32>(resolution.y < 0 ? 0 : resolution.y),
               resolution.unit == PNG_RESOLUTION_METER ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
  png_time stamp;
  png_convert_from_time_t(&stamp, g_clock ? g_clock() : std::time(nullptr));
  png_set_tIME(st->png, st->info, &stamp);
  png_write_info(st->png, st->info);
  // Rows are taken rowBytes apart, so any padding beyond width*channels is skipped.
  for (unsigned y = 0; y < height; ++y)
    png_write_row(st->png, const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * rowBytes));
  png_write_end(st->png, st->info);
  png_destroy_write_struct(&st->png, &st->info);
  return true;
}

ReadState* NewReadState(SourceHandle source) {
  // calloc zeroes every member, so sink is null for plain reads and every pointer End frees starts
  // null.
  auto* st = static_cast<ReadState*>(std::calloc(1, sizeof(ReadState)));
  if (!st) {
    Fail(kErrNoMemory);
    return nullptr;
  }
  st->source = source;
  if (!Begin(st)) {
    std::free(st);
    return nullptr;
  }
  return st;
}

}  // namespace

bool GetPngDimensions(SourceHandle source, unsigned* width, unsigned* height, int* bitDepth, int* colorType,
                      ResolutionRecord* resolution) {
  // Clears the kit error first so the error state afterwards reflects only this call.
  ClearKitError();
  if (!source) return Fail(kErrBadArgument, "no source");
  ReadState* st = NewReadState(source);
  if (!st) return false;
  const bool ok = ReadHeader(st, width, height, bitDepth, colorType, resolution, nullptr, nullptr);
  std::free(st);
  return ok;
}

std::uint8_t* ReadPng(SourceHandle source, unsigned* width, unsigned* height, int bits, PaletteEntry* palette) {
  ClearKitError();
  // The other bit values are refused here because Decode treats every value but 24 and 8 as the
  // 1-bit case.
  if (!source || !width || !height || (bits != 24 && bits != 8 && bits != 1)) {
    Fail(kErrBadArgument, "bad arguments");
    return nullptr;
  }
  ReadState* st = NewReadState(source);
  if (!st) return nullptr;
  std::uint8_t* out = Decode(st, bits, width, height, palette);
  std::free(st);
  return out;
}

bool GetPngPalette(SourceHandle source, int* count, PaletteEntry* palette) {
  ClearKitError();
  if (!source || !count || !palette) return Fail(kErrBadArgument, "bad arguments");
  ReadState* st = NewReadState(source);
  if (!st) return false;
  const bool ok = ReadHeader(st, nullptr, nullptr, nullptr, nullptr, nullptr, count, palette);
  std::free(st);
  return ok;
}

bool ReadPngRows(SourceHandle source, int bits, PaletteEntry* palette, RowSink* sink) {
  ClearKitError();
  if (!source || !sink || (bits != 24 && bits != 8 && bits != 1)) return Fail(kErrBadArgument, "bad arguments");
  ReadState* st = NewReadState(source);
  if (!st) return false;
  st->sink = sink;
  unsigned w = 0, h = 0;
  // On success Decode returns a non-null marker rather than a buffer, so only null is tested.
  const bool ok = Decode(st, bits, &w, &h, palette) != nullptr;
  std::free(st);
  return ok;
}

// There is no text list, so resetting the kit error is all this does.
void ClearPngTextList() { ClearKitError(); }

bool WritePng(DestinationHandle dest, const std::uint8_t* pixels, unsigned width, unsigned height, unsigned rowBytes,
              int bitsPerChannel, int /*reserved*/, const PaletteEntry* /*palette*/, int colorType, double gamma,
              const ResolutionRecord& resolution, int /*flags*/) {
  ClearKitError();
  if (!dest || !pixels) return Fail(kErrBadArgument, "nothing to write");
  if (bitsPerChannel != 8 || (colorType != PNG_COLOR_TYPE_RGB && colorType != PNG_COLOR_TYPE_GRAY))
    return Fail(kErrUnsupported, "only 8-bit RGB or grey pictures are written as PNG");
  const unsigned channels = colorType == PNG_COLOR_TYPE_RGB ? 3u : 1u;
  // Sides are kept within the PNG limit of 2^31 - 1. rowBytes is compared in 64 bits so that
  // width*channels cannot wrap.
  if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu ||
      static_cast<std::uint64_t>(rowBytes) < static_cast<std::uint64_t>(width) * channels)
    return Fail(kErrBadArgument, "bad picture geometry");
  auto* st = static_cast<WriteState*>(std::calloc(1, sizeof(WriteState)));
  if (!st) return Fail(kErrNoMemory);
  st->dest = dest;
  // The default code for errors libpng raises on its own.
  st->err.code = kErrLibrary;
  st->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st->err, OnError, OnWarning);
  if (st->png) st->info = png_create_info_struct(st->png);
  if (!st->png || !st->info) {
    // Called with whichever of the two structs exists, so a failed info struct still releases the
    // write struct.
    png_destroy_write_struct(&st->png, &st->info);
    std::free(st);
    return Fail(kErrNoMemory, "cannot start the PNG writer");
  }
  const bool ok = Encode(st, pixels, width, height, rowBytes, colorType, gamma, resolution);
  std::free(st);
  return ok;
}

void SetKitClockForTesting(KitClock clock) { g_clock = clock; }

}  // namespace kit
