// The Color Chooser's colour dialog: the toolkit's colour dialog, opened full, with the
// program's 16 custom colours. It belongs to the window whose button asked for it (the
// Color Chooser), else to the main window.
#pragma once

#include "shell/ColorChooserModel.h"

namespace shell {

class WxColorPicker final : public IColorPicker {
public:
  std::optional<kit::ColorRef> PickColor(kit::ColorRef initial, CustomColors& custom) override;
};

}  // namespace shell
