// libjpeg glue. The library reports fatal errors through error_exit, which must not return;
// it longjmps back into the one function that called setjmp. Those functions hold only
// plain data (no objects with destructors), so the jump skips nothing that needs cleaning
// up beyond what the landing code frees by hand.
#include "imaging/kit/kit_jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"

namespace kit {
namespace {

constexpr std::size_t kIoBufferBytes = 64 * 1024;
// Progressive files may carry any number of scans; a few hundred is already absurd and the
// bound keeps hostile files from spending minutes in the decoder.
constexpr int kMaxScans = 500;

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int code;  // kit error to report when the jump lands
  char message[JMSG_LENGTH_MAX];
  bool keepMessage;  // message already holds the reason (a failed write's own)
};

[[noreturn]] void OnErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (!err->keepMessage) (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void OnEmitMessage(j_common_ptr cinfo, int level) {
  // Nothing is printed: a picture reader has no business writing to the terminal. Most
  // warnings are harmless (stray bytes between markers), but "premature end of data
  // segment" means the compressed data stopped short: the library would fill the rest of
  // the picture with grey, and a few bytes could make it decode a huge empty picture. That
  // is a broken file, so it fails like a truncated one.
  if (level >= 0) return;
  cinfo->err->num_warnings++;
  if (cinfo->err->msg_code == JWRN_HIT_MARKER) {
    reinterpret_cast<ErrorManager*>(cinfo->err)->code = kErrCorrupt;
    (*cinfo->err->error_exit)(cinfo);
  }
}

void OnOutputMessage(j_common_ptr) {}

void InitErrorManager(ErrorManager* err) {
  jpeg_std_error(&err->pub);
  err->pub.error_exit = OnErrorExit;
  err->pub.emit_message = OnEmitMessage;
  err->pub.output_message = OnOutputMessage;
  err->code = kErrCorrupt;
  err->message[0] = '\0';
  err->keepMessage = false;
}

// A write to the destination failed: the destination's reason ("No space left on device")
// becomes the message, rather than the library's guess.
[[noreturn]] void FailWrite(j_compress_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->code = kErrWrite;
  const std::string& reason = GetLastKitErrorText();
  if (!reason.empty()) {
    std::snprintf(err->message, sizeof err->message, "%s", reason.c_str());
    err->keepMessage = true;
  }
  ERREXIT(cinfo, JERR_FILE_WRITE);
  std::abort();  // error_exit never returns
}

// ---- source manager over a kit source ----

struct SourceManager {
  jpeg_source_mgr pub;
  SourceHandle source;
  JOCTET buffer[kIoBufferBytes];
};

void SrcInit(j_decompress_ptr) {}

boolean SrcFill(j_decompress_ptr cinfo) {
  auto* sm = reinterpret_cast<SourceManager*>(cinfo->src);
  const std::size_t got = ReadSource(sm->source, sm->buffer, kIoBufferBytes);
  if (got == 0) {
    // A truncated file is an error, not a grey picture: the library would otherwise
    // insert an end marker and carry on.
    reinterpret_cast<ErrorManager*>(cinfo->err)->code = kErrRead;
    ERREXIT(cinfo, JERR_INPUT_EOF);
  }
  sm->pub.next_input_byte = sm->buffer;
  sm->pub.bytes_in_buffer = got;
  return TRUE;
}

void SrcSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  auto* sm = reinterpret_cast<SourceManager*>(cinfo->src);
  auto n = static_cast<std::size_t>(count);
  if (n <= sm->pub.bytes_in_buffer) {
    sm->pub.next_input_byte += n;
    sm->pub.bytes_in_buffer -= n;
    return;
  }
  n -= sm->pub.bytes_in_buffer;
  sm->pub.bytes_in_buffer = 0;
  SeekSource(sm->source, static_cast<std::int64_t>(n), 1);
}

// Gives back what was read ahead, so the source ends just after the end-of-image marker.
void SrcTerm(j_decompress_ptr cinfo) {
  auto* sm = reinterpret_cast<SourceManager*>(cinfo->src);
  if (sm->pub.bytes_in_buffer > 0) {
    SeekSource(sm->source, -static_cast<std::int64_t>(sm->pub.bytes_in_buffer), 1);
    sm->pub.bytes_in_buffer = 0;
  }
}

void InitSourceManager(SourceManager* sm, SourceHandle source) {
  sm->pub.init_source = SrcInit;
  sm->pub.fill_input_buffer = SrcFill;
  sm->pub.skip_input_data = SrcSkip;
  sm->pub.resync_to_restart = jpeg_resync_to_restart;
  sm->pub.term_source = SrcTerm;
  sm->pub.bytes_in_buffer = 0;
  sm->pub.next_input_byte = nullptr;
  sm->source = source;
}

void OnProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    reinterpret_cast<ErrorManager*>(cinfo->err)->code = kErrCorrupt;
    ERREXIT(cinfo, JERR_BAD_SCAN_SCRIPT);
  }
}

