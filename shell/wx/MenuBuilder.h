// Builds the main window's menu bar, accelerator table and toolbar from the menu tables.
// Every id is the program's command id moved into wx numbering.
#pragma once

#include <string>

class wxAcceleratorTable;
class wxMenuBar;
class wxToolBar;

namespace shell {

wxMenuBar* BuildMenuBar();
wxAcceleratorTable BuildAccelerators();
// Adds the tools to an empty toolbar; pictures come from <folder>toolbar/<name>.png (a
// missing picture leaves a blank button rather than none).
void BuildToolBar(wxToolBar& toolbar, const std::string& programFolder);

// The toolbar's button size.
inline constexpr int kToolWidth = 17;
inline constexpr int kToolHeight = 16;

}  // namespace shell
