// The recent-file list: the four patterns opened or saved last, newest first, kept in the
// profile section "Recent File List" as "File1".."File4" and shown in the File menu where
// the "Recent File" placeholder stands.
#pragma once

#include <string>
#include <vector>

namespace platform {
class IProfile;
}

namespace shell {

inline constexpr const char* kRecentFileSection = "Recent File List";

class RecentFiles {
public:
  RecentFiles(platform::IProfile& profile, int size);

  // Puts the path first (moving it up when it is already listed, compared exactly) and
  // writes the list.
  void Add(const std::string& path);
  // Takes an entry out (it could not be opened) and writes the list.
  void Remove(int index);
  const std::vector<std::string>& Entries() const { return m_entries; }
  bool Empty() const { return m_entries.empty(); }
  // Changes with every change of the list, so a menu knows when to rebuild its items.
  unsigned Version() const { return m_version; }

  // The menu text of entry `index`: "&1 name", with the folder left out when it is the
  // current one and long paths shortened in the middle; "&" doubled.
  std::string MenuText(int index, const std::string& currentFolder) const;

private:
  void Write();

  platform::IProfile& m_profile;
  int m_size;
  std::vector<std::string> m_entries;
  unsigned m_version = 0;
};

}  // namespace shell
