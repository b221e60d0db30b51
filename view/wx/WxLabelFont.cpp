// Piece-number text through wx's graphics context.
#include "view/wx/WxLabelFont.h"

#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <memory>

namespace view {

namespace {

// The height is given in pixels through wxSize with width 0, so wx picks the width from the face.
wxFont LabelFont() {
  return wxFont(wxFontInfo(wxSize(0, WxLabelFont::kPixelHeight)).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());
}

}  // namespace

// Each text is rendered once and kept in m_cache; the returned reference stays valid because
// std::map does not move its entries when others are added.
const TextMask& WxLabelFont::Render(const std::string& text) {
  auto found = m_cache.find(text);
  if (found != m_cache.end()) return found->second;

  TextMask mask;
  const wxString label = wxString::FromUTF8(text);
  const wxFont font = LabelFont();
  double w = 0, h = 0;
  {
    // A 1x1 image gives a context only for measuring, so no window or display is needed.
    wxImage probe(1, 1);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(probe));
    if (gc) {
      gc->SetFont(font, *wxBLACK);
      gc->GetTextExtent(label, &w, &h);
    }
  }
  // Extents are rounded up, so 7.2 becomes 8; if no context was made, the mask stays 0x0 with no
  // coverage, and that empty mask is cached too.
  mask.width = std::max(0, static_cast<int>(w + 0.999));
  mask.height = std::max(0, static_cast<int>(h + 0.999));
  if (mask.width > 0 && mask.height > 0) {
    wxImage image(mask.width, mask.height);
    // The white background makes untouched pixels read as zero coverage.
    image.SetRGB(wxRect(0, 0, mask.width, mask.height), 255, 255, 255);
    {
      std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
      if (gc) {
        gc->SetFont(font, *wxBLACK);
        gc->DrawText(label, 0, 0);
      }
    }  // the context writes its pixels back into the image when it goes
    mask.coverage.resize(static_cast<std::size_t>(mask.width) * static_cast<std::size_t>(mask.height));
    const unsigned char* rgb = image.GetData();
    for (std::size_t i = 0; i < mask.coverage.size(); ++i) {
      // Inverting the averaged grey turns black ink (0) into full coverage (255).
      const int grey = (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3;
      mask.coverage[i] = static_cast<std::uint8_t>(255 - grey);
    }
  }
  return m_cache.emplace(text, std::move(mask)).first->second;
}

}  // namespace view
