// Metafile rendering: tells the three header kinds apart (placeable WMF, plain WMF, EMF),
// works out the picture's size from its header, and plays the records with our own GDI
// player on a Cairo surface filled with the background first.
#include "imaging/kit/kit_metafile.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_dib_private.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_gdi_player.h"
#include "imaging/kit/kit_read_private.h"

namespace kit {
namespace {

// Compared with the first four bytes, read little-endian, to recognise the 22-byte placeable
// header in front of a WMF.
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr int kCairoMaxSide = 32767;

// ReadLayout fills this from the header alone. ReadMetafileBytes then uses it to size the surface
// and to set up the player's initial mapping.
struct MetafileLayout {
  enum class Kind { PlaceableWmf, Wmf, Emf } kind = Kind::Wmf;
  std::size_t recordsStart = 0;  // WMF: offset of the standard header
  std::int64_t width = 0;
  std::int64_t height = 0;
  // Initial mapping: window origin/extent in logical units (WMF), or the device origin of
  // the frame and the reference device's pixels per millimetre (EMF).
  GdiPoint windowOrg, windowExt;
  GdiPoint origin;
  // 96 pixels per inch expressed per millimetre (about 3.78). Only the EMF branch of ReadLayout
  // replaces it, so both WMF kinds keep this value.
  double ppmmX = 96 / 25.4, ppmmY = 96 / 25.4;
  // Comes from the header's object count and is handed to GdiPlayer as its table size.
  std::size_t objectSlots = 0;
};

// The absolute value turns an inverted box (right < left) into a positive size, so -100.4 gives
// 100. A NaN or infinity gives 0, which ReadMetafileBytes then refuses as an empty picture.
std::int64_t RoundToPixels(double v) {
  return std::isfinite(v) ? static_cast<std::int64_t>(std::llround(std::fabs(v))) : 0;
}

// Needs the full 18-byte standard header, a type word of 1 or 2, and a header size of 9 words.
bool IsWmfHeader(const std::uint8_t* p, std::size_t n) {
  return n >= 18 && (Le16(p) == 1 || Le16(p) == 2) && Le16(p + 2) == 9;
}

// A plain WMF says nothing of its size but the window it sets up: the first window
// extent (and origin) among its records, in logical units taken as pixels.
bool FindWmfWindow(const std::uint8_t* d, std::size_t size, std::size_t start, GdiPoint* org, GdiPoint* ext) {
  // Records begin after the 18-byte standard header. Each record starts with a 32-bit size counted
  // in 16-bit words, then a 16-bit function number.
  std::size_t pos = start + 18;
  bool haveExt = false;
  // The pos < size test keeps the unsigned subtraction from wrapping; together the two tests
  // require a full 6-byte record prefix.
  while (size - pos >= 6 && pos < size) {
    const std::uint64_t words = Le32(d + pos);
    const std::uint16_t fn = Le16(d + pos + 4);
    // The walk stops on the end record (function 0), on a size under 3 words, or on a record that
    // runs past the data. Any window extent after that point is never found.
    if (fn == 0 || words < 3 || words * 2 > size - pos) break;
    // The window-origin record stores its arguments y first, so offset 8 holds x and offset 6
    // holds y, both sign-extended.
    if (words >= 5 && fn == 0x020B && !haveExt)
      *org = {double(std::int16_t(Le16(d + pos + 8))), double(std::int16_t(Le16(d + pos + 6)))};
    if (words >= 5 && fn == 0x020C) {
      *ext = {double(std::int16_t(Le16(d + pos + 8))), double(std::int16_t(Le16(d + pos + 6)))};
      haveExt = true;
      // The walk stops at the first extent, so only an origin that comes before it is used.
      break;
    }
    // A size of at least 3 words guarantees pos moves forward by 6 bytes or more, so the loop
    // always ends.
    pos += static_cast<std::size_t>(words * 2);
  }
  return haveExt;
}

// Tries the layouts in this order: placeable key, then plain WMF header, then EMF header. Any
// failure sets the kit error and returns false.
bool ReadLayout(const std::uint8_t* d, std::size_t n, MetafileLayout* m) {
  if (n >= 22 && Le32(d) == kPlaceableKey) {
    m->kind = MetafileLayout::Kind::PlaceableWmf;
    const double left = std::int16_t(Le16(d + 6)), top = std::int16_t(Le16(d + 8));
    const double right = std::int16_t(Le16(d + 10)), bottom = std::int16_t(Le16(d + 12));
    const int inch = Le16(d + 14);
    if (inch == 0) return Fail(kErrCorrupt, "placeable metafile without units per inch");
    // For example, a box from 0 to 1440 at 1440 units per inch gives 1440 × 96 / 1440 = 96 pixels.
    m->width = RoundToPixels((right - left) * kMetafileScreenDpi / inch);
    m->height = RoundToPixels((bottom - top) * kMetafileScreenDpi / inch);
    m->windowOrg = {left, top};
    m->windowExt = {right - left, bottom - top};
    m->recordsStart = 22;
    if (!IsWmfHeader(d + 22, n - 22)) return Fail(kErrCorrupt, "placeable metafile without its WMF header");
    // The object count sits at offset 10 of the standard header that follows the 22 placeable
    // bytes.
    m->objectSlots = Le16(d + 22 + 10);
    return true;
  }
  if (IsWmfHeader(d, n)) {
    m->kind = MetafileLayout::Kind::Wmf;
    m->recordsStart = 0;
    m->objectSlots = Le16(d + 10);
    if (!FindWmfWindow(d, n, 0, &m->windowOrg, &m->windowExt))
      return Fail(kErrUnsupported, "metafile without a placeable header or window extent");
    // The logical extent is taken one unit per pixel, so an extent of 800 × 600 gives an 800 × 600
    // picture.
    m->width = RoundToPixels(m->windowExt.x);
    m->height = RoundToPixels(m->windowExt.y);
    return true;
  }
  // An EMF starts with record type 1 and carries its signature at offset 40; the fixed fields read
  // below end at byte 88.
  if (n >= 88 && Le32(d) == 1 && std::memcmp(d + 40, " EMF", 4) == 0) {
    m->kind = MetafileLayout::Kind::Emf;
    const std::uint32_t headerSize = Le32(d + 4);
    if (headerSize < 88 || headerSize > n) return Fail(kErrCorrupt, "EMF header size");
    const double frame[4] = {double(std::int32_t(Le32(d + 24))), double(std::int32_t(Le32(d + 28))),
                             double(std::int32_t(Le32(d + 32))), double(std::int32_t(Le32(d + 36)))};
    // These are the reference device's size in pixels (72, 76) and in millimetres (80, 84).
    const double devX = std::int32_t(Le32(d + 72)), devY = std::int32_t(Le32(d + 76));
    const double mmX = std::int32_t(Le32(d + 80)), mmY = std::int32_t(Le32(d + 84));
    // This also keeps the two divisions below from dividing by zero.
    if (devX <= 0 || devY <= 0 || mmX <= 0 || mmY <= 0) return Fail(kErrCorrupt, "EMF reference device");
    m->ppmmX = devX / mmX;
    m->ppmmY = devY / mmY;
    // The frame is in hundredths of a millimetre; in reference-device pixels it gives the
    // picture's size and the device point that becomes pixel (0, 0).
    m->origin = {frame[0] * m->ppmmX / 100, frame[1] * m->ppmmY / 100};
    // For example, a frame from 0 to 21000 hundredths of a millimetre on a device with 6 pixels
    // per millimetre gives 21000 × 6 / 100 = 1260 pixels.
    m->width = RoundToPixels((frame[2] - frame[0]) * m->ppmmX / 100);
    m->height = RoundToPixels((frame[3] - frame[1]) * m->ppmmY / 100);
    m->objectSlots = Le16(d + 56);
    return true;
  }
  return Fail(kErrUnsupported, "not a metafile");
}

}  // namespace

// The DIBs inside records of either format: decoded to R,G,B rows for the player.
bool DecodeRecordDib(const std::uint8_t* bmi, std::size_t bmiBytes, const std::uint8_t* bits, std::size_t bitsBytes,
                     std::vector<std::uint8_t>* rgb, int* width, int* height) {
  // The size check runs before the vector is grown, and any failure returns false. The output is 3
  // bytes per pixel, unpadded.
  DibHeader header;
  if (!ParseDibHeader(bmi, bmiBytes, 0, &header)) return false;
  std::size_t bytes = 0;
  if (!CheckedImageBytes(static_cast<std::uint64_t>(header.width), static_cast<std::uint64_t>(header.height), 24,
                         &bytes))
    return false;
  if (header.width > 32767 || header.height > 32767) return false;
  try {
    // An allocation failure is caught here and becomes a false return rather than an exception.
    rgb->assign(bytes, 0);
  } catch (...) {
    return false;
  }
  if (!DecodeDibPixels(header, bits, bitsBytes, 24, rgb->data())) return false;
  *width = static_cast<int>(header.width);
  *height = static_cast<int>(header.height);
  return true;
}

// A null pointer with a count of 0 passes the check below. ReadLayout then rejects it, because
// every one of its length checks fails.
std::uint8_t* ReadMetafileBytes(const std::uint8_t* bytes, std::size_t count, int* width, int* height,
                                ColorRef background) {
  ClearKitError();
  if (!bytes && count != 0) {
    Fail(kErrBadArgument, "no metafile");
    return nullptr;
  }
  MetafileLayout m;
  if (!ReadLayout(bytes, count, &m)) return nullptr;
  if (m.width <= 0 || m.height <= 0) {
    Fail(kErrCorrupt, "metafile picture empty");
    return nullptr;
  }
  // The drawing surface holds 4 bytes a pixel and Cairo's sides stop at 32767.
  const KitLimits limits = GetKitLimits();
  // For example, 10000 × 10000 would need 400,000,000 surface bytes, which are compared against
  // the kit's maxBytes limit.
  if (m.width > kCairoMaxSide || m.height > kCairoMaxSide ||
      static_cast<std::uint64_t>(m.width) * static_cast<std::uint64_t>(m.height) * 4 > limits.maxBytes) {
    Fail(kErrTooLarge, "metafile picture beyond the size limit");
    return nullptr;
  }
  std::size_t outBytes = 0;
  // The output buffer is allocated before the surface, so a failure here leaves nothing to
  // destroy.
  KitBufferPtr pixels =
      AllocatePicture(static_cast<std::uint64_t>(m.width), static_cast<std::uint64_t>(m.height), 24, &outBytes);
  if (!pixels) return nullptr;
  const int w = static_cast<int>(m.width), h = static_cast<int>(m.height);
  // RGB24 keeps each pixel in a native 32-bit word whose top byte is unused; the copy loop below
  // relies on that.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    Fail(kErrNoMemory, "cannot make the drawing surface");
    return nullptr;
  }
  cairo_t* cr = cairo_create(surface);
  // Painting the background first means any area the records never touch keeps the background
  // colour.
  cairo_set_source_rgb(cr, RedOf(background) / 255.0, GreenOf(background) / 255.0, BlueOf(background) / 255.0);
  cairo_paint(cr);
  bool played = false;
  {
    GdiPlayer player(cr, m.ppmmX, m.ppmmY, m.origin, m.objectSlots);
    if (m.kind == MetafileLayout::Kind::Emf) {
      played = PlayEmfRecords(bytes, count, &player);
    } else {
      // Both WMF kinds map the header's window onto the viewport. A placeable file's viewport is
      // its 96 dpi pixel size. A plain file's viewport is the absolute extent, which gives one
      // logical unit per pixel, or a mirror when the extent is negative.
      player.SetMapMode(kMmAnisotropic);
      player.SetWindowOrg(m.windowOrg.x, m.windowOrg.y);
      player.SetWindowExt(m.windowExt.x, m.windowExt.y);
      player.SetViewportExt(m.kind == MetafileLayout::Kind::PlaceableWmf ? m.width : std::fabs(m.windowExt.x),
                            m.kind == MetafileLayout::Kind::PlaceableWmf ? m.height : std::fabs(m.windowExt.y));
      played = PlayWmfRecords(bytes, count, m.recordsStart, &player);
    }
  }
  cairo_destroy(cr);
  // The surface is flushed so that Cairo's pending drawing reaches the memory read directly below.
  cairo_surface_flush(surface);
  if (!played) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  const std::uint8_t* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y) {
    // Rows are stride bytes apart, and the stride can be larger than 4 × w. Shifts on the 32-bit
    // word pull out red (bits 16–23), green and blue, whatever the byte order.
    const auto* src = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::uint8_t* out = pixels.get() + static_cast<std::size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x, out += 3) {
      out[0] = static_cast<std::uint8_t>(src[x] >> 16);
      out[1] = static_cast<std::uint8_t>(src[x] >> 8);
      out[2] = static_cast<std::uint8_t>(src[x]);
    }
  }
  cairo_surface_destroy(surface);
  ClearKitError();  // records we skipped may have left a code behind
  if (width) *width = w;
  if (height) *height = h;
  // Ownership of the KitAlloc buffer passes to the caller.
  return pixels.release();
}

std::uint8_t* ReadMetafile(const std::string& path, int* width, int* height, int sizeX, int sizeY, ColorRef background,
                           int flags) {
  (void)sizeX;
  (void)sizeY;
  (void)flags;
  ClearKitError();
  // The whole file is read into memory, and all parsing is left to ReadMetafileBytes; sizeX, sizeY
  // and flags have no effect.
  SourceHandle source = OpenFileSource(path);
  if (!source) return nullptr;
  SourceBytes bytes;
  const bool read = ReadRestOfSource(source, &bytes);
  // The source is closed before the read result is checked, so it is closed on both paths.
  CloseSource(source);
  if (!read) return nullptr;
  return ReadMetafileBytes(bytes.data.data(), bytes.data.size(), width, height, background);
}

}  // namespace kit
