// File names and writes for the pictures taken out of a pattern (exported, mailed, sent to
// the print shop, saved as palette textures).
#pragma once

#include <string>

class CRasterImage;

// Longest stem, in bytes, a picture's file name gets: room is left for " (999)" and the
// extension within the file system's 255-byte limit on one name.
constexpr std::size_t kMaxExportStemBytes = 200;

// The picture's name stem for a document title: TitleStem of the title, with "/" and
// control characters made "_", cut to kMaxExportStemBytes without splitting a UTF-8
// character, and "Untitled" when nothing is left (a title such as ".kvp").
std::string ExportFileStem(const std::string& title);

// A title as one file name: the same cleaning as ExportFileStem, but the title's dots and
// extensions kept ("Rose.v2.kvp"); "Untitled" when nothing is left.
std::string ExportFileName(const std::string& title);

// Writes the image to folder + stem + extension, or, when that name is taken, to the first
// free name of "stem (2)", "stem (3)"... up to "stem (999)". Each name is claimed by
// exclusive creation, so no existing file (or link) is ever written over, even one that
// appears while we look. A failed write removes the file it claimed. On success `written`
// holds the path. `type` is an ImageFileType the image can write (JPEG or PNG).
bool WritePictureAsNewFile(CRasterImage& image, const std::string& folder, const std::string& stem,
                           const std::string& extension, int type, std::string& written);
