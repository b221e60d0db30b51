#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/kit/kit_error.h"
#include "imaging/kit/kit_stream.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const fs::path& p, const Bytes& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
std::size_t Entries(const fs::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

class StreamTest : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kit-stream-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    fs::create_directory(dir / "sub");
  }
  void TearDown() override { fs::remove_all(dir); }

  // An atomic save of `bytes` at `path`; true when it completed.
  static bool Save(const fs::path& path, const Bytes& bytes) {
    kit::DestinationHandle d = kit::OpenFileDestination(path.string(), kit::kDestAtomicReplace);
    if (!d) return false;
    if (!kit::WriteDestination(d, bytes.data(), bytes.size())) {
      kit::AbortDestination(d);
      return false;
    }
    return kit::CloseDestination(d);
  }

  fs::path dir;
};

// Saving to a path that is a symbolic link replaces the file the link names, in that file's
// own folder, and keeps the link and the file's permissions.
TEST_F(StreamTest, AtomicSaveGoesThroughSymbolicLinks) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link (in dir) -> target text
    std::string file;                                        // where the bytes must land, from dir
    bool exists;
  };
  const std::string abs = (dir / "sub" / "abs.png").string();
  const Case cases[] = {
      {"same folder", {{"a.png", "a-target.png"}}, "a-target.png", true},
      {"other folder", {{"b.png", "sub/b-target.png"}}, "sub/b-target.png", true},
      {"absolute", {{"c.png", abs}}, "sub/abs.png", true},
      {"chain", {{"d.png", "d2.png"}, {"d2.png", "sub/d-target.png"}}, "sub/d-target.png", true},
      {"link to a file not made yet", {{"e.png", "sub/e-new.png"}}, "sub/e-new.png", false},
  };
  const Bytes old = {1, 2, 3, 4, 5, 6, 7, 8}, fresh = {9, 9, 9};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.file;
    if (c.exists) {
      WriteAll(file, old);
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    for (const auto& [link, target] : c.links) fs::create_symlink(target, dir / link);
    const std::size_t topBefore = Entries(dir), subBefore = Entries(dir / "sub");
    const fs::path saveAt = dir / c.links.front().first;

    ASSERT_TRUE(Save(saveAt, fresh));
    EXPECT_EQ(ReadAll(file), fresh);
    for (const auto& [link, target] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir / link));
      EXPECT_EQ(fs::read_symlink(dir / link).string(), target);
    }
    if (c.exists) {
      EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    }
    // No temporary file is left in either folder; a new file is the only new entry.
    EXPECT_EQ(Entries(dir), topBefore);
    EXPECT_EQ(Entries(dir / "sub"), subBefore + (c.exists ? 0 : 1));
  }
}

// A save through a link that fails part way leaves the file it names as it was; a loop of
// links is refused before anything is created.
TEST_F(StreamTest, FailedSaveThroughALinkAndLinkLoopsLeaveEverythingAsItWas) {
  const Bytes old = {1, 2, 3};
  WriteAll(dir / "sub" / "t.png", old);
  fs::create_symlink("sub/t.png", dir / "l.png");
  kit::DestinationHandle d = kit::OpenFileDestination((dir / "l.png").string(), kit::kDestAtomicReplace);
  ASSERT_NE(d, nullptr);
  const Bytes part = {7, 7};
  ASSERT_TRUE(kit::WriteDestination(d, part.data(), part.size()));
  kit::AbortDestination(d);
  EXPECT_EQ(ReadAll(dir / "sub" / "t.png"), old);
  EXPECT_EQ(Entries(dir / "sub"), 1u);
  EXPECT_TRUE(fs::is_symlink(dir / "l.png"));

  fs::create_symlink("loop2.png", dir / "loop1.png");
  fs::create_symlink("loop1.png", dir / "loop2.png");
  const std::size_t before = Entries(dir);
  EXPECT_EQ(kit::OpenFileDestination((dir / "loop1.png").string(), kit::kDestAtomicReplace), nullptr);
  EXPECT_EQ(kit::GetLastKitError(), kit::kErrCannotOpen);
  EXPECT_EQ(Entries(dir), before);
}

// What a save killed before its rename left beside the file goes with the next save of that
// file; names this code does not make, other files' leftovers, a save still writing, and
// anything that is no plain file stay.
TEST_F(StreamTest, AtomicSaveTakesAwayStaleTemporaryFilesOfItsPathOnly) {
  const fs::path rose = dir / "rose.kvp";
  WriteAll(rose, {1});
  const std::vector<std::string> stale = {"rose.kvp.tmp-0123456789abcdef", "rose.kvp.tmp-ffffffffffffffff"};
  const std::vector<std::string> kept = {
      "rose.kvp.tmp-0123456789ABCDEF",   // capitals: not made here
      "rose.kvp.tmp-0123456789abcde",    // fifteen digits
      "rose.kvp.tmp-0123456789abcdef0",  // seventeen
      "rose.kvp.tmp-0123456789abcdeg",   // not hexadecimal
      "rose.kvp.tmp-0123456789abcdef.bak",
      "rose.kvp.tmp0123456789abcdef",
      "rose.kvp.TMP-0123456789abcdef",
      "old rose.kvp.tmp-0123456789abcdef",  // another file's
      "rose.kvp.tmp-",
      "rose.kvp",
  };
  for (const std::string& name : stale) WriteAll(dir / name, {7, 7});
  for (const std::string& name : kept)
    if (name != "rose.kvp") WriteAll(dir / name, {8});
  fs::create_directory(dir / "rose.kvp.tmp-1111111111111111");              // a folder
  fs::create_symlink("sub/target", dir / "rose.kvp.tmp-2222222222222222");  // a link
  WriteAll(dir / "sub" / "target", {9});

  // A save of the same file in progress (another copy of the program) holds its file.
  kit::DestinationHandle busy = kit::OpenFileDestination(rose.string(), kit::kDestAtomicReplace);
  ASSERT_NE(busy, nullptr);
  const Bytes first = {5, 5, 5};
  ASSERT_TRUE(kit::WriteDestination(busy, first.data(), first.size()));

  ASSERT_TRUE(Save(rose, {4, 4}));
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(fs::symlink_status(dir / name))) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
  EXPECT_TRUE(fs::is_directory(dir / "rose.kvp.tmp-1111111111111111"));
  EXPECT_TRUE(fs::is_symlink(dir / "rose.kvp.tmp-2222222222222222"));
  EXPECT_EQ(ReadAll(dir / "sub" / "target"), Bytes{9});
  EXPECT_EQ(ReadAll(rose), (Bytes{4, 4}));
  // The save that was still writing completes.
  EXPECT_TRUE(kit::CloseDestination(busy));
  EXPECT_EQ(ReadAll(rose), first);
  EXPECT_EQ(Entries(dir), kept.size() + 3);  // the kept names, sub, the folder and the link
}

}  // namespace
