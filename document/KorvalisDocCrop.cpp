// The crop rectangle: found around the picture's content on entering the crop step, and kept
// to a minimum size inside the working image whenever it changes.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "document/KorvalisDoc.h"
#include "imaging/kit/kit_analysis.h"
#include "imaging/kit/kit_error.h"

namespace {

// Against white, a grey pixel counts as paper from level 128 up: 3 x 127^2 = 48387 is
// within this, 3 x 128^2 = 49152 is not.
constexpr int kPaperTolerance = 48768;
constexpr kit::ColorRef kPaperWhite = 0xFFFFFF;

}  // namespace

void CKorvalisDoc::AutoCrop() {
  platform::BusyCursor busy(Notifier());
  m_crop = kit::KitRect{0, 0, static_cast<int>(m_work.m_width), static_cast<int>(m_work.m_height)};
  // A failure leaves the whole picture as the rectangle; the code is read and let go.
  (void)kit::FindContentBounds(m_work.GetBits(), m_work.m_width, m_work.m_height, m_work.GetRowBytes(), m_work.m_bits,
                               nullptr, 0, kPaperTolerance, kPaperWhite, kit::kBoundsUseBackground, &m_crop);
  (void)kit::GetLastKitError();
  ConstrainCrop();
  Notices().UpdateAllViews();
}

void CKorvalisDoc::ConstrainCrop() {
  kit::KitRect& r = m_crop;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  if (!m_work.IsValid()) {
    r = kit::KitRect{};
    return;
  }
  const std::int64_t w = m_work.m_width;
  const std::int64_t h = m_work.m_height;
  // A tenth of the shorter side, taken in single precision and truncated.
  const auto m = static_cast<std::int64_t>(static_cast<float>(std::min(w, h)) * 0.1f);

  std::int64_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
  if (right - left < m) {
    const std::int64_t grow = m - (right - left);
    left -= grow;
    right += grow;
  }
  if (bottom - top < m) {
    const std::int64_t grow = m - (bottom - top);
    top -= grow;
    bottom += grow;
  }
  // Inside the picture with right and bottom inclusive, the convention Crop takes, so the
  // last column and row are the picture's own and never one past them.
  r.left = static_cast<int>(std::clamp<std::int64_t>(left, 0, w - 1));
  r.top = static_cast<int>(std::clamp<std::int64_t>(top, 0, h - 1));
  r.right = static_cast<int>(std::clamp<std::int64_t>(right, 0, w - 1));
  r.bottom = static_cast<int>(std::clamp<std::int64_t>(bottom, 0, h - 1));
}