// Everything a decode needs, on the heap: the I/O buffer is large, and keeping the state
// behind one pointer means nothing the landing code reads lives in a register.
struct Decoder {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  SourceManager src;
  jpeg_progress_mgr progress;
  std::uint8_t* out;
  std::uint8_t* row;  // CMYK conversion row
  RowSink* sink;      // where rows go instead of `out`, when set
};

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

std::uint64_t MemoryBudget() {
  // The decoder's own working memory (coefficient buffers of progressive files) is held
  // to the same limit as picture buffers.
  return GetKitLimits().maxBytes;
}

// CMYK (or YCCK converted to CMYK by the library) to RGB. Adobe writes the channels
// inverted, which is what the Adobe marker tells.
void CmykRowToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, unsigned width, bool inverted) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    rgb[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
    rgb[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
    rgb[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
  }
}

void CmykRowToGray(const std::uint8_t* cmyk, std::uint8_t* gray, unsigned width, bool inverted) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4) {
    std::uint8_t rgb[3];
    CmykRowToRgb(cmyk, rgb, 1, inverted);
    gray[x] = static_cast<std::uint8_t>((306u * rgb[0] + 601u * rgb[1] + 117u * rgb[2]) >> 10);
  }
}

// The one setjmp of the reader. Returns the pixels or null (error set).
std::uint8_t* Decode(Decoder* d, SourceHandle source, int bits, bool headerOnly, unsigned* width, unsigned* height,
                     int* bitsPerPixel, ResolutionRecord* resolution) {
  d->out = nullptr;
  d->row = nullptr;
  d->cinfo.err = nullptr;
  InitErrorManager(&d->err);
  d->cinfo.err = &d->err.pub;
  if (setjmp(d->err.jump)) {
    jpeg_destroy_decompress(&d->cinfo);
    std::free(d->row);
    KitFree(d->out);
    d->row = nullptr;
    d->out = nullptr;
    Fail(d->err.code, d->err.message);
    return nullptr;
  }
  jpeg_create_decompress(&d->cinfo);
  InitSourceManager(&d->src, source);
  d->cinfo.src = &d->src.pub;
  d->progress.progress_monitor = OnProgress;
  d->cinfo.progress = &d->progress;
  d->cinfo.mem->max_memory_to_use = static_cast<long>(MemoryBudget());
  jpeg_read_header(&d->cinfo, TRUE);

  if (headerOnly) {
    if (width) *width = d->cinfo.image_width;
    if (height) *height = d->cinfo.image_height;
    if (bitsPerPixel) *bitsPerPixel = d->cinfo.num_components * 8;
    if (resolution) {
      resolution->x = d->cinfo.X_density;
      resolution->y = d->cinfo.Y_density;
      resolution->unit = d->cinfo.density_unit;
    }
    jpeg_destroy_decompress(&d->cinfo);
    return reinterpret_cast<std::uint8_t*>(1);  // any non-null: success
  }

  const bool cmyk = IsCmyk(d->cinfo.jpeg_color_space);
  const bool inverted = d->cinfo.saw_Adobe_marker != 0;
  if (cmyk)
    d->cinfo.out_color_space = JCS_CMYK;
  else
    d->cinfo.out_color_space = bits == 24 ? JCS_RGB : JCS_GRAYSCALE;

  std::size_t bytes = 0;
  if (!CheckedImageBytes(d->cinfo.image_width, d->cinfo.image_height, bits, &bytes)) {
    const int code = GetLastKitError();
    jpeg_destroy_decompress(&d->cinfo);
    SetLastKitError(code, "picture size out of range");
    return nullptr;
  }
  jpeg_start_decompress(&d->cinfo);
  const unsigned w = d->cinfo.output_width;
  const unsigned h = d->cinfo.output_height;
  const std::size_t rowBytes = RowBytesFor(w, bits);
  if (d->sink) {
    if (!d->sink->Begin(w, h)) {
      // The sink's own reason is the one to report.
      d->err.code = GetLastKitError() != 0 ? GetLastKitError() : kErrBadArgument;
      std::snprintf(d->err.message, sizeof d->err.message, "%s", GetLastKitErrorText().c_str());
      d->err.keepMessage = true;
      ERREXIT(&d->cinfo, JERR_OUT_OF_MEMORY);
    }
  } else {
    d->out = KitAlloc(bytes);
    if (!d->out) {
      d->err.code = GetLastKitError();
      ERREXIT(&d->cinfo, JERR_OUT_OF_MEMORY);
    }
  }
  if (cmyk) {
    d->row = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(w) * 4));
    if (!d->row) {
      d->err.code = kErrNoMemory;
      ERREXIT(&d->cinfo, JERR_OUT_OF_MEMORY);
    }
  }
  while (d->cinfo.output_scanline < h) {
    const unsigned y = d->cinfo.output_scanline;
    // Rows are read up to 16 at a time: as many as the sink can take together, if it has them.
    std::uint8_t* target = d->sink ? d->sink->NextRow() : d->out + y * rowBytes;
    if (!target) {
      d->err.code = kErrBadArgument;
      ERREXIT(&d->cinfo, JERR_BUFFER_SIZE);
    }
    if (cmyk) {
      JSAMPROW rows[1] = {d->row};
      if (jpeg_read_scanlines(&d->cinfo, rows, 1) != 1) ERREXIT(&d->cinfo, JERR_INPUT_EOF);
      if (bits == 24)
        CmykRowToRgb(d->row, target, w, inverted);
      else
        CmykRowToGray(d->row, target, w, inverted);
    } else {
      JSAMPROW rows[16];
      unsigned n = h - y < 16 ? h - y : 16;
      if (d->sink) n = std::clamp(d->sink->RowsTogether(), 1u, n);
      for (unsigned i = 0; i < n; ++i) rows[i] = target + static_cast<std::size_t>(i) * rowBytes;
      const JDIMENSION got = jpeg_read_scanlines(&d->cinfo, rows, n);
      if (got == 0) ERREXIT(&d->cinfo, JERR_INPUT_EOF);
      if (d->sink)
        for (JDIMENSION i = 0; i < got; ++i) d->sink->RowDone();
      continue;
    }
    if (d->sink) d->sink->RowDone();
  }
  jpeg_finish_decompress(&d->cinfo);
  jpeg_destroy_decompress(&d->cinfo);
  std::free(d->row);
  d->row = nullptr;
  *width = w;
  *height = h;
  std::uint8_t* out = d->sink ? reinterpret_cast<std::uint8_t*>(1) : d->out;
  d->out = nullptr;
  return out;
}

