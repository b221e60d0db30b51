// The Color Chooser's colour dialog: the toolkit's colour dialog, opened full, with the
// program's 16 custom colours.
#pragma once

#include "shell/ColorChooserModel.h"

class wxWindow;

namespace shell {

class WxColorPicker final : public IColorPicker {
public:
  explicit WxColorPicker(wxWindow* owner) : m_owner(owner) {}
  std::optional<kit::ColorRef> PickColor(kit::ColorRef initial, CustomColors& custom) override;

private:
  wxWindow* m_owner;
};

}  // namespace shell
