// Send through the real desktop services with a stand-in xdg-email on PATH that records its
// arguments and reads the attachment a moment after it was started, as a mail program does.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/LinuxShell.h"
#include "platform/ProcessRunner.h"
#include "save_send_support.h"

using namespace savesend;

namespace {

class SendWithMailProgramTest : public SaveSendTest {
protected:
  void SetUp() override {
    SaveSendTest::SetUp();
    bin = root / "bin";
    fs::create_directories(bin);
    const char* path = std::getenv("PATH");
    m_savedPath = path ? path : "";
    setenv("PATH", (bin.string() + ":" + m_savedPath).c_str(), 1);
    platform::DocServices s;
    s.notifier = &env->notifier;
    s.notices = &env->notices;
    s.fileDialogs = &env->dialogs;
    s.folders = folders.get();
    s.shell = &m_shell;
    env->doc.SetServices(s);
  }
  void TearDown() override {
    setenv("PATH", m_savedPath.c_str(), 1);
    SaveSendTest::TearDown();
  }

  // The stand-in exits with `status`; on success it copies the attachment to `copy` one
  // second later, from a process of its own, as the mail program would read it.
  void InstallMailProgram(int status) {
    const fs::path script = bin / "xdg-email";
    WriteText(script,
              "#!/bin/sh\n"
              "printf '%s\\n' \"$@\" > '" +
                  (root / "args").string() +
                  "'\n"
                  "[ " +
                  std::to_string(status) + " -ne 0 ] && exit " + std::to_string(status) +
                  "\n"
                  "attach=\"$2\"\n"
                  "( sleep 1; cp \"$attach\" '" +
                  (root / "copy").string() +
                  "' ) >/dev/null 2>&1 </dev/null &\n"
                  "exit 0\n");
    fs::permissions(script, fs::perms::owner_all);
  }

  fs::path bin;
  platform::ProcessRunner m_runner;
  platform::LinuxShell m_shell{m_runner};

private:
  std::string m_savedPath;
};

}  // namespace

TEST_F(SendWithMailProgramTest, ThePictureReachesTheMailProgramAfterTheCommand) {
  InstallMailProgram(0);
  MakeFinishedPattern();
  env->notifier.Script({platform::Answer::No});
  env->doc.OnFileSendMail();
  ASSERT_EQ(Texts().size(), 1u) << Texts().back();

  // The mail program read the file after the command had returned.
  for (int i = 0; i < 100 && !fs::exists(root / "copy"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const std::string args = ReadText(root / "args");
  ASSERT_EQ(args.rfind("--attach\n/", 0), 0u) << args;
  const fs::path attached = args.substr(9, args.size() - 10);
  EXPECT_EQ(attached.filename(), "Rose.jpg");
  EXPECT_EQ(attached.parent_path().parent_path(), mailRoot);
  const Decoded d = Decode(root / "copy");
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.width, static_cast<unsigned>(kWidth));
  EXPECT_EQ(d.height, static_cast<unsigned>(kHeight));
}

TEST_F(SendWithMailProgramTest, AFailingMailProgramLeavesAMessageAndNoCopy) {
  InstallMailProgram(4);
  MakeFinishedPattern();
  env->notifier.Script({platform::Answer::No});
  env->doc.OnFileSendMail();
  ASSERT_EQ(Texts().size(), 2u);
  EXPECT_NE(Texts()[1].find("You can use Export from the File menu"), std::string::npos);
  EXPECT_TRUE(Names(mailRoot).empty());
  EXPECT_TRUE(fs::exists(root / "args"));
}

TEST_F(SendWithMailProgramTest, WithoutAMailProgramSendIsGreyed) {
  setenv("PATH", bin.string().c_str(), 1);  // nothing in it
  MakeFinishedPattern();
  platform::CommandRouter router;
  router.SetTarget(platform::CommandRouter::Slot::Document, &env->doc.Commands());
  EXPECT_FALSE(router.QueryState(platform::cmd::kFileSendMail).enabled);
  InstallMailProgram(0);
  EXPECT_TRUE(router.QueryState(platform::cmd::kFileSendMail).enabled);
}
