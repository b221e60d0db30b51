// Saving a pattern larger than the file-size limit (ulimit -f), in child processes that hold
// the limit: without start-up's preparation the signal ends the program in the middle of the
// write; with it the save says it failed, as on a full disk, and the old file stays. What a
// killed save left beside the pattern goes with the next save.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/StartUp.h"
#include "unit/document/doc_test_support.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files beside `file` whose names start with its own name and ".tmp-".
std::vector<std::string> Leftovers(const fs::path& file) {
  std::vector<std::string> names;
  const std::string prefix = file.filename().string() + ".tmp-";
  for (const auto& e : fs::directory_iterator(file.parent_path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0) names.push_back(e.path().filename().string());
  return names;
}

// A finished pattern: a box split in two, at the colouring step.
void MakeFinishedPattern(CKorvalisDoc& doc) {
  MakePicture(doc.m_work, 300, 200);
  PaintBlock(doc.m_work, 0, 0, 299, 1, 0);
  PaintBlock(doc.m_work, 0, 198, 299, 199, 0);
  PaintBlock(doc.m_work, 0, 0, 1, 199, 0);
  PaintBlock(doc.m_work, 149, 0, 150, 199, 0);
  PaintBlock(doc.m_work, 298, 0, 299, 199, 0);
  ASSERT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
  doc.BuildPieceMap();
  doc.m_step = kStepSizeColor;
  doc.m_width = 6.0f;
  doc.m_height = 4.0f;
}

// What the child's save ended in.
enum ChildResult { kRefusedAndSaidSo = 10, kSavedAnyway = 11, kRefusedSilently = 12 };

struct Ended {
  int code = -1;   // exit status, or -1
  int signal = 0;  // the signal that ended it, or 0
};

// Saves a changed pattern over `file` in a child process whose files may hold 64 bytes; the
// child runs start-up's preparation first when `prepared`.
Ended SaveInChildWithFileLimit(const fs::path& file, bool prepared) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_DUMPABLE, 0);  // a killed child writes no core file
    std::signal(SIGXFSZ, SIG_DFL);
    if (prepared) shell::IgnoreFileSizeLimitSignal();
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    DocEnv env;
    MakeFinishedPattern(env.doc);
    PaintBlock(env.doc.m_work, 50, 50, 60, 60, 0);
    const bool saved = env.doc.OnSaveDocument(file.string());
    const auto texts = env.notifier.Texts();
    const bool said = !texts.empty() && texts.back().rfind("I couldn't save your pattern as\n" + file.string(), 0) == 0;
    ::_exit(saved ? kSavedAnyway : said ? kRefusedAndSaidSo : kRefusedSilently);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  Ended e;
  if (WIFEXITED(status)) e.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
  return e;
}

class SaveUnderFileLimit : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv-fsize-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir = tmpl;
    file = dir / "rose.kvp";
    DocEnv env;
    MakeFinishedPattern(env.doc);
    ASSERT_TRUE(env.doc.OnSaveDocument(file.string()));
    old = ReadAll(file);
    ASSERT_GT(old.size(), 64u);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir, file;
  std::string old;
};

TEST_F(SaveUnderFileLimit, WithoutThePreparationTheSignalEndsTheProgramMidSave) {
  const Ended e = SaveInChildWithFileLimit(file, false);
  EXPECT_EQ(e.signal, SIGXFSZ);
  EXPECT_EQ(ReadAll(file), old);
  // The half-written file is left beside the pattern, under the saver's own name.
  const auto left = Leftovers(file);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].size(), std::string("rose.kvp.tmp-").size() + 16);
}

TEST_F(SaveUnderFileLimit, PreparedTheSaveFailsLikeOnAFullDiskAndLeavesNothing) {
  ASSERT_EQ(SaveInChildWithFileLimit(file, false).signal, SIGXFSZ);  // a killed save's leftover
  ASSERT_EQ(Leftovers(file).size(), 1u);
  const Ended e = SaveInChildWithFileLimit(file, true);
  EXPECT_EQ(e.signal, 0);
  EXPECT_EQ(e.code, kRefusedAndSaidSo);
  EXPECT_EQ(ReadAll(file), old);
  // Neither its own temporary file nor the killed save's is left.
  EXPECT_TRUE(Leftovers(file).empty());
}

TEST_F(SaveUnderFileLimit, TheNextSaveTakesAwayWhatAKilledSaveLeft) {
  // Each killed save takes away its predecessor's leftover when it starts, so one is left.
  ASSERT_EQ(SaveInChildWithFileLimit(file, false).signal, SIGXFSZ);
  ASSERT_EQ(SaveInChildWithFileLimit(file, false).signal, SIGXFSZ);
  ASSERT_EQ(Leftovers(file).size(), 1u);
  // A file of another pattern's name stays.
  std::ofstream(dir / "lily.kvp.tmp-0123456789abcdef") << "x";
  DocEnv env;
  MakeFinishedPattern(env.doc);
  PaintBlock(env.doc.m_work, 20, 20, 30, 30, 0);
  ASSERT_TRUE(env.doc.OnSaveDocument(file.string()));
  EXPECT_NE(ReadAll(file), old);
  EXPECT_TRUE(Leftovers(file).empty());
  EXPECT_TRUE(fs::exists(dir / "lily.kvp.tmp-0123456789abcdef"));
}

}  // namespace
