#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AppFolders.h"

namespace {

namespace fs = std::filesystem;

struct TempTree {
  fs::path root = fs::temp_directory_path() / ("korvalis-folders-" + std::to_string(::getpid()));
  TempTree() { fs::create_directories(root); }
  ~TempTree() { fs::remove_all(root); }
  fs::path Make(const std::string& rel) {
    fs::create_directories(root / rel);
    return root / rel;
  }
};

TEST(ParseUserDir, ReadsHomeRelativeAndAbsoluteEntriesOnly) {
  const std::string text =
      "# written by xdg-user-dirs-update\n"
      "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_DOCUMENTS_DIR=\"/data/docs\"\n"
      "XDG_MUSIC_DIR=\"Music\"\n"
      "XDG_VIDEOS_DIR=$HOME/Videos\n"
      "XDG_PICTURES_DIR=\"$HOMEPictures\"\n"
      "XDG_TEMPLATES_DIR=\"$HOME/With\\\"Quote\"\n"
      "  XDG_PUBLICSHARE_DIR = \"$HOME\"  \r\n";
  EXPECT_EQ(platform::ParseUserDir(text, "XDG_DESKTOP_DIR", "/home/ann"), "/home/ann/Desktop");
  EXPECT_EQ(platform::ParseUserDir(text, "XDG_DOCUMENTS_DIR", "/home/ann"), "/data/docs");
  EXPECT_EQ(platform::ParseUserDir(text, "XDG_PUBLICSHARE_DIR", "/home/ann"), "/home/ann");
  for (const char* bad : {"XDG_MUSIC_DIR", "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR", "XDG_TEMPLATES_DIR", "XDG_NONE"}) {
    EXPECT_FALSE(platform::ParseUserDir(text, bad, "/home/ann").has_value()) << bad;
  }
  EXPECT_FALSE(platform::ParseUserDir("XDG_DESKTOP_DIR=\"$HOME/Desktop\"", "XDG_DESKTOP_DIR", "").has_value());
  EXPECT_FALSE(platform::ParseUserDir("XDG_DESKTOP_DIR=\"", "XDG_DESKTOP_DIR", "/h").has_value());
}

TEST(AppFolders, UserFoldersComeFromUserDirsWhenTheyExistElseHome) {
  TempTree t;
  const fs::path home = t.Make("home");
  t.Make("home/Dokumente");
  platform::FolderEnvironment env;
  env.home = home.string();
  env.userDirsText = "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
  platform::AppFolders f(env);
  EXPECT_EQ(f.DocumentsFolder(), (home / "Dokumente").string() + "/");
  EXPECT_EQ(f.PatternsFolder(), (home / "Dokumente" / "Patterns").string() + "/");
  // The desktop entry names a folder that does not exist: ~/Desktop stands in, never the
  // home folder itself.
  EXPECT_EQ(f.DesktopFolder(), home.string() + "/Desktop/");
  EXPECT_EQ(f.ConfigFolder(), home.string() + "/.config/");

  env.xdgConfigHome = (home / "cfg").string();
  env.userDirsText.clear();
  platform::AppFolders g(env);
  // No user-dirs file: documents in the home folder, the desktop ~/Desktop (as GLib and
  // xdg-user-dir give them), whether or not it has been made.
  EXPECT_EQ(g.DocumentsFolder(), home.string() + "/");
  EXPECT_EQ(g.DesktopFolder(), home.string() + "/Desktop/");
  t.Make("home/Desktop");
  EXPECT_EQ(platform::AppFolders(env).DesktopFolder(), home.string() + "/Desktop/");
  EXPECT_EQ(g.ConfigFolder(), (home / "cfg").string() + "/");
}

TEST(AppFolders, ProgramFolderRule) {
  TempTree t;
  const fs::path bin = t.Make("prefix/bin");
  platform::FolderEnvironment env;
  env.home = t.root.string();
  env.executablePath = (bin / "korvalis").string();
  // Nothing beside the program and no installed data: the program's own folder.
  EXPECT_EQ(platform::AppFolders(env).ProgramFolder(), bin.string() + "/");
  // An installed program finds its data in share/korvalis.
  const fs::path share = t.Make("prefix/share/korvalis");
  EXPECT_EQ(platform::AppFolders(env).ProgramFolder(), share.string() + "/");
  // A build tree has its data copied beside the program, which then wins...
  std::ofstream(bin / "tips.txt") << "tip\n";
  EXPECT_EQ(platform::AppFolders(env).ProgramFolder(), bin.string() + "/");
  // ...and an explicit folder wins over both. A folder named Release is not special.
  env.programOverride = (t.root / "Release Tools").string();
  EXPECT_EQ(platform::AppFolders(env).ProgramFolder(), (t.root / "Release Tools").string() + "/");
}

TEST(AppFolders, PrivateTempFolderIsOnlyTheUsersAndGoesAwayAfterwards) {
  TempTree t;
  platform::FolderEnvironment env;
  env.home = t.root.string();
  env.tempDir = t.Make("tmp").string();
  std::string made;
  {
    platform::AppFolders f(env);
    made = f.PrivateTempFolder();
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made.rfind(env.tempDir, 0), 0u);
    EXPECT_EQ(made.back(), '/');
    EXPECT_EQ(f.PrivateTempFolder(), made);  // one per run
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    std::ofstream(made + "scan.png") << "x";
  }
  EXPECT_FALSE(fs::exists(made));
}

TEST(AppFolders, PrivateTempFolderPrefersTheRuntimeFolder) {
  TempTree t;
  platform::FolderEnvironment env;
  env.xdgRuntimeDir = t.Make("run").string();
  env.tempDir = t.Make("tmp").string();
  platform::AppFolders f(env);
  EXPECT_EQ(f.PrivateTempFolder().rfind(env.xdgRuntimeDir, 0), 0u);
}

}  // namespace
