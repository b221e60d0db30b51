/*
 * Decodes the first image of a GIF through giflib, which pulls its bytes from a kit source handed
 * over as giflib's user data. Open starts the decoder, FindFirstImage walks the records to the
 * first image descriptor, and ReadGif places that image's rows on an 8-bit screen buffer, then
 * copies the colour map into the caller's palette. Failures set the kit error through Fail, with
 * CodeFor choosing the code. The unique_ptr with GifCloser closes the giflib handle on every
 * return path.
 */
#include "imaging/kit/kit_gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "imaging/kit/kit_buffer.h"
#include "imaging/kit/kit_error.h"

namespace kit {
namespace {

// giflib's read callback: the source is the user data that Open passed to DGifOpen, and the count
// ReadSource returns is passed straight back.
int ReadFromSource(GifFileType* gif, GifByteType* buffer, int length) {
  if (length <= 0) return 0;
  return static_cast<int>(
      ReadSource(static_cast<SourceHandle>(gif->UserData), buffer, static_cast<std::size_t>(length)));
}

// Only a failed read maps to kErrRead; every other giflib code counts as corrupt data.
int CodeFor(int gifError) { return gifError == D_GIF_ERR_READ_FAILED ? kErrRead : kErrCorrupt; }

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int ignored = 0;
    if (gif) DGifCloseFile(gif, &ignored);
  }
};

GifFileType* Open(SourceHandle source) {
  int error = 0;
  GifFileType* gif = DGifOpen(source, ReadFromSource, &error);
  if (!gif) Fail(CodeFor(error), GifErrorString(error));
  return gif;
}

bool FailWith(GifFileType* gif) {
  const int error = gif->Error;
  // GifErrorString may return null for an unknown code, so a generic text stands in.
  return Fail(CodeFor(error), GifErrorString(error) ? GifErrorString(error) : "GIF error");
}

// Skips extensions up to the first image descriptor, picking up the transparent index of
// a graphic control extension on the way.
bool FindFirstImage(GifFileType* gif, int* transparent) {
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return FailWith(gif);
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return FailWith(gif);
      return true;
    }
    if (type == TERMINATE_RECORD_TYPE) return Fail(kErrCorrupt, "GIF file without an image");
    if (type != EXTENSION_RECORD_TYPE) return Fail(kErrCorrupt, "unexpected GIF record");
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return FailWith(gif);
    // block[0] is the sub-block's length, and a graphic control block needs 4 bytes. A later
    // control block overwrites an earlier transparent index.
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
      GraphicsControlBlock gcb;
      if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) *transparent = gcb.TransparentColor;
    }
    // The extension's remaining sub-blocks must be consumed so the next record type is read from
    // the right place; giflib sets block to null after the last one.
    while (block) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return FailWith(gif);
    }
  }
}

}  // namespace

bool GetGifDimensions(SourceHandle source, unsigned* width, unsigned* height) {
  ClearKitError();
  if (!source) return Fail(kErrBadArgument, "no source");
  std::unique_ptr<GifFileType, GifCloser> gif(Open(source));
  if (!gif) return false;
  if (width) *width = static_cast<unsigned>(gif->SWidth);
  if (height) *height = static_cast<unsigned>(gif->SHeight);
  return true;
}

std::uint8_t* ReadGif(SourceHandle source, unsigned* width, unsigned* height, int* transparentIndex,
                      PaletteEntry* palette) {
  ClearKitError();
  if (!source || !width || !height) {
    Fail(kErrBadArgument, "bad arguments");
    return nullptr;
  }
  std::unique_ptr<GifFileType, GifCloser> gif(Open(source));
  if (!gif) return nullptr;
  int transparent = -1;
  if (!FindFirstImage(gif.get(), &transparent)) return nullptr;

  const GifImageDesc& desc = gif->Image;
  // Negative offsets are rejected here because they are cast to unsigned below.
  if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0) {
    Fail(kErrCorrupt, "empty GIF image");
    return nullptr;
  }
  // The image's local colour map wins over the global one.
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || map->ColorCount <= 0) {
    Fail(kErrCorrupt, "GIF image without a colour map");
    return nullptr;
  }
  // The logical screen, grown to hold the image when the file understates it.
  const unsigned w = std::max<unsigned>(static_cast<unsigned>(std::max(gif->SWidth, 0)),
                                        static_cast<unsigned>(desc.Left) + static_cast<unsigned>(desc.Width));
  // Example: SWidth 100, Left 90 and Width 20 give w = max(100, 110) = 110.
  const unsigned h = std::max<unsigned>(static_cast<unsigned>(std::max(gif->SHeight, 0)),
                                        static_cast<unsigned>(desc.Top) + static_cast<unsigned>(desc.Height));
  std::size_t bytes = 0;
  if (!CheckedImageBytes(w, h, 8, &bytes)) return nullptr;
  std::uint8_t* out = KitAlloc(bytes);
  if (!out) return nullptr;
  const int fill = transparent >= 0 ? transparent : gif->SBackGroundColor;
  // memset stores only the low byte of fill.
  std::memset(out, fill & 0xFF, bytes);

  // Rows of an interlaced image arrive in four passes.
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  // Example for Height 10 when interlaced: pass 0 reads rows 0 and 8, pass 1 row 4, pass 2 rows 2
  // and 6, pass 3 rows 1, 3, 5, 7, 9.
  const int passes = desc.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = desc.Interlace ? kStart[pass] : 0;
    const int step = desc.Interlace ? kStep[pass] : 1;
    for (int y = start; y < desc.Height; y += step) {
      // The image is placed at (Left, Top) on the screen, with rows w bytes apart.
      std::uint8_t* row = out + (static_cast<std::size_t>(desc.Top) + static_cast<std::size_t>(y)) * w + desc.Left;
      if (DGifGetLine(gif.get(), row, desc.Width) == GIF_ERROR) {
        KitFree(out);
        FailWith(gif.get());
        return nullptr;
      }
    }
  }

  if (palette) {
    // All 256 entries are cleared first, so entries past the map's ColorCount stay zero.
    for (int i = 0; i < 256; ++i) palette[i] = PaletteEntry{};
    const int n = std::min(map->ColorCount, 256);
    for (int i = 0; i < n; ++i) {
      palette[i].red = map->Colors[i].Red;
      palette[i].green = map->Colors[i].Green;
      palette[i].blue = map->Colors[i].Blue;
    }
    // The transparent index keeps its pixels but shows as white.
    if (transparent >= 0 && transparent < 256)
      palette[transparent].red = palette[transparent].green = palette[transparent].blue = 255;
  }
  if (transparentIndex) *transparentIndex = transparent;
  *width = w;
  *height = h;
  ClearKitError();
  return out;
}

}  // namespace kit
