// The fixed texts of Tip of the Day. Tests compare with these.
#pragma once

namespace shell::texts {

inline constexpr const char* kTipCaption = "Tip of the Day";
inline constexpr const char* kDidYouKnow = "Did you know...";
inline constexpr const char* kTipsFileMissing = "Tips file does not exist in the prescribed directory";
inline constexpr const char* kTipsTrouble = "Trouble reading the tips file";
inline constexpr const char* kShowAtStartup = "&Show Tips on StartUp";
inline constexpr const char* kNextTip = "&Next Tip";
inline constexpr const char* kCloseButton = "&Close";

}  // namespace shell::texts
