// IClipboard on the system clipboard through wx: pictures travel as PNG (image/png), file
// lists as text/uri-list or the GNOME file manager's x-special/gnome-copied-files. A picture
// from another program is held to the kit's size limits by its PNG header before anything
// decodes it.
#pragma once

#include <chrono>
#include <functional>

#include "platform/Clipboard.h"
#include "platform/ClipboardFiles.h"

namespace platform {

class WxClipboard final : public IClipboard {
public:
  using Clock = CachedAnswer::Clock;
  // How long CanPaste keeps its answer: the Paste state is asked on every idle update and
  // each real answer is a round trip to the clipboard's owner.
  static constexpr std::chrono::milliseconds kCanPasteLifetime{500};

  explicit WxClipboard(std::function<Clock::time_point()> now = Clock::now);

  bool CanPaste() override;
  ClipboardPaste Take(CRasterImage& picture) override;
  bool PutPicture(const CRasterImage& picture) override;

private:
  std::function<Clock::time_point()> m_now;
  CachedAnswer m_canPaste{kCanPasteLifetime};
};

}  // namespace platform
