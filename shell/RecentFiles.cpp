/*
 * Keeps the recent paths in memory, newest first. It reads them once from the profile and rewrites
 * every slot after each Add or Remove, bumping a version counter each time. MenuText builds one
 * entry's menu label from its stored path.
 */
#include "shell/RecentFiles.h"

#include <algorithm>
#include <filesystem>

#include "platform/Profile.h"

namespace shell {
namespace {

// Slot names count from 1: index 0 is "File1".
std::string Key(int index) { return "File" + std::to_string(index + 1); }

std::string DoubleAmpersands(const std::string& text) {
  std::string out;
  for (char c : text) {
    out += c;
    // Each "&" becomes "&&" so an ampersand in a path is shown rather than taken as a menu
    // mnemonic.
    if (c == '&') out += '&';
  }
  return out;
}

}  // namespace

RecentFiles::RecentFiles(platform::IProfile& profile, int size) : m_profile(profile), m_size(size) {
  for (int i = 0; i < m_size; ++i) {
    std::string path = m_profile.GetString(kRecentFileSection, Key(i), "");
    // Garbage from a hand-edited settings file is dropped rather than offered.
    if (path.empty() || path.find('\n') != std::string::npos || path.size() > 4096) continue;
    // Of duplicate values, only the first and newer slot is kept.
    if (std::find(m_entries.begin(), m_entries.end(), path) == m_entries.end()) m_entries.push_back(std::move(path));
  }
}

void RecentFiles::Add(const std::string& path) {
  if (path.empty()) return;
  m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), path), m_entries.end());
  m_entries.insert(m_entries.begin(), path);
  // Trimming after the insert drops the oldest entry when the list was already full.
  if (static_cast<int>(m_entries.size()) > m_size) m_entries.resize(static_cast<std::size_t>(m_size));
  Write();
}

void RecentFiles::Remove(int index) {
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
  m_entries.erase(m_entries.begin() + index);
  Write();
}

void RecentFiles::Write() {
  ++m_version;
  for (int i = 0; i < m_size; ++i) {
    // All size slots are written, unused ones as empty strings, so a removed entry is not read
    // back on the next start.
    const std::string value = i < static_cast<int>(m_entries.size()) ? m_entries[static_cast<std::size_t>(i)] : "";
    m_profile.WriteString(kRecentFileSection, Key(i), value);
  }
}

std::string RecentFiles::MenuText(int index, const std::string& currentFolder) const {
  namespace fs = std::filesystem;
  const std::string& path = m_entries.at(static_cast<std::size_t>(index));
  const fs::path p(path);
  std::string shown = path;
  std::string folder = currentFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!folder.empty() && fs::path(folder).lexically_normal() == p.parent_path().lexically_normal())
    shown = p.filename().string();
  constexpr std::size_t kLongest = 60;
  if (shown.size() > kLongest) {
    // Keep the file name whole and as much of the folder's start as fits.
    const std::string name = p.filename().string();
    // A 20-byte name keeps 60 - 20 - 4 = 36 bytes of the path, then ".../" and the name, 60 bytes
    // in all; a name of 56 bytes or more keeps none of the folder.
    std::size_t keep = name.size() + 4 < kLongest ? kLongest - name.size() - 4 : 0;
    while (keep > 0 && (static_cast<unsigned char>(shown[keep]) & 0xC0) == 0x80) --keep;  // whole UTF-8 letters
    shown.resize(keep);
    shown.append(".../").append(name);
  }
  std::string text = "&";
  text.append(std::to_string(index + 1)).append(" ").append(DoubleAmpersands(shown));
  return text;
}

}  // namespace shell
