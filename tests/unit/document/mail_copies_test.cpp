// The folders the mail program's attachments are kept in.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "document/MailCopies.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh folder from mkdtemp; root names a mail folder inside it, with a trailing
// slash, which the fixture does not create.
class MailCopiesTest : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv-mailcopies-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    root = (dir / "cache" / "korvalis" / "mail").string() + "/";
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir, ec);
  }
  // Sets a folder's last change to `age` ago.
  static void Age(const fs::path& p, std::chrono::seconds age) {
    const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - age);
    struct timeval times[2] = {{t, 0}, {t, 0}};
    // lutimes sets the access and modification times of a symlink itself rather than its target,
    // so the link below is aged without touching the folder it points to.
    ASSERT_EQ(::lutimes(p.c_str(), times), 0);
  }
  fs::path dir;
  std::string root;
};

}  // namespace

TEST(MailCopiesFolder, FromTheCacheFolderOrHome) {
  // A trailing slash on the cache folder is not doubled, and an empty cache folder falls back to
  // .cache under home.
  EXPECT_EQ(MailCopiesFolderFor("/c", "/h"), "/c/korvalis/mail/");
  EXPECT_EQ(MailCopiesFolderFor("/c/", "/h"), "/c/korvalis/mail/");
  EXPECT_EQ(MailCopiesFolderFor("", "/h"), "/h/.cache/korvalis/mail/");
  // A relative cache folder is ignored, as the base-directory rules ask.
  EXPECT_EQ(MailCopiesFolderFor("relative", "/h/"), "/h/.cache/korvalis/mail/");
  // With neither folder usable, the result is an empty string.
  EXPECT_EQ(MailCopiesFolderFor("", ""), "");
  EXPECT_EQ(MailCopiesFolderFor("", "not/absolute"), "");
}

TEST_F(MailCopiesTest, EachMessageGetsANewPrivateFolder) {
  std::string error;
  // Two calls on the same root must yield distinct folders; the root itself is created on demand.
  const std::string a = MakeMailCopyFolder(root, error);
  const std::string b = MakeMailCopyFolder(root, error);
  ASSERT_FALSE(a.empty()) << error;
  ASSERT_FALSE(b.empty()) << error;
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(0, root.size()), root);
  EXPECT_EQ(a.back(), '/');
  for (const std::string& p : {a, b, root}) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Only the owner may read, write or enter: the root and each message folder have mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
  std::ofstream(a + "Rose.jpg") << "x";
  // The folder is removed with a file still inside it, and its sibling stays.
  RemoveMailCopyFolder(a);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
}

TEST_F(MailCopiesTest, ARootThatIsALinkOrAFileIsRefused) {
  fs::create_directories(dir / "cache" / "korvalis");
  fs::create_directories(dir / "elsewhere");
  // The root is a symlink to another folder; the call must fail without creating anything in the
  // target.
  fs::create_directory_symlink(dir / "elsewhere", dir / "cache" / "korvalis" / "mail");
  std::string error;
  EXPECT_EQ(MakeMailCopyFolder(root, error), "");
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

  fs::remove(dir / "cache" / "korvalis" / "mail");
  // A regular file at the root path is refused, and so is an empty root.
  std::ofstream(dir / "cache" / "korvalis" / "mail") << "x";
  EXPECT_EQ(MakeMailCopyFolder(root, error), "");
  EXPECT_EQ(MakeMailCopyFolder("", error), "");
  EXPECT_FALSE(error.empty());
}

TEST_F(MailCopiesTest, PruningTakesOnlyOldMessageFolders) {
  std::string error;
  // The made folder path ends in a slash, so parent_path drops only the empty last element and
  // gives the message folder itself.
  const fs::path oldMessage = fs::path(MakeMailCopyFolder(root, error)).parent_path();
  const fs::path youngMessage = fs::path(MakeMailCopyFolder(root, error)).parent_path();
  std::ofstream(oldMessage / "Rose.jpg") << "x";
  const fs::path stranger = fs::path(root) / "notes";
  fs::create_directory(stranger);
  const fs::path target = dir / "target";
  fs::create_directory(target);
  std::ofstream(target / "keep") << "x";
  const fs::path link = fs::path(root) / "msg-linked";
  fs::create_directory_symlink(target, link);
  // Eight days back for the old message, the unrelated folder and the link; six days for the young
  // message.
  for (const fs::path& p : {oldMessage, stranger, link}) Age(p, std::chrono::hours(24 * 8));
  Age(youngMessage, std::chrono::hours(24 * 6));

  // Only oldMessage is removed and counted: the folder not made by MakeMailCopyFolder and the
  // symlink stay, and the link's target keeps its file.
  EXPECT_EQ(PruneMailCopies(root, std::chrono::system_clock::now()), 1);
  EXPECT_FALSE(fs::exists(oldMessage));
  EXPECT_TRUE(fs::exists(youngMessage));
  EXPECT_TRUE(fs::exists(stranger));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(target / "keep"));

  // A root that does not exist prunes nothing and returns 0.
  EXPECT_EQ(PruneMailCopies((dir / "missing").string(), std::chrono::system_clock::now()), 0);
}
