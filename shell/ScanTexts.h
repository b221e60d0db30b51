// The messages of the scanning commands. Tests compare with these.
#pragma once

#include <string>

namespace shell::texts {

// The fix text ends three of the messages, so it is defined first (inline variables of one
// header are initialised in the order they are defined).
inline const std::string kScanFix =
    "\n\nTo fix scanning problems, close this message and click on the File menu:\n"
    "   1. Try changing the Scan Method.\n"
    "   2. If using the TWAIN method, choose Select Scanner from the File menu. Ensure the correct device is "
    "chosen. Optionally try toggling Scan Automatically.\n"
    "   3. Choose Scan to try again.\n"
    "Also ensure that your scanner is on. Turning it off and on may help.";
inline const std::string kScanSourceProblem =
    "There was a problem changing your TWAIN scanning source.\n\nIn the File menu, try changing your Scanning "
    "Method to WIA.";
inline const std::string kScanInstructions =
    "1. Place the page in your scanner.\n\n2. Ensure that it's straight and your scanner is closed.\n\n"
    "3. Click on the OK button.\n" +
    kScanFix;
inline const std::string kScanNotStarted = "I couldn't start the scan." + kScanFix;
inline const std::string kScanProblem = "There was a problem using the scanner." + kScanFix;

// "Error loading scanned file: %d" with the reader's code.
inline std::string ScanLoadError(int code) { return "Error loading scanned file: " + std::to_string(code); }
// The helper's progress box.
inline constexpr const char* kScanning = "Scanning...";

}  // namespace shell::texts
