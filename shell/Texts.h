// The application's fixed texts: messages, the About box, the file dialogs' filters. Tests
// compare with these.
#pragma once

#include <string>

namespace shell::texts {

inline constexpr const char* kAppName = "Korvalis";
// kAboutText spells out the name and version itself, so changing kAppName or kVersion leaves it as
// it is.
inline constexpr const char* kVersion = "3.5";
inline constexpr const char* kAboutCaption = "About Korvalis";
inline constexpr const char* kAboutText =
    "Korvalis 3.5\n\nTurns a picture of a craft pattern into a clean, correctly sized, printable pattern.";

// Pairs of a description and its semicolon-separated patterns, split by '|', with the list closed
// by '||'.
inline constexpr const char* kOpenFilter =
    "Picture Files|*.KVP;*.BMP;*.JPG;*.JPEG;*.PNG;*.PCX;*.TIF;*.TIFF;*.WMF;*.EMF;*.TGA;*.GIF;*.PDF|All Files|*.*||";

inline constexpr const char* kCouldNotOpenFile = "I couldn't open this file.";
inline constexpr const char* kErrorImporting = "Error importing file.";
// A recent file that is gone, when its menu entry is chosen.
inline std::string RecentFileMissing(const std::string& path) {
  // The path goes in as given, between quotes, with nothing escaped.
  return "I couldn't find \"" + path + "\". It has been taken off the list of recent files.";
}
inline constexpr const char* kCouldNotCopyClipboard = "I couldn't copy the image from the clipboard.";
inline constexpr const char* kNothingOnClipboard =
    "There doesn't seem to be a pattern on the clipboard.\n\nYou can often easily get a pattern into the "
    "Korvalis from another program by right clicking on the pattern, choosing Copy, and then hitting the "
    "Paste button in the Korvalis.";
inline constexpr const char* kPdfInstructions =
    "I can't directly import PDF files yet, but to work around that:\n\n"
    "1. Click on the OK button below, but finish reading these instructions first.\n\n"
    "2. The PDF file should appear in its own window. Choose \"Copy File to Clipboard\" from its Edit menu "
    "and then close it.\n\n"
    "3. Choose Paste from the Korvalis's Edit menu.";
// A fragment: it ends in a space and the next text begins with '. ', so a file name goes between
// them and more text follows the second.
inline constexpr const char* kPdfCouldNotOpen = "Your computer couldn't open ";
inline constexpr const char* kPdfReaderHint = ". You might need the standard Adobe PDF Reader from ";
// Both end with a separator (': ' or a blank line) for the detail appended after them.
inline constexpr const char* kHelpCouldNotOpen = "I couldn't open the instructions: ";
inline constexpr const char* kCommandFailed = "Something went wrong, and the command was not finished:\n\n";
inline constexpr const char* kOutOfMemory =
    "There isn't enough memory to finish that. Your pattern is as it was before the command.";

}  // namespace shell::texts
