// Pictures of the pattern saved through a file dialog (Export, Use as Palette Texture) and
// the palette filled with the glasses the pattern uses most.
#include <algorithm>
#include <map>
#include <vector>

#include "document/DisplayImage.h"
#include "document/ExportFiles.h"
#include "document/GlassKey.h"
#include "document/KorvalisDoc.h"
#include "platform/AppFolders.h"

namespace {

constexpr const char* kPictureNotSaved = "Error saving exported image.";
// Palette entries Fill Palette from Pattern may set.
constexpr std::size_t kPaletteEntries = 10;

// Pieces using one glass; the glass is that of the group's first piece (lowest id).
struct GlassCount {
  unsigned int count = 0;
  const CGlass* glass = nullptr;
};

// Asks for a picture file name in `request` and writes the shown image there. The dialog
// has asked before an existing file is replaced, and the old file is replaced only once the
// new one is complete.
void SavePictureAs(CKorvalisDoc& doc, const platform::FileDialogRequest& request, int type) {
  platform::IFileDialogs* dialogs = doc.FileDialogs();
  if (dialogs == nullptr) return;
  const std::optional<std::string> chosen = dialogs->Run(request);
  if (!chosen || chosen->empty()) return;
  platform::BusyCursor busy(doc.Notifier());
  if (doc.ShownImage().SaveFile(*chosen, type) != kStatusOk) doc.Notifier().Message(kPictureNotSaved);
}

}  // namespace

CRasterImage& CKorvalisDoc::ShownImage() {
  const CRasterImage& shown = SelectDisplayImage(m_colored, m_work, Notices().GetShowColors());
  return &shown == &m_colored ? m_colored : m_work;
}

void CKorvalisDoc::OnFileExport() {
  platform::FileDialogRequest request;
  request.open = false;
  request.title = "Export Picture";
  request.defaultExtension = ".jpg";
  // On the desktop when there is one; otherwise the bare name, in the dialog's own folder.
  request.fileName = ExistingDesktopFolder() + ExportFileStem(GetTitle()) + ".jpg";
  request.filter = "JPG Picture Files|*.JPG||";
  request.overwritePrompt = true;
  SavePictureAs(*this, request, kFileTypeJpeg);
}

void CKorvalisDoc::OnUseAsPaletteTexture() {
  platform::FileDialogRequest request;
  request.open = false;
  request.title = "Add to Palette Library";
  request.defaultExtension = ".png";
  const std::string patterns = Folders() != nullptr ? Folders()->PatternsFolder() : std::string();
  request.fileName = patterns + ExportFileStem(GetTitle()) + ".png";
  request.filter = "PNG Picture Files|*.PNG||";
  request.overwritePrompt = true;
  SavePictureAs(*this, request, kFileTypePng);
}

void CKorvalisDoc::OnFillPaletteFromPattern() {
  // One pass over the records by key: a pattern may have 65 535 pieces, too many to compare
  // pair by pair. The entries come out in the order of their first piece id.
  std::vector<GlassCount> counts;
  std::map<GlassKey, std::size_t> index;
  for (const auto& [id, record] : m_pieces) {
    const auto [it, added] = index.try_emplace(KeyOf(record.glass), counts.size());
    if (added) counts.push_back({0, &record.glass});
    ++counts[it->second].count;
  }
  // Most used first; equal counts keep the order of their first piece.
  std::stable_sort(counts.begin(), counts.end(),
                   [](const GlassCount& a, const GlassCount& b) { return a.count > b.count; });
  const std::size_t n = std::min(kPaletteEntries, counts.size());
  for (std::size_t i = 0; i < n; ++i) Notices().SetPaletteEntry(static_cast<int>(i), *counts[i].glass);
}
