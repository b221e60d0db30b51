// CGlass: one material a pattern piece can be coloured with (a glass, a wood, a fabric or
// something else), shown as a solid colour, an opal glass (the opal texture recoloured with
// two colours), a tinted texture (a texture file recoloured with one colour) or a plain
// texture file. Plus the colour helpers that serve it.
//
// The one-line text form "%d,%06X,%06X,%s" (type, colour, streak, file) is stored in the
// profile's palette and in pattern files, so Parse reads outside bytes: it never fails,
// never reads past the text, and keeps the type in 0..15. The file name is used for a path
// only when it is a bare name inside its texture folder.
#pragma once

#include <string>

#include "document/ColorNames.h"
#include "imaging/kit/kit_types.h"
#include "imaging/raster_image.h"

// The folder that holds the texture folders (and help, tips, helpers). Set once at start-up;
// when not empty it ends in "/". Empty means the current folder.
extern std::string g_programFolder;
// Set while no Open or Save As dialog of this run has been confirmed: until then those
// dialogs start in the Patterns folder.
extern bool g_firstSave;
// The folder (ending in "/") of the file last chosen in a confirmed Open or Save As dialog:
// once g_firstSave is off, those dialogs start there, as a desktop's file dialogs go back to
// the folder last used. Empty until then.
extern std::string g_fileDialogFolder;

// m_type / 4
enum GlassCategory : int {
  kGlassCategoryGlass = 0,
  kGlassCategoryWood = 1,
  kGlassCategoryFabric = 2,
  kGlassCategoryMiscellaneous = 3,
};

// m_type % 4
enum GlassKind : int {
  kGlassKindSolid = 0,
  kGlassKindOpal = 1,
  kGlassKindTinted = 2,
  kGlassKindPlain = 3,
};

constexpr int kGlassTypeCount = 16;
// Side of the solid swatch a texture falls back to.
constexpr unsigned kGlassSwatchSide = 8;
// The second colour TintImage reads as "white at half strength".
constexpr kit::ColorRef kTintHalfWhite = 0xFFFFFFFFu;
// The opal texture, under the program folder, shared by every category.
inline constexpr const char* kOpalTexturePath = "Opal Glass/Opal.png";

// Kind of a type; a type outside 0..15 counts as a solid colour.
constexpr int GlassKindOf(int type) { return (type >= 0 && type < kGlassTypeCount) ? type % 4 : kGlassKindSolid; }

class CGlass {
public:
  CGlass() = default;
  // Copies describe the glass only: the copy's texture is empty and is built again by
  // LoadTexture when needed. Assignment frees the texture the target had.
  CGlass(const CGlass& other);
  CGlass& operator=(const CGlass& other);
  ~CGlass() = default;

  // "type,COLOUR,STREAK,file": decimal type, six upper-case hex digits per colour (so the
  // digits run blue, green, red), then the file name as it stands (possibly empty).
  std::string Format() const;

  // Reads the text form back. Fields that do not scan keep their values; when the scan stops
  // before the third comma the whole text becomes the file name. A type outside 0..15 (or
  // too long to be a number) becomes 0. The texture is not touched. The text ends at its
  // first NUL, as a C string would.
  void Parse(const std::string& text);

  // Builds m_texture from the four description members. Afterwards the texture is always a
  // 24-bit image with pixels, unless even the 8 x 8 swatch could not be allocated. A missing,
  // unreadable or unsafe texture file is not reported: the glass shows as its solid colour.
  // Returns whether the texture is the glass's own (its file's picture, or the swatch of a
  // glass without a file) rather than that stand-in, which a caller building ahead of need
  // may leave for a later try.
  bool LoadTexture();

  // Same glass: equal types and, by kind, solid: colours; opal: colours and streaks;
  // tinted: colours and file names; plain: file names (exact, case included).
  bool operator==(const CGlass& other) const;
  bool operator!=(const CGlass& other) const { return !(*this == other); }

  // English description for Pattern Details, such as "White - light blue Opal".
  std::string Describe() const;

  // The full path of this glass's texture file, or empty when it has none or when the file
  // name is not a bare name (see IsBareTextureFileName).
  std::string TexturePath() const;

  int m_type = 0;
  kit::ColorRef m_color = 0x000000;
  kit::ColorRef m_streak = 0xFFFFFF;
  std::string m_file;
  CRasterImage m_texture;
};

// Texture folder (under the program folder, no trailing separator) of a type.
const char* GlassFolderName(int type);

// True when a texture file name read from outside may be joined to its folder: not empty,
// no "/" or "\\", no "..", no control character (NUL included), and no leading ".".
bool IsBareTextureFileName(const std::string& name);

// Recolours a 24-bit image in place: with g the grey of a pixel, each channel becomes
// a + floor(g * (b - a) / 256); a second colour of kTintHalfWhite means b = 255 in every
// channel with the divisor 512. Images of another depth or without pixels are left alone.
void TintImage(CRasterImage& image, kit::ColorRef first, kit::ColorRef second);

// The name up to its last "."; the whole name when it holds none.
std::string StripExtension(const std::string& name);