// ---- destination manager over a kit destination ----

struct DestinationManager {
  jpeg_destination_mgr pub;
  DestinationHandle dest;
  JOCTET buffer[kIoBufferBytes];
};

void DstInit(j_compress_ptr cinfo) {
  auto* dm = reinterpret_cast<DestinationManager*>(cinfo->dest);
  dm->pub.next_output_byte = dm->buffer;
  dm->pub.free_in_buffer = kIoBufferBytes;
}

boolean DstEmpty(j_compress_ptr cinfo) {
  auto* dm = reinterpret_cast<DestinationManager*>(cinfo->dest);
  if (!WriteDestination(dm->dest, dm->buffer, kIoBufferBytes)) FailWrite(cinfo);
  dm->pub.next_output_byte = dm->buffer;
  dm->pub.free_in_buffer = kIoBufferBytes;
  return TRUE;
}

void DstTerm(j_compress_ptr cinfo) {
  auto* dm = reinterpret_cast<DestinationManager*>(cinfo->dest);
  const std::size_t used = kIoBufferBytes - dm->pub.free_in_buffer;
  if (used > 0 && !WriteDestination(dm->dest, dm->buffer, used)) FailWrite(cinfo);
}

struct Encoder {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  DestinationManager dst;
};

bool Encode(Encoder* e, DestinationHandle dest, const std::uint8_t* pixels, unsigned width, unsigned height,
            int quality, const ResolutionRecord& resolution, int flags) {
  InitErrorManager(&e->err);
  e->err.code = kErrLibrary;
  e->cinfo.err = &e->err.pub;
  if (setjmp(e->err.jump)) {
    jpeg_destroy_compress(&e->cinfo);
    return Fail(e->err.code, e->err.message);
  }
  jpeg_create_compress(&e->cinfo);
  e->dst.dest = dest;
  e->dst.pub.init_destination = DstInit;
  e->dst.pub.empty_output_buffer = DstEmpty;
  e->dst.pub.term_destination = DstTerm;
  e->cinfo.dest = &e->dst.pub;
  e->cinfo.image_width = width;
  e->cinfo.image_height = height;
  e->cinfo.input_components = 3;
  e->cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&e->cinfo);
  jpeg_set_quality(&e->cinfo, quality, TRUE);
  e->cinfo.write_JFIF_header = TRUE;
  e->cinfo.density_unit = static_cast<UINT8>(resolution.unit >= 0 && resolution.unit <= 2 ? resolution.unit : 0);
  e->cinfo.X_density = static_cast<UINT16>(resolution.x < 1 ? 1 : (resolution.x > 65535 ? 65535 : resolution.x));
  e->cinfo.Y_density = static_cast<UINT16>(resolution.y < 1 ? 1 : (resolution.y > 65535 ? 65535 : resolution.y));
  if (flags & kJpegProgressive) jpeg_simple_progression(&e->cinfo);
  jpeg_start_compress(&e->cinfo, TRUE);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  while (e->cinfo.next_scanline < height) {
    JSAMPROW row[1] = {const_cast<JSAMPLE*>(pixels + e->cinfo.next_scanline * rowBytes)};
    jpeg_write_scanlines(&e->cinfo, row, 1);
  }
  jpeg_finish_compress(&e->cinfo);
  jpeg_destroy_compress(&e->cinfo);
  return true;
}

}  // namespace

