// The fixed texts of the web links and of Open from Web. Tests compare with these.
#pragma once

#include "shell/Texts.h"  // kCouldNotOpenFile, shown here too

namespace shell::texts {

// A link the desktop could not open: this, then the address.
inline constexpr const char* kUnableToOpen = "I was unable to automatically open ";
// The same for the design site's home page.
inline constexpr const char* kUnableToConnectTo = "Your computer was unable to connect automatically to ";
inline constexpr const char* kCloseBeforeInstalling =
    "If you end up trying to install a new version, make sure to close the Korvalis first.";

// Open from Web: its prompt and the dialog's caption end with the pattern site's host.
inline constexpr const char* kOpenFromWebPrompt = "Easily open a pattern from ";
inline constexpr const char* kOpenWebCaption = "Open from ";
inline constexpr const char* kPatternIdLabel = "&Pattern ID:";
inline constexpr const char* kOpenButton = "&Open";
inline constexpr const char* kCancelButton = "Cancel";
inline constexpr const char* kWaitNote = "It may take a moment to retrieve the pattern.";
// The progress box while the picture comes in.
inline constexpr const char* kRetrieving = "Retrieving the pattern...";

inline constexpr const char* kNoInternet = "I couldn't connect to the Internet.";
inline constexpr const char* kNoSite = "I couldn't connect to the site!";
inline constexpr const char* kNoSuchPattern = "That pattern doesn't exist. Make sure you have the correct number.";
inline constexpr const char* kUnknownError = "Unknown error while retrieving pattern!";
inline constexpr const char* kNoTemporaryFile = "I couldn't create the temporary file!";
inline constexpr const char* kErrorUsingImage = "Error using the image.";

}  // namespace shell::texts
