/*
 * Tests WxProfile, a settings store over a user file plus a separate machine file that user writes
 * leave untouched. Each write is flushed to the user file at once. Values that are missing or
 * malformed return the caller's default. Machine values come only from the machine file, and the
 * default paths come from AppFolders. ProfileFiles provides a per-process temporary folder and
 * removes it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/AppFolders.h"
#include "platform/wx/WxProfile.h"

namespace {

namespace fs = std::filesystem;

struct ProfileFiles {
  // The process id keeps test runs that happen at the same time out of each other's folders.
  fs::path dir = fs::temp_directory_path() / ("korvalis-profile-" + std::to_string(::getpid()));
  // Nothing creates this file's folder here, so the first successful write shows that WxProfile
  // creates it.
  fs::path user = dir / "config" / "Tandrel Software" / "Korvalis.conf";
  fs::path machine = dir / "etc" / "Korvalis.conf";
  ProfileFiles() { fs::create_directories(dir); }
  ~ProfileFiles() { fs::remove_all(dir); }
  std::string UserText() const {
    std::ifstream in(user);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST(WxProfile, EveryWriteReachesTheFileAtOnce) {
  ProfileFiles f;
  platform::WxProfile p(f.user.string(), f.machine.string());
  EXPECT_EQ(p.GetInt("", "unit", 1), 1);
  // Reading a missing value does not create the user file.
  EXPECT_FALSE(fs::exists(f.user));
  ASSERT_TRUE(p.WriteInt("", "unit", 2));
  // Flushed: the file holds the value while the profile is still open.
  ASSERT_TRUE(fs::exists(f.user));
  EXPECT_NE(f.UserText().find("unit=2"), std::string::npos) << f.UserText();
  ASSERT_TRUE(p.WriteString("Palette", "1", "2,8254A3,FFFFFF,Glue Chip.png"));
  ASSERT_TRUE(p.WriteInt("", "show page numbers", 1));
  EXPECT_NE(f.UserText().find("[Palette]"), std::string::npos);

  // A second reader (the next run) sees every value, keys with spaces included.
  platform::WxProfile again(f.user.string(), f.machine.string());
  EXPECT_EQ(again.GetInt("", "unit", 1), 2);
  EXPECT_EQ(again.GetInt("", "show page numbers", 0), 1);
  EXPECT_EQ(again.GetString("Palette", "1", ""), "2,8254A3,FFFFFF,Glue Chip.png");
  EXPECT_EQ(again.GetString("Palette", "2", "none"), "none");
  // The same key in another group is a separate value, so the default comes back.
  EXPECT_EQ(again.GetInt("Palette", "unit", 7), 7);
}

TEST(WxProfile, HandEditedValuesReadSafely) {
  ProfileFiles f;
  fs::create_directories(f.user.parent_path());
  std::ofstream(f.user) << "unit=centimetres\nwidth= 16 \nthreshold=99999999999\npath=$HOME/x\n";
  platform::WxProfile p(f.user.string(), f.machine.string());
  // A word yields the default. Spaces around a number are accepted, giving 16. A number beyond int
  // range yields the default.
  EXPECT_EQ(p.GetInt("", "unit", 1), 1);
  EXPECT_EQ(p.GetInt("", "width", -1), 16);
  EXPECT_EQ(p.GetInt("", "threshold", 128), 128);
  // Values are taken as they stand, without expanding variables.
  EXPECT_EQ(p.GetString("", "path", ""), "$HOME/x");
}

TEST(WxProfile, MachineValueIsReadFromTheSystemFileOnly) {
  ProfileFiles f;
  platform::WxProfile none(f.user.string(), f.machine.string());
  // A missing machine file gives an empty string.
  EXPECT_EQ(none.GetMachineString("InstallerPath"), "");

  fs::create_directories(f.machine.parent_path());
  std::ofstream(f.machine) << "InstallerPath=/opt/korvalis/GlassSetup.exe\n";
  platform::WxProfile p(f.user.string(), f.machine.string());
  EXPECT_EQ(p.GetMachineString("InstallerPath"), "/opt/korvalis/GlassSetup.exe");
  // The user's values do not see it, and writing the user's file never touches it.
  EXPECT_EQ(p.GetString("", "InstallerPath", ""), "");
  ASSERT_TRUE(p.WriteString("", "InstallerPath", "/tmp/other"));
  platform::WxProfile again(f.user.string(), f.machine.string());
  EXPECT_EQ(again.GetMachineString("InstallerPath"), "/opt/korvalis/GlassSetup.exe");
}

TEST(WxProfile, DefaultFilesAreInTheXdgFolders) {
  platform::FolderEnvironment env;
  env.home = "/home/ann";
  env.xdgConfigHome = "/home/ann/.config";
  platform::AppFolders folders(env);
  // The user file lives under xdgConfigHome. The machine path is only checked by its last two
  // components, since its prefix depends on the system.
  EXPECT_EQ(platform::WxProfile::DefaultUserFile(folders), "/home/ann/.config/Tandrel Software/Korvalis.conf");
  const std::string machine = platform::WxProfile::DefaultMachineFile();
  EXPECT_EQ(machine.substr(machine.size() - std::string("/Tandrel Software/Korvalis.conf").size()),
            "/Tandrel Software/Korvalis.conf");
}

}  // namespace
