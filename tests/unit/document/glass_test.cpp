/*
 * Tests CGlass and the helpers beside it: the four-field text form through Format and Parse,
 * including malformed and oversized text; equality that depends on the glass type; Describe; the
 * type-to-folder table; bare file-name checks; tinting; and texture loading. MakeGlass and
 * ExpectFields build and check the four saved fields, and m_texture is left out of both.
 * GlassTextureTest points the global g_programFolder at a fresh temporary tree for each test and
 * restores it afterwards, so texture paths resolve inside that tree. The resources test instead
 * points it at the program's own resources folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/Glass.h"

namespace {

using kit::MakeColorRef;

// Sets the four fields that Format writes and leaves m_texture empty.
CGlass MakeGlass(int type, kit::ColorRef colour, kit::ColorRef streak, std::string file) {
  CGlass g;
  g.m_type = type;
  g.m_color = colour;
  g.m_streak = streak;
  g.m_file = std::move(file);
  return g;
}

// Checks only the four text-form fields; the texture is tested separately.
void ExpectFields(const CGlass& g, int type, kit::ColorRef colour, kit::ColorRef streak, const std::string& file) {
  EXPECT_EQ(g.m_type, type);
  EXPECT_EQ(g.m_color, colour);
  EXPECT_EQ(g.m_streak, streak);
  EXPECT_EQ(g.m_file, file);
}

TEST(GlassFormat, TextForms) {
  // Format writes the type in decimal, the colour and streak as six upper-case hex digits of the
  // ColorRef value, then the file name as is. MakeColorRef(255, 0, 0) becomes 0000FF because red
  // is the low byte.
  EXPECT_EQ(CGlass().Format(), "0,000000,FFFFFF,");
  EXPECT_EQ(MakeGlass(0, MakeColorRef(255, 0, 0), 0xFFFFFF, "").Format(), "0,0000FF,FFFFFF,");
  EXPECT_EQ(MakeGlass(1, 0xFFFFFF, 0xF39770, "").Format(), "1,FFFFFF,F39770,");
  EXPECT_EQ(MakeGlass(2, 0x8254A3, 0xFFFFFF, "Glue Chip.png").Format(), "2,8254A3,FFFFFF,Glue Chip.png");
  // Commas in the file name are written unescaped, and type 15 is the last one the folder table
  // covers.
  EXPECT_EQ(MakeGlass(15, 0x0A0B0C, 0x000001, "Red, White.png").Format(), "15,0A0B0C,000001,Red, White.png");
}

TEST(GlassFormat, RoundTripsThroughParse) {
  // Names with commas, padding blanks, or nothing but commas and letters: Parse must take
  // everything after the third comma as the name.
  const std::string files[] = {"", "Oak.jpg", "Red, White.png", " spaced name .png", "a,b,c"};
  int i = 0;
  for (int type = 0; type < kGlassTypeCount; ++type) {
    for (const std::string& file : files) {
      // A multiplier scaled by the case number and masked to 24 bits gives each case a different
      // colour that fits six hex digits; i = 1 gives 0x9E3779.
      const kit::ColorRef colour = (0x9E3779u * static_cast<unsigned>(++i)) & 0xFFFFFF;
      const kit::ColorRef streak = (0x7F4A7Cu * static_cast<unsigned>(i * 7 + 3)) & 0xFFFFFF;
      const CGlass original = MakeGlass(type, colour, streak, file);
      CGlass back;
      // back starts as a default glass, so each field that matches must have come from the text.
      back.Parse(original.Format());
      SCOPED_TRACE(original.Format());
      ExpectFields(back, type, colour, streak, file);
    }
  }
}

// One Parse row: the input text and the four fields expected afterwards.
struct ParseCase {
  const char* name;
  std::string text;
  int type;
  kit::ColorRef colour;
  kit::ColorRef streak;
  std::string file;
};

// Parsed into a default glass (type 0, black, white streak, no file).
TEST(GlassParse, CasesFromTheTextForm) {
  using namespace std::string_literals;
  // Reading the rows: the type is decimal and the colours are hex, each scanned only if every
  // field before it scanned. The name is the text after the third comma when all three scanned,
  // otherwise the whole text. A type that is negative, 16 or more, or too long for an int becomes
  // 0 while the rest still scans. The text ends at its first NUL.
  const ParseCase cases[] = {
      {"solid red", "0,0000FF,FFFFFF,", 0, 0x0000FF, 0xFFFFFF, ""},
      {"comma kept in the name", "3,00FF00,FFFFFF,Red, White.png", 3, 0x00FF00, 0xFFFFFF, "Red, White.png"},
      {"lower-case digits", "1,abcdef,0a0b0c,", 1, 0xABCDEF, 0x0A0B0C, ""},
      {"short colours", "2,F,1A,x.png", 2, 0xF, 0x1A, "x.png"},
      {"blanks before numbers", " 2, 0000ff,\tFFFFFF,f", 2, 0xFF, 0xFFFFFF, "f"},
      {"empty text", "", 0, 0, 0xFFFFFF, ""},
      {"no fields", "abc", 0, 0, 0xFFFFFF, "abc"},
      {"type only", "7", 7, 0, 0xFFFFFF, "7"},
      {"type and colour", "5,12", 5, 0x12, 0xFFFFFF, "5,12"},
      {"no third comma", "2,ABCDEF,123456", 2, 0xABCDEF, 0x123456, "2,ABCDEF,123456"},
      {"blank before a comma stops the scan", "2 ,ABCDEF,123456,x", 2, 0, 0xFFFFFF, "2 ,ABCDEF,123456,x"},
      {"seven hex digits", "1,1234567,FFFFFF,x", 1, 0x123456, 0xFFFFFF, "1,1234567,FFFFFF,x"},
      {"not hex", "1,G00000,FFFFFF,x", 1, 0, 0xFFFFFF, "1,G00000,FFFFFF,x"},
      {"negative colour refused", "1,-1,FFFFFF,x", 1, 0, 0xFFFFFF, "1,-1,FFFFFF,x"},
      {"type 16 is out of range", "16,000000,FFFFFF,x", 0, 0, 0xFFFFFF, "x"},
      {"negative type", "-1,0000FF,FFFFFF,x", 0, 0xFF, 0xFFFFFF, "x"},
      {"overlong type", "99999999999999999999999999,0000FF,00FF00,x", 0, 0xFF, 0xFF00, "x"},
      {"type past int", "4294967298,0000FF,00FF00,x", 0, 0xFF, 0xFF00, "x"},
      {"ends at NUL", "0,000001,FFFFFF,ab\0cd"s, 0, 1, 0xFFFFFF, "ab"},
      {"NUL inside a field", "0,00\0001,FFFFFF,ab"s, 0, 0, 0xFFFFFF, "0,00"},
      {"path-like name is kept as text", "2,000000,FFFFFF,../../etc/x.png", 2, 0, 0xFFFFFF, "../../etc/x.png"},
  };
  // Each case starts from a fresh default glass, so fields that do not scan show the defaults.
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGlass g;
    g.Parse(c.text);
    ExpectFields(g, c.type, c.colour, c.streak, c.file);
  }
}

TEST(GlassParse, FieldsThatDoNotScanKeepTheirValues) {
  CGlass g = MakeGlass(6, 0x123456, 0x654321, "old.png");
  // Type and colour scan but the streak does not, so the streak keeps 0x654321 and the name
  // becomes the whole text.
  g.Parse("9,ABCDEF");
  ExpectFields(g, 9, 0xABCDEF, 0x654321, "9,ABCDEF");
  // Empty text changes no number field, but the name is always replaced, here by "".
  g.Parse("");
  ExpectFields(g, 9, 0xABCDEF, 0x654321, "");
}

TEST(GlassParse, ATypeOutOfRangeNeverSurvives) {
  CGlass g;
  g.m_type = 42;  // set from code, then parsed with no type field
  g.Parse("abc");
  // An out-of-range type is put back to 0 even when the text holds no type at all.
  EXPECT_EQ(g.m_type, 0);
  g.m_type = -3;
  g.Parse("1,2,3,");
  // "1,2,3," sets type 1, colour 0x2, streak 0x3 and an empty name, replacing the -3.
  EXPECT_EQ(g.m_type, 1);
}

TEST(GlassParse, LongHostileTextIsReadToItsEndOnly) {
  // One hundred thousand nines overflow an int, so the type becomes 0, while the colours and name
  // after it still scan.
  std::string text(100000, '9');
  text += ",FFFFFF,FFFFFF,name";
  CGlass g;
  g.Parse(text);
  ExpectFields(g, 0, 0xFFFFFF, 0xFFFFFF, "name");
  const std::string commas(5000, ',');
  // No field scans from commas alone, so the whole 5000-comma text becomes the name.
  g.Parse(commas);
  EXPECT_EQ(g.m_file, commas);
}

TEST(GlassEquality, ByKind) {
  struct Case {
    const char* name;
    CGlass a, b;
    bool equal;
  };
  // Rows: the types must match. Type 0 compares the colour only, type 1 the colour and streak,
  // type 2 the colour and the name (case-sensitive), and type 7 the name only.
  const Case cases[] = {
      {"types differ", MakeGlass(0, 1, 2, ""), MakeGlass(4, 1, 2, ""), false},
      {"solid: colour decides", MakeGlass(0, 5, 1, "a"), MakeGlass(0, 5, 2, "b"), true},
      {"solid: colours differ", MakeGlass(0, 5, 1, ""), MakeGlass(0, 6, 1, ""), false},
      {"opal: same colours, other files", MakeGlass(1, 5, 7, "a.png"), MakeGlass(1, 5, 7, "b.png"), true},
      {"opal: streak differs", MakeGlass(1, 5, 7, ""), MakeGlass(1, 5, 8, ""), false},
      {"tinted: same colour and file", MakeGlass(2, 5, 1, "Ripple.png"), MakeGlass(2, 5, 9, "Ripple.png"), true},
      {"tinted: file case differs", MakeGlass(2, 5, 1, "Ripple.png"), MakeGlass(2, 5, 1, "ripple.png"), false},
      {"tinted: colour differs", MakeGlass(2, 5, 1, "R.png"), MakeGlass(2, 6, 1, "R.png"), false},
      {"plain: file decides", MakeGlass(7, 5, 1, "Oak.jpg"), MakeGlass(7, 6, 2, "Oak.jpg"), true},
      {"plain: files differ", MakeGlass(7, 5, 1, "Oak.jpg"), MakeGlass(7, 5, 1, "Ash.jpg"), false},
      {"tinted wood vs tinted glass", MakeGlass(6, 5, 1, "R.png"), MakeGlass(2, 5, 1, "R.png"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Checked in both orders, with != required to be the exact negation of ==.
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST(GlassDescribe, Examples) {
  struct Case {
    std::string text;
    std::string description;
  };
  // Describe gives the colour's name, adds the streak's name and " Opal" for type 1, and for named
  // textures gives the name without its extension, first letter capitalised; an empty stem gives
  // "".
  const Case cases[] = {
      {"0,0000FF,FFFFFF,", "Red"},
      {"1,FFFFFF,F39770,", "White - light blue Opal"},
      {"2,8254A3,FFFFFF,Glue Chip.png", "Pink Glue Chip"},
      {"7,000000,FFFFFF,Oak.jpg", "Oak"},
      // Only type 1 names its streak: an opal wood is its colour and " Opal".
      {"5,FFFFFF,F39770,", "White Opal"},
      {"0,008000,FFFFFF,", "Dark green"},
      {"3,000000,FFFFFF,rough.cut.png", "Rough.cut"},
      {"3,000000,FFFFFF,", ""},
      {"11,000000,FFFFFF,.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CGlass g;
    g.Parse(c.text);
    EXPECT_EQ(g.Describe(), c.description);
  }
}

TEST(GlassFolderName, Table) {
  // Types the table does not name a folder for map to Miscellaneous.
  const char* expected[kGlassTypeCount] = {"Miscellaneous", "Miscellaneous", "Tinted Glass",         "Other Glass",
                                           "Miscellaneous", "Miscellaneous", "Miscellaneous",        "Wood",
                                           "Miscellaneous", "Miscellaneous", "Tinted Fabric",        "Fabric",
                                           "Miscellaneous", "Miscellaneous", "Tinted Miscellaneous", "Miscellaneous"};
  for (int t = 0; t < kGlassTypeCount; ++t) {
    SCOPED_TRACE(t);
    EXPECT_STREQ(GlassFolderName(t), expected[t]);
  }
  // Out-of-range types also give Miscellaneous, without reading past the table.
  EXPECT_STREQ(GlassFolderName(-1), "Miscellaneous");
  EXPECT_STREQ(GlassFolderName(1000), "Miscellaneous");
}

// Only the part from the last dot is removed, so ".png" leaves "" and "trailing." leaves
// "trailing".
TEST(StripExtension, Cases) {
  EXPECT_EQ(StripExtension("Oak.jpg"), "Oak");
  EXPECT_EQ(StripExtension("rough.cut.png"), "rough.cut");
  EXPECT_EQ(StripExtension("noext"), "noext");
  EXPECT_EQ(StripExtension(".png"), "");
  EXPECT_EQ(StripExtension("trailing."), "trailing");
  EXPECT_EQ(StripExtension(""), "");
}

TEST(IsBareTextureFileName, Cases) {
  using namespace std::string_literals;
  // Bare means not empty, not starting with a dot, no "..", no slash or backslash, and no control
  // bytes such as tab, newline, NUL or DEL; UTF-8 bytes above 0x7F are allowed.
  const std::pair<std::string, bool> cases[] = {
      {"Glue Chip.png", true},
      {"Red, White.png", true},
      {"a", true},
      {"x..png", false},
      {"..", false},
      {"../Opal.png", false},
      {"/etc/passwd", false},
      {"sub/x.png", false},
      {"..\\x.png", false},
      {"x\\y.png", false},
      {".hidden.png", false},
      {".", false},
      {"", false},
      {"a\0b.png"s, false},
      {"tab\there.png", false},
      {"new\nline.png", false},
      {"del\x7F.png", false},
      {"caf\xC3\xA9.png", true},
  };
  for (const auto& [name, bare] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(IsBareTextureFileName(name), bare);
  }
}

// --- tinting ---

void OneRow(CRasterImage& img, std::initializer_list<kit::ColorRef> pixels) {
  // Create returns 0 on success; a 24-bit image one row high with one pixel per colour given.
  ASSERT_EQ(img.Create(static_cast<unsigned>(pixels.size()), 1, 24), 0);
  unsigned x = 0;
  for (kit::ColorRef c : pixels) img.SetPixel(c, x++, 0);
}

TEST(TintImage, HalfWhiteExamples) {
  CRasterImage img;
  OneRow(img, {0xFFFFFF, 0x000000, MakeColorRef(90, 100, 110)});
  TintImage(img, MakeColorRef(200, 0, 0), kTintHalfWhite);
  // White at grey 255: 200 + floor(255 * 55 / 512) = 227, and floor(255 * 255 / 512) = 127. Black
  // takes the tint colour itself.
  EXPECT_EQ(img.GetPixel24(0, 0), MakeColorRef(227, 127, 127));
  EXPECT_EQ(img.GetPixel24(1, 0), MakeColorRef(200, 0, 0));
  // grey 100: 200 + floor(100 * 55 / 512) = 210; floor(100 * 255 / 512) = 49.
  EXPECT_EQ(img.GetPixel24(2, 0), MakeColorRef(210, 49, 49));
}

TEST(TintImage, TwoColoursFloorTowardMinusInfinity) {
  // From (10, 200, 100) to (250, 0, 100), grey 255 and grey 1.
  CRasterImage img;
  OneRow(img, {0xFFFFFF, MakeColorRef(1, 1, 1), MakeColorRef(0, 0, 3)});
  TintImage(img, MakeColorRef(10, 200, 100), MakeColorRef(250, 0, 100));
  // 10 + floor(255 * 240 / 256) = 249; 200 + floor(255 * -200 / 256) = 200 - 200 = 0.
  EXPECT_EQ(img.GetPixel24(0, 0), MakeColorRef(249, 0, 100));
  // grey 1: 10 + 0 = 10; 200 + floor(-200 / 256) = 199 (not 200, as truncation would give).
  EXPECT_EQ(img.GetPixel24(1, 0), MakeColorRef(10, 199, 100));
  // (0, 0, 3) gives the same result as (1, 1, 1).
  EXPECT_EQ(img.GetPixel24(2, 0), MakeColorRef(10, 199, 100));
}

TEST(TintImage, LeavesOtherDepthsAlone) {
  CRasterImage img;
  ASSERT_EQ(img.Create(4, 2, 8), 0);
  std::fill(img.GetBits(), img.GetBits() + img.ImageBytes(), std::uint8_t{77});
  TintImage(img, 0x123456, 0x654321);
  // A tint on an 8-bit image leaves every byte as it was, and an empty image stays empty.
  for (std::size_t i = 0; i < img.ImageBytes(); ++i) EXPECT_EQ(img.GetBits()[i], 77);
  CRasterImage empty;
  TintImage(empty, 0, 0);
  EXPECT_FALSE(empty.IsValid());
}

// --- copies and textures ---

void ExpectSwatch(const CRasterImage& tex, kit::ColorRef colour) {
  ASSERT_TRUE(tex.IsValid());
  EXPECT_EQ(tex.m_bits, 24);
  EXPECT_EQ(tex.m_width, kGlassSwatchSide);
  EXPECT_EQ(tex.m_height, kGlassSwatchSide);
  for (unsigned y = 0; y < tex.m_height; ++y)
    for (unsigned x = 0; x < tex.m_width; ++x) ASSERT_EQ(tex.GetPixel24(x, y), colour);
}

class GlassTextureTest : public testing::Test {
protected:
  void SetUp() override {
    // g_programFolder is global, so it is saved here and restored in TearDown; mkdtemp replaces
    // the Xs in place to make a unique folder.
    m_saved = g_programFolder;
    char pattern[] = "/tmp/korvalis-glass-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    m_root = pattern;
    // The program folder sits one level down, so "../" names have something to reach.
    m_program = m_root / "program";
    // Only these two texture folders exist in the tree, and both start empty.
    std::filesystem::create_directories(m_program / "Tinted Glass");
    std::filesystem::create_directories(m_program / "Opal Glass");
    // The trailing slash matters because texture paths are built by appending strings, as in
    // g_programFolder + "Tinted Glass/R.png".
    g_programFolder = m_program.string() + "/";
  }
  void TearDown() override {
    g_programFolder = m_saved;
    // The error_code overload keeps TearDown from throwing if removal fails.
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }

  std::filesystem::path m_root;
  std::filesystem::path m_program;
  std::string m_saved;
};

TEST_F(GlassTextureTest, SolidGlassIsAnEightByEightSwatch) {
  CGlass g = MakeGlass(0, MakeColorRef(10, 20, 30), 0xFFFFFF, "ignored.png");
  EXPECT_TRUE(g.LoadTexture());  // the swatch is this glass's own texture
  ExpectSwatch(g.m_texture, MakeColorRef(10, 20, 30));
}

TEST_F(GlassTextureTest, MissingFilesFallBackToTheSwatch) {
  // Each listed type names a texture file; when the file is missing, LoadTexture returns false but
  // still leaves a swatch.
  for (int type : {1, 2, 3, 6, 7, 10, 11, 14, 15}) {
    SCOPED_TRACE(type);
    CGlass g = MakeGlass(type, MakeColorRef(1, 2, 3), 0x00FF00, "Nowhere.png");
    EXPECT_FALSE(g.LoadTexture());  // a stand-in for the file
    ExpectSwatch(g.m_texture, MakeColorRef(1, 2, 3));
  }
}

TEST_F(GlassTextureTest, UnreadableAndSpecialFilesFallBackToTheSwatch) {
  // Three things named like pictures that cannot be decoded: a text file, a FIFO and a folder.
  std::ofstream(m_program / "Tinted Glass" / "Garbage.png") << "not a picture at all";
  ASSERT_EQ(::mkfifo((m_program / "Tinted Glass" / "Pipe.png").c_str(), 0600), 0);
  std::filesystem::create_directories(m_program / "Tinted Glass" / "Folder.png");
  for (const char* name : {"Garbage.png", "Pipe.png", "Folder.png"}) {
    SCOPED_TRACE(name);
    CGlass g = MakeGlass(2, MakeColorRef(9, 8, 7), 0xFFFFFF, name);
    EXPECT_FALSE(g.LoadTexture());  // must not block on the FIFO
    ExpectSwatch(g.m_texture, MakeColorRef(9, 8, 7));
  }
}

TEST_F(GlassTextureTest, NamesReachingOutsideTheFolderAreNotUsedAsPaths) {
  // A picture file the names could reach if they were joined to the folder as they stand.
  const std::filesystem::path outside = m_root / "secret.png";
  std::ofstream(outside) << "x";
  // Parent steps, an absolute path, backslashes, a leading dot and a folder path all fail the
  // bare-name rule, so no path is formed and the file outside is never opened.
  const std::string names[] = {"../../secret.png",   "../secret.png", outside.string(),
                               "..\\..\\secret.png", ".secret.png",   "Tinted Glass/../../secret.png"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    CGlass g = MakeGlass(3, MakeColorRef(4, 5, 6), 0xFFFFFF, name);
    EXPECT_EQ(g.TexturePath(), "");
    EXPECT_TRUE(g.LoadTexture());  // no file to try again
    ExpectSwatch(g.m_texture, MakeColorRef(4, 5, 6));
  }
}

TEST_F(GlassTextureTest, TexturePathsFollowTheFolderTable) {
  // Type 6 uses the Miscellaneous folder; type 5 ignores its name and always uses Opal
  // Glass/Opal.png; type 4 has no texture path.
  EXPECT_EQ(MakeGlass(2, 0, 0, "R.png").TexturePath(), g_programFolder + "Tinted Glass/R.png");
  EXPECT_EQ(MakeGlass(6, 0, 0, "R.png").TexturePath(), g_programFolder + "Miscellaneous/R.png");
  EXPECT_EQ(MakeGlass(11, 0, 0, "W.png").TexturePath(), g_programFolder + "Fabric/W.png");
  EXPECT_EQ(MakeGlass(5, 0, 0, "ignored").TexturePath(), g_programFolder + "Opal Glass/Opal.png");
  EXPECT_EQ(MakeGlass(4, 0, 0, "R.png").TexturePath(), "");
}

TEST_F(GlassTextureTest, TypeSetOutOfRangeFromCodeStillGivesASwatch) {
  // A type set directly to -2 never passes through Parse, yet LoadTexture still makes a swatch.
  CGlass g = MakeGlass(-2, MakeColorRef(7, 7, 7), 0, "R.png");
  g.LoadTexture();
  ExpectSwatch(g.m_texture, MakeColorRef(7, 7, 7));
}

TEST_F(GlassTextureTest, CopiesNeverCarryTheTexture) {
  CGlass g = MakeGlass(0, 0x0000FF, 0xFFFFFF, "");
  g.LoadTexture();
  ASSERT_TRUE(g.m_texture.IsValid());

  // Copying takes the four fields but never m_texture, so copies compare and format equal while
  // having no texture.
  const CGlass copy(g);
  EXPECT_FALSE(copy.m_texture.IsValid());
  EXPECT_TRUE(copy == g);
  EXPECT_EQ(copy.Format(), g.Format());

  CGlass target = MakeGlass(0, 0x00FF00, 0xFFFFFF, "");
  target.LoadTexture();
  ASSERT_TRUE(target.m_texture.IsValid());
  target = g;  // the target's own texture is freed, the source's is not copied
  EXPECT_FALSE(target.m_texture.IsValid());
  EXPECT_EQ(target.m_color, 0x0000FFu);
  EXPECT_TRUE(g.m_texture.IsValid());

  target.LoadTexture();
  // Self-assignment keeps the description (through a reference, as real self-assignment
  // comes about, and so that compilers do not flag the line itself).
  const CGlass& same = target;
  target = same;
  // Self-assignment leaves the fields as they were.
  EXPECT_EQ(target.m_color, 0x0000FFu);
}

// The textures that come with the program: every folder the table names holds at least one
// picture, and each loads as a tiled texture larger than the swatch.
TEST(GlassResources, ShippedTexturesLoad) {
  const std::string saved = g_programFolder;
  // Points the program folder at the resources directory in the source tree, named by
  // KORVALIS_SOURCE_DIR.
  g_programFolder = std::string(KORVALIS_SOURCE_DIR) + "/resources/";
  int loaded = 0;
  for (int type : {2, 3, 7, 10, 11, 14, 15}) {
    const std::filesystem::path dir = g_programFolder + GlassFolderName(type);
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int inFolder = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      SCOPED_TRACE(entry.path().string());
      CGlass g = MakeGlass(type, MakeColorRef(30, 60, 200), 0xFFFFFF, entry.path().filename().string());
      EXPECT_TRUE(g.LoadTexture());
      ASSERT_TRUE(g.m_texture.IsValid());
      EXPECT_EQ(g.m_texture.m_bits, 24);
      // Shipped textures are tiles larger than the swatch and at most 256 pixels on each side.
      EXPECT_GT(g.m_texture.m_width, kGlassSwatchSide);
      EXPECT_LE(g.m_texture.m_width, 256u);
      EXPECT_LE(g.m_texture.m_height, 256u);
      ++inFolder;
    }
    EXPECT_GT(inFolder, 0) << dir;
    loaded += inFolder;
  }
  // The opal texture takes both colours: its darkest pixels are near the first colour, its
  // lightest near the second.
  CGlass opal = MakeGlass(1, MakeColorRef(255, 0, 0), MakeColorRef(0, 0, 255), "");
  EXPECT_TRUE(opal.LoadTexture());
  ASSERT_TRUE(opal.m_texture.IsValid());
  EXPECT_GT(opal.m_texture.m_width, kGlassSwatchSide);
  int reddish = 0, bluish = 0;
  for (unsigned y = 0; y < opal.m_texture.m_height; ++y) {
    for (unsigned x = 0; x < opal.m_texture.m_width; ++x) {
      const kit::ColorRef c = opal.m_texture.GetPixel24(x, y);
      EXPECT_EQ(kit::GreenOf(c), 0);
      // Green stays 0, and red plus blue stays at 254 or 255, so every pixel is a blend of the two
      // colours.
      EXPECT_EQ(kit::RedOf(c) + kit::BlueOf(c) >= 254 && kit::RedOf(c) + kit::BlueOf(c) <= 255, true);
      if (kit::RedOf(c) > 160) ++reddish;
      if (kit::BlueOf(c) > 160) ++bluish;
    }
  }
  EXPECT_GT(reddish, 0);
  EXPECT_GT(bluish, 0);
  g_programFolder = saved;
  // Each of the seven folders must hold at least one picture.
  EXPECT_GE(loaded, 7);
}

}  // namespace
