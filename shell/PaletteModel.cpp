/*
 * Holds the palette's entries as glasses. Each entry is parsed from its profile value or a
 * default, given a texture, and written back to the profile on every change, while three indices
 * track the current, last selected and pushed entry. Load fills the entries before the rest is
 * used, SetEntry replaces one entry, and Click moves the selection. Free functions give the
 * entries' profile names and texts, size the swatch column and draw a swatch.
 */
#include "shell/PaletteModel.h"

#include <algorithm>

#include "imaging/raster_image.h"
#include "platform/Notifier.h"
#include "platform/Profile.h"
#include "shell/PaletteTextures.h"

namespace shell {

const std::array<const char*, kPaletteEntryCount> g_defaultPaletteTexts = {
    "0,808080,FFFFFF,",
    "0,C00000,FFFFFF,",
    "0,80FF80,FFFFFF,",
    "0,5C5FD4,FFFFFF,",
    "0,FFC0FF,FFFFFF,",
    "1,FFFFFF,F39770,",
    "2,8254A3,FFFFFF,Glue Chip.png",
    "2,97C15E,4A9958,Krinkle (Spectrum).png",
    "2,4DBEEA,FFFFFF,Artique (Spectrum).png",
    "2,F9CBB7,FFFFFF,Wispy (Spectrum).png",
};

// Profile values count from 1: index 0 is "1", index 9 is "10".
std::string PaletteValueName(int index) { return std::to_string(index + 1); }

std::string PaletteEntryText(const platform::IProfile& profile, int index) {
  std::string text = profile.GetString(kPaletteSection, PaletteValueName(index), "");
  // index must lie in 0..9, since the default table is indexed here without a check.
  if (text.empty() || text.size() > kMaxPaletteTextLength) text = g_defaultPaletteTexts[index];
  return text;
}

int VisibleSwatchCount(int screenHeight) {
  return screenHeight < kFullPaletteScreenHeight ? kPaletteEntryCount - 2 : kPaletteEntryCount;
}

int ShownSwatchCount(int screenHeight, int paletteHeight) {
  // Counts the whole swatches that fit: a 200-pixel palette gives (200 - 68 - 60) / 64 + 1 = 2,
  // and any height under 128 gives 0.
  const int whole = paletteHeight < kFirstSwatchTop + kSwatchSide
                        ? 0
                        : (paletteHeight - kFirstSwatchTop - kSwatchSide) / kSwatchPitch + 1;
  return std::min(VisibleSwatchCount(screenHeight), whole);
}

int MakeSwatchImage(const CGlass& glass, int width, int height, bool grey, CRasterImage& out) {
  if (!glass.m_texture.IsValid() || width <= 0 || height <= 0) return kStatusNoPixels;
  CRasterImage swatch;
  // The resample goes into a local image and out is replaced only by the TakeOver at the end, so a
  // failed resize or grey step returns its status with out untouched.
  int rc = swatch.ResizeFrom(glass.m_texture, static_cast<unsigned>(width), static_cast<unsigned>(height), kResizeFast);
  if (rc == 0 && grey) rc = swatch.MakeGray();
  if (rc != 0) return rc;
  return out.TakeOver(swatch);
}

PaletteModel::PaletteModel(platform::IProfile* profile, platform::INotifier* notifier)
    : m_profile(profile), m_notifier(notifier) {}

void PaletteModel::Load(PaletteTextures* early) {
  for (int k = 0; k < kPaletteEntryCount; ++k) {
    CGlass& entry = m_entries[k];
    // Reset first so nothing of a previous Load, such as an old texture, carries over into the
    // parsed entry.
    entry = CGlass();
    entry.Parse(m_profile ? PaletteEntryText(*m_profile, k) : g_defaultPaletteTexts[k]);
    if (!early || !early->TakeTexture(k, entry)) entry.LoadTexture();
  }
}

bool PaletteModel::SetEntry(int index, const CGlass& glass) {
  if (index < 0 || index >= kPaletteEntryCount) return false;
  CGlass& entry = m_entries[index];
  // An entry given back to itself (the caller passed GetEntry) keeps its texture.
  if (&glass != &entry) {
    entry = glass;  // the description; assignment drops the old texture
    // A failed pixel copy frees the texture, so the block below builds it from the description
    // instead.
    if (glass.m_texture.IsValid() && entry.m_texture.CopyFrom(glass.m_texture) != 0) entry.m_texture.Free();
  }
  if (!entry.m_texture.IsValid()) {
    if (m_notifier) {
      platform::BusyCursor busy(*m_notifier);
      entry.LoadTexture();
    } else {
      entry.LoadTexture();
    }
  }
  if (!m_profile) return true;
  return m_profile->WriteString(kPaletteSection, PaletteValueName(index), entry.Format());
}

void PaletteModel::Click(int index) {
  if (index < 0 || index >= kPaletteEntryCount) return;
  m_current = index;
  m_lastSelected = index;
  m_pushed = index;
}

}  // namespace shell
