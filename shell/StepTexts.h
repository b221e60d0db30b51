// The fixed texts the step panels show in message boxes.
#pragma once

namespace shell::texts {

inline constexpr const char* kNewProjectQuestion = "You haven't saved this.\n\nAre you sure you want to close it?";
inline constexpr const char* kNewProjectCaption = "New Project";

// A turn that could not get the memory it needs; the picture stays as it was.
inline constexpr const char* kTurnFailed = "There isn't enough memory to turn this picture.";

// A printed size outside what a pattern can hold, typed, scaled or measured.
inline constexpr const char* kPrintedSizeRange = "Please enter a printed size from 0 to 10000 inches (25400 cm).";

// The Repetitions dialog's checks, one per field as each is read.
inline constexpr const char* kEnterInteger = "Please enter an integer.";
inline constexpr const char* kEnterNumber = "Please enter a number.";
inline constexpr const char* kCopiesRange = "Please enter an integer between 1 and 10000.";
inline constexpr const char* kSpacingRange = "Please enter a number between 0 and 10000.";

}  // namespace shell::texts
