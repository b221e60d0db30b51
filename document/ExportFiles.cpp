// Picture file names and exclusive writes.
#include "document/ExportFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "document/KorvalisDoc.h"
#include "imaging/kit/kit_stream.h"
#include "imaging/raster_image.h"

namespace {

constexpr const char* kFallbackName = "Untitled";
constexpr int kMaxNameTries = 999;

std::string CleanName(const std::string& text) {
  std::string name;
  name.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    name += (c == '/' || u < 0x20 || u == 0x7F) ? '_' : c;
  }
  if (name.size() > kMaxExportStemBytes) {
    std::size_t cut = kMaxExportStemBytes;
    // Back off over continuation bytes so the cut falls before a whole character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

// The process's file-creation mask, read without changing it (umask() would, for a moment,
// for every thread); the common 022 when the kernel does not say.
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
  }
  return 022;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string ExportFileStem(const std::string& title) {
  std::string stem = CleanName(TitleStem(title));
  return stem.empty() ? std::string(kFallbackName) : stem;
}

std::string ExportFileName(const std::string& title) {
  std::string name = CleanName(title);
  return (name.empty() || name == "." || name == "..") ? std::string(kFallbackName) : name;
}

bool WritePictureAsNewFile(CRasterImage& image, const std::string& folder, const std::string& stem,
                           const std::string& extension, int type, std::string& written) {
  written.clear();
  // Checked before any name is claimed, so a picture without pixels leaves nothing behind.
  if (!image.IsValid()) return false;
  for (int n = 1; n <= kMaxNameTries; ++n) {
    const std::string path = folder + stem + (n == 1 ? std::string() : " (" + std::to_string(n) + ")") + extension;
    if (Exists(path)) continue;
    kit::DestinationHandle dest = kit::OpenFileDestination(path, kit::kDestExclusive);
    if (dest == nullptr) {
      if (Exists(path)) continue;  // taken between the look and the claim
      return false;                // the folder cannot be written
    }
    bool ok = image.WriteByType(dest, type) == kStatusOk;
    if (ok) {
      ok = kit::CloseDestination(dest);
    } else {
      kit::AbortDestination(dest);
    }
    if (!ok) {
      // The claimed file is ours (exclusive creation made it): a half-written picture goes.
      ::unlink(path.c_str());
      return false;
    }
    // Exclusive creation makes the file private; a picture for the desktop gets the modes
    // any new file of the user gets.
    ::chmod(path.c_str(), 0666 & ~CurrentUmask());
    written = path;
    return true;
  }
  return false;
}