bool GetJpegDimensions(SourceHandle source, unsigned* width, unsigned* height, int* bitsPerPixel,
                       ResolutionRecord* resolution) {
  ClearKitError();
  if (!source) return Fail(kErrBadArgument, "no source");
  auto* d = static_cast<Decoder*>(std::calloc(1, sizeof(Decoder)));
  if (!d) return Fail(kErrNoMemory);
  const bool ok = Decode(d, source, 24, true, width, height, bitsPerPixel, resolution) != nullptr;
  std::free(d);
  return ok;
}

std::uint8_t* ReadJpeg(SourceHandle source, unsigned* width, unsigned* height, int bits) {
  ClearKitError();
  if (!source || !width || !height || (bits != 24 && bits != 8)) {
    Fail(kErrBadArgument, "bad arguments");
    return nullptr;
  }
  auto* d = static_cast<Decoder*>(std::calloc(1, sizeof(Decoder)));
  if (!d) {
    Fail(kErrNoMemory);
    return nullptr;
  }
  std::uint8_t* out = Decode(d, source, bits, false, width, height, nullptr, nullptr);
  std::free(d);
  return out;
}

bool ReadJpegRows(SourceHandle source, int bits, RowSink* sink) {
  ClearKitError();
  if (!source || !sink || (bits != 24 && bits != 8)) return Fail(kErrBadArgument, "bad arguments");
  auto* d = static_cast<Decoder*>(std::calloc(1, sizeof(Decoder)));
  if (!d) return Fail(kErrNoMemory);
  d->sink = sink;
  unsigned w = 0, h = 0;
  // Nothing is kept, so the marker of success is any non-null value.
  const bool ok = Decode(d, source, bits, false, &w, &h, nullptr, nullptr) != nullptr;
  std::free(d);
  return ok;
}

void ClearExtraTagList() { ClearKitError(); }

bool WriteJpeg(DestinationHandle dest, const std::uint8_t* pixels, unsigned width, unsigned height, int quality,
               int bits, const ResolutionRecord& resolution, int flags) {
  ClearKitError();
  if (!dest || !pixels) return Fail(kErrBadArgument, "nothing to write");
  if (bits != 24) return Fail(kErrUnsupported, "only 24-bit pictures are written as JPEG");
  if (width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
    return Fail(kErrTooLarge, "picture size not writable as JPEG");
  auto* e = static_cast<Encoder*>(std::calloc(1, sizeof(Encoder)));
  if (!e) return Fail(kErrNoMemory);
  const bool ok = Encode(e, dest, pixels, width, height, quality, resolution, flags);
  std::free(e);
  return ok;
}

}  // namespace kit
