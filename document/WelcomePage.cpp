#include "document/WelcomePage.h"

#include <cstring>
#include <new>
#include <string>

#include "document/SeedFill.h"
#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_text.h"

namespace {

// Drawn from the top left.
constexpr unsigned kWelcomeSide = 1000;
constexpr kit::KitRect kWelcomeTextRect{20, 20, 980, 980};
constexpr int kWelcomeFontHeight = 48;

std::string WelcomeText() {
  return std::string("Hello ") + "\n\nTo resize a pattern or image, follow the instructions on the left." +
         "\n\nFor more help, click on the Help menu above." + "\n\nIf you need a pattern, try the Patterns menu." +
         "\n\nExplore the menus above for other features." + "\n\n\nVersion " + "3.5";
}

}  // namespace

std::unique_ptr<WelcomePage> DrawWelcomePage() {
  std::unique_ptr<WelcomePage> made(new (std::nothrow) WelcomePage);
  if (!made) return made;
  WelcomePage& page = *made;
  CRasterImage& colored = page.colored;
  if (colored.Create(kWelcomeSide, kWelcomeSide, 24) == kStatusOk) {
    std::memset(colored.GetBits(), 0xFF, colored.ImageBytes());
    kit::KitTextStyle style;
    style.font.face = "Times New Roman";
    style.font.height = kWelcomeFontHeight;
    style.font.weight = 400;
    style.color = 0x000000;
    style.opaque = true;
    kit::KitRect rect = kWelcomeTextRect;
    // A page without its text is still a usable welcome page: the error is not reported.
    (void)kit::DrawTextIntoImage(colored.GetBits(), colored.m_width, colored.m_height, colored.GetRowBytes(),
                                 WelcomeText(), rect, style, kit::kDtWordBreak);
    (void)kit::GetLastKitError();
  }
  if (!colored.IsValid() || page.work.CopyFrom(colored) != kStatusOk) {
    colored.Free();
    page.work.Free();
    return made;
  }
  if (page.pieceMap.Create(colored.m_width, colored.m_height, 24) == kStatusOk)
    BuildMapRows(colored.GetBits(), colored.GetRowBytes(), page.pieceMap.GetBits(), page.pieceMap.GetRowBytes(),
                 static_cast<int>(colored.m_width), static_cast<int>(colored.m_height));
  return made;
}

std::future<std::unique_ptr<WelcomePage>> DrawWelcomePageAside() {
  // No thread to be had (std::system_error) or no memory for its start (std::bad_alloc): the
  // page is drawn in place when the first new pattern begins, as it would be without us.
  try {
    return std::async(std::launch::async, DrawWelcomePage);
  } catch (...) {
    return {};
  }
}
