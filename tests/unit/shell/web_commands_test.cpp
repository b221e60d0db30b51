// The web links and Open from Web without a window: the site rule, every link's address and
// failure text, the ID's encoding, and the download against both a scripted client and a
// real local server (every accepted picture kind, every refusal, stalls, caps, redirects).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "document/KorvalisDoc.h"
#include "platform/AppFolders.h"
#include "platform/CommandIds.h"
#include "platform/CommandRouter.h"
#include "platform/CurlLibrary.h"
#include "platform/HttpClient.h"
#include "platform/Profile.h"
#include "platform/Sites.h"
#include "shell/WebCommands.h"
#include "shell/WebSite.h"
#include "shell/WebTexts.h"
#include "step_test_support.h"
#include "support/FakeNotifier.h"
#include "support/FakeRunners.h"
#include "support/FakeShell.h"
#include "support/LocalHttpServer.h"
#include "support/picture_files.h"

namespace {

namespace fs = std::filesystem;
namespace cmd = platform::cmd;
using namespace std::chrono_literals;
using fakes::ReadFileBytes;
using testpics::PictureKind;

// The fixed bases the links resolve against. GetWebSiteBase answers kDesign or kProduct, kPattern
// is the default pattern site, and kBrochure has no trailing slash.
const std::string kDesign = "http://www.tandrel-designs.example/";
const std::string kProduct = "http://www.korvalis.example/";
const std::string kPattern = "http://www.korvalis-patterns.example/";
const std::string kBrochure = "http://brochures.tandrel.example";

// ------------------------------------------------------------------ the site rule

TEST(WebSite, InstallerNameChoosesTheSite) {
  // From the cases: the design site is chosen when "lass" occurs at a position past the first
  // byte, matched case-sensitively. A name starting with "lass" and having no later match, or an
  // empty name, chooses the product site.
  struct Case {
    const char* name;
    bool design;
  } cases[] = {
      {"GlassSetup.exe", true},   // "lass" at position 1
      {"lassoSetup.exe", false},  // at the very start
      {"", false},
      {"KorvalisSetup.exe", false},
      {"GLASSSetup.exe", false},  // the rule is case-sensitive
      {"StainedGlass.exe", true},
  };
  for (const Case& c : cases) EXPECT_EQ(shell::InstallerSelectsDesignSite(c.name), c.design) << c.name;
}

// The file name is what follows the last '\' or '/'. A path with no separator, or ending in one,
// gives an empty name and so the product site.
TEST(WebSite, InstallerPathGivesItsFileNameAfterEitherSeparator) {
  struct Case {
    const char* path;
    const char* name;
    const std::string& base;
  } cases[] = {
      {"C:\\Downloads\\GlassSetup.exe", "GlassSetup.exe", kDesign},
      {"/home/u/Downloads/GlassSetup.exe", "GlassSetup.exe", kDesign},
      {"/opt/lassoSetup.exe", "lassoSetup.exe", kProduct},
      {"GlassSetup.exe", "", kProduct},  // no separator: no name
      {"C:\\Downloads\\", "", kProduct},
      {"", "", kProduct},
  };
  for (const Case& c : cases) {
    platform::MemoryProfile profile;
    profile.SetMachineString(shell::kInstallerPathKey, c.path);
    EXPECT_EQ(shell::GetInstallerFileName(profile), c.name) << c.path;
    EXPECT_EQ(shell::GetWebSiteBase(profile), c.base) << c.path;
  }
}

// A stored design-site setting replaces kDesign and gains a trailing slash.
TEST(WebSite, BaseFollowsTheSiteSettings) {
  platform::MemoryProfile profile;
  profile.SetMachineString(shell::kInstallerPathKey, "/x/GlassSetup.exe");
  profile.WriteString(platform::kSitesSection, "design site", "https://designs.test/shop");
  EXPECT_EQ(shell::GetWebSiteBase(profile), "https://designs.test/shop/");
}

// ------------------------------------------------------------------ the environment

class FakeWebActions final : public shell::IWebActions {
public:
  std::optional<std::string> AskPatternId(const std::string& host) override {
    hosts.push_back(host);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  void BeginDownload() override {
    ++begun;
    open = true;
  }
  bool KeepGoing() override {
    ++keepGoingCalls;
    EXPECT_TRUE(open) << "asked outside the progress box";
    // Worked example: with cancelAfter 2, calls 1 and 2 say yes and call 3 says no. With 0, the
    // very first call says no.
    return cancelAfter < 0 || keepGoingCalls <= cancelAfter;
  }
  void EndDownload() override {
    ++ended;
    open = false;
  }

  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> hosts;
  int begun = 0, ended = 0, keepGoingCalls = 0;
  int cancelAfter = -1;  // KeepGoing says no after this many calls; -1: never
  bool open = false;
};

// One document, fakes, and a real curl client, all under a fresh temporary root. ctx starts on the
// scripted HTTP client.
struct WebEnv {
  fakes::EventLog log;
  fakes::FakeNotifier notifier{&log};
  fakes::FakeDocNotices notices{&log};
  platform::MemoryProfile profile;
  fakes::FakeShell shell;
  fakes::FakeHttpClient fakeHttp;
  platform::CurlHttpClient curl;
  fs::path root;
  std::unique_ptr<platform::AppFolders> folders;
  CKorvalisDoc doc;
  shell::WebCommands::Services ctx;
  FakeWebActions actions;
  std::unique_ptr<shell::WebCommands> web;

  WebEnv() {
    char tmpl[] = "/tmp/kv-web-XXXXXX";
    root = ::mkdtemp(tmpl);
    platform::FolderEnvironment env;
    env.home = root.string();
    env.tempDir = root.string();
    // Home and temp both point into root, so the private temporary folder lands inside it and is
    // removed with it.
    folders = std::make_unique<platform::AppFolders>(env);

    platform::DocServices s;
    s.notifier = &notifier;
    s.notices = &notices;
    s.profile = &profile;
    doc.SetServices(s);
    ctx.doc = &doc;
    ctx.notifier = &notifier;
    ctx.profile = &profile;
    ctx.shell = &shell;
    ctx.http = &fakeHttp;
    ctx.folders = folders.get();
    // web is built last, once ctx is filled in. Later tests change ctx.folders and ctx.http after
    // construction and expect the commands to follow those changes.
    web = std::make_unique<shell::WebCommands>(ctx, actions);
  }
  ~WebEnv() {
    folders.reset();
    fs::remove_all(root);
  }

  // A pattern at step 1 with its changes saved, so Open from Web asks nothing first.
  void OpenPattern() {
    // A 500x420 framed picture, marked unmodified so Open from Web asks no save question. The log
    // and notices are cleared so each test sees only its own events.
    CRasterImage picture;
    MakeFramedPicture(picture, 500, 420, 10);
    ASSERT_TRUE(doc.SetNewImage(picture));
    doc.SetModifiedFlag(false);
    before = Bytes(doc.m_work);
    log.clear();
    notices.ClearCalls();
  }
  // True when a failed or cancelled download left the pattern's bytes and its unmodified flag
  // untouched.
  bool PatternUnchanged() const { return Bytes(doc.m_work) == before && !doc.IsModified(); }

  std::vector<std::string> Boxes() const { return notifier.Texts(); }
  std::string LastBox() const { return Boxes().empty() ? std::string() : Boxes().back(); }
  // Nothing left in the private temporary folder.
  bool TempFolderEmpty() const {
    const std::string& folder = folders->PrivateTempFolder();
    // A folder that was never made counts as empty.
    return folder.empty() || fs::is_empty(folder);
  }
  // Switches to real HTTP and points the pattern site at the local server.
  void UseRealClient(const fakes::LocalHttpServer& server) {
    ctx.http = &curl;
    profile.WriteString(platform::kSitesSection, "pattern site", server.Host());
  }
  // Open from Web with the ID typed.
  void OpenFromWeb(const std::string& id) {
    // Queues the ID as the dialog's answer before the command asks for it.
    actions.answers.push_back(id);
    web->OnOpenFromWeb();
  }

  std::vector<std::uint8_t> before;
};

// A line drawing of the given kind as a download's body.
std::string PictureBody(PictureKind kind, unsigned width, unsigned height) {
  const filefix::Bytes bytes = testpics::LinePictureBytes(kind, width, height);
  return std::string(bytes.begin(), bytes.end());
}

fakes::FakeHttpAnswer Ok(std::string body) {
  fakes::FakeHttpAnswer a;
  a.body = std::move(body);
  return a;
}

// ------------------------------------------------------------------ the links

TEST(WebLinks, EveryLinkOpensItsAddressOnTheRightSite) {
  // Each link either has a fixed address or a page relative to the site base, which is chosen from
  // the installer name.
  struct Case {
    int id;
    std::string relative;  // the page after the web-site base; empty when the address is fixed
    std::string fixed;
  } cases[] = {
      {cmd::kContact, "contact.php", ""},
      {cmd::kFindFreePatterns, "free-patterns.php?from=menu", ""},
      {cmd::kDesignPatterns, "design-patterns.php?from=menu", ""},
      {cmd::kScanLargePatterns, "scan-large-patterns.php?from=menu", ""},
      {cmd::kVideos, "", kProduct + "korvalis-help.php"},
      {cmd::kHomeSite, "", "http://www.tandrel-designs.example"},
      {cmd::kBrochureService, "", kBrochure},
      {cmd::kForum, "", kPattern + "forum"},
      {cmd::kPatternsOnline, "books.php", ""},
      {cmd::kPatternBooks, "pattern-books.php?from=menu", ""},
      {cmd::kFaq, "", kDesign + "faq.php"},
  };
  struct Installer {
    const char* path;
    const std::string& base;
  } installers[] = {{"C:\\Setup\\GlassSetup.exe", kDesign}, {"/tmp/lassoSetup.exe", kProduct}, {"", kProduct}};
  for (const Installer& inst : installers) {
    for (const Case& c : cases) {
      // A fresh environment per pair, so shell.calls holds exactly the one address opened. The
      // command is dispatched through a router to check the registration as well.
      WebEnv env;
      env.profile.SetMachineString(shell::kInstallerPathKey, inst.path);
      platform::CommandTarget frame;
      env.web->Register(frame);
      platform::CommandRouter router;
      router.SetTarget(platform::CommandRouter::Slot::Frame, &frame);
      ASSERT_TRUE(router.Execute(c.id)) << c.id;
      const std::string expected = c.relative.empty() ? c.fixed : inst.base + c.relative;
      EXPECT_EQ(env.shell.calls, std::vector<std::string>{"OpenUrl " + expected}) << inst.path << " " << c.id;
      EXPECT_TRUE(env.Boxes().empty());
    }
  }
}

// When the browser cannot open, the free-patterns and videos links say kUnableToOpen with the
// address, the home link says kUnableToConnectTo, and the contact link stays silent.
TEST(WebLinks, FailureTextsDependOnTheLink) {
  WebEnv env;
  env.shell.openOk = false;
  env.web->OpenLink(cmd::kFindFreePatterns);
  EXPECT_EQ(env.LastBox(), shell::texts::kUnableToOpen + kProduct + "free-patterns.php?from=menu");
  env.web->OpenLink(cmd::kVideos);
  EXPECT_EQ(env.LastBox(), shell::texts::kUnableToOpen + kProduct + "korvalis-help.php");
  env.web->OpenLink(cmd::kHomeSite);
  EXPECT_EQ(env.LastBox(), std::string(shell::texts::kUnableToConnectTo) + "http://www.tandrel-designs.example");
  const std::size_t shown = env.Boxes().size();
  env.web->OpenLink(cmd::kContact);  // says nothing
  EXPECT_EQ(env.Boxes().size(), shown);
  EXPECT_EQ(env.shell.calls.back(), "OpenUrl " + kProduct + "contact.php");
  EXPECT_FALSE(env.web->OpenUrlInBrowser("http://x.example/"));
  env.shell.openOk = true;
  EXPECT_TRUE(env.web->OpenUrlInBrowser("http://x.example/"));
}

// Check for Newer Version first asks an OkCancel question; Cancel opens nothing and Ok opens the
// product site's download check.
TEST(WebLinks, CheckForNewerVersionAsksFirst) {
  WebEnv env;
  env.notifier.Script({platform::Answer::Cancel, platform::Answer::Ok});
  env.web->OpenLink(cmd::kCheckForNewerVersion);
  EXPECT_TRUE(env.shell.calls.empty());
  env.web->OpenLink(cmd::kCheckForNewerVersion);
  EXPECT_EQ(env.shell.calls, std::vector<std::string>{"OpenUrl " + kProduct + "download.php?check=kv&have=3.5"});
  ASSERT_EQ(env.notifier.Boxes().size(), 2u);
  EXPECT_EQ(env.notifier.Boxes()[0].text, shell::texts::kCloseBeforeInstalling);
  EXPECT_EQ(env.notifier.Boxes()[0].buttons, platform::Buttons::OkCancel);
}

TEST(WebLinks, EveryWebCommandHasAHandler) {
  WebEnv env;
  platform::CommandTarget frame;
  env.web->Register(frame);
  for (int id : {cmd::kContact, cmd::kHomeSite, cmd::kFindFreePatterns, cmd::kOpenFromWeb, cmd::kBrochureService,
                 cmd::kForum, cmd::kPatternsOnline, cmd::kPatternBooks, cmd::kCheckForNewerVersion, cmd::kFaq,
                 cmd::kDesignPatterns, cmd::kScanLargePatterns, cmd::kVideos})
    EXPECT_NE(frame.FindCommand(id), nullptr) << id;
}

// The prompt and caption show host and port, without scheme or trailing slash.
TEST(WebLinks, PromptAndCaptionNameThePatternSite) {
  platform::MemoryProfile profile;
  profile.WriteString(platform::kSitesSection, "pattern site", "https://patterns.test:8443/");
  const platform::Sites sites = platform::ReadSites(profile);
  EXPECT_EQ(shell::OpenFromWebPrompt(sites), "Easily open a pattern from patterns.test:8443");
  EXPECT_EQ(shell::OpenWebDialogCaption(sites), "Open from patterns.test:8443");
}

// ------------------------------------------------------------------ the ID

TEST(PatternId, EncodingByteByByte) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"12 34", "12+34"},
      {"\xE9", "%e9"},
      {"a\tb", "a%09b"},
      {"-", "%2d"},
      {"_.~", "%5f%2e%7e"},
      {"", ""},
      {"AZaz09", "AZaz09"},
      {"a/b?c=d&e", "a%2fb%3fc%3dd%26e"},
      {"100%", "100%25"},
      {"\"x'", "%22x%27"},
      {"\xC3\xA9t\xC3\xA9", "%c3%a9t%c3%a9"},  // "été" as typed: its UTF-8 bytes
      {std::string("a\0b", 3), "a%00b"},
      {"\xFF", "%ff"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    shell::UrlEncode(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// The ID is trimmed of surrounding whitespace before encoding, so an all-blank ID leaves an empty
// query. PatternIdLength counts UTF-8 characters: five bytes making three characters give 3.
TEST(PatternId, TrimmedThenEncodedIntoTheRequest) {
  const platform::Sites sites;
  EXPECT_EQ(shell::PatternRequestUrl(sites, " 12 34 "), kPattern + "getpattern.php?12+34");
  EXPECT_EQ(shell::PatternRequestUrl(sites, "\t\n 7\r\n"), kPattern + "getpattern.php?7");
  EXPECT_EQ(shell::PatternRequestUrl(sites, ""), kPattern + "getpattern.php?");
  EXPECT_EQ(shell::PatternRequestUrl(sites, "   "), kPattern + "getpattern.php?");
  EXPECT_EQ(shell::PatternIdLength("\xC3\xA9t\xC3\xA9"), 3u);
}

TEST(OpenFromWeb, RequestHeaderAndAHostileSiteSetting) {
  for (const char* setting : {"ftp://patterns.test/", "file:///etc/passwd", "patterns.test/../x", "a b"}) {
    WebEnv env;
    env.OpenPattern();
    env.profile.WriteString(platform::kSitesSection, "pattern site", setting);
    env.OpenFromWeb(" 12 34 ");
    ASSERT_EQ(env.fakeHttp.requests.size(), 1u) << setting;
    // A setting that is no http(s) site falls back to the program's own.
    EXPECT_EQ(env.fakeHttp.requests[0].url, kPattern + "getpattern.php?12+34") << setting;
    EXPECT_EQ(env.fakeHttp.requests[0].headers, std::vector<std::string>{"Accept: */*"});
    EXPECT_EQ(env.actions.hosts, std::vector<std::string>{"www.korvalis-patterns.example"});
  }
}

// The cap counts characters, not bytes: 64 two-byte characters (128 bytes) are sent and get the
// scripted client's default 404, while 65 digits never reach the client yet show the same
// kNoSuchPattern text.
TEST(OpenFromWeb, IdLengthIsCappedInCharacters) {
  WebEnv env;
  env.OpenPattern();
  std::string accents;
  for (int i = 0; i < 64; ++i) accents += "\xC3\xA9";
  env.OpenFromWeb(accents);  // 64 characters, 128 bytes
  ASSERT_EQ(env.fakeHttp.requests.size(), 1u);
  EXPECT_EQ(env.LastBox(), shell::texts::kNoSuchPattern);  // the scripted client's 404

  env.OpenFromWeb(std::string(65, '7'));
  EXPECT_EQ(env.fakeHttp.requests.size(), 1u) << "too long an ID is never sent";
  EXPECT_EQ(env.LastBox(), shell::texts::kNoSuchPattern);
  EXPECT_TRUE(env.PatternUnchanged());
}

// ------------------------------------------------------------------ the flow

TEST(OpenFromWeb, CancelledSaveQuestionEndsBeforeTheDialog) {
  WebEnv env;
  env.OpenPattern();
  env.doc.SetModifiedFlag(true);
  env.notifier.Script({platform::Answer::Cancel});
  env.actions.answers.push_back("12");
  env.web->OnOpenFromWeb();
  EXPECT_TRUE(env.actions.hosts.empty());
  EXPECT_TRUE(env.fakeHttp.requests.empty());
}

// With no answer queued the dialog counts as cancelled: no request, no repaint, no busy cursor, no
// box.
TEST(OpenFromWeb, CancelledDialogDoesNothingAtAll) {
  WebEnv env;
  env.OpenPattern();
  const int busy = env.notifier.BusyCalls();
  env.web->OnOpenFromWeb();  // no answer scripted: the dialog is cancelled
  EXPECT_EQ(env.actions.hosts.size(), 1u);
  EXPECT_TRUE(env.fakeHttp.requests.empty());
  EXPECT_EQ(env.notices.Count("UpdateAllViews"), 0);
  EXPECT_EQ(env.notifier.BusyCalls(), busy);
  EXPECT_TRUE(env.Boxes().empty());
}

// From the cases: a 404 means no such pattern; other non-200 statuses, including a 302 that is not
// followed, and a body over the cap give kUnknownError; a failed connection gives kNoInternet;
// failing to create or write the download gives kNoTemporaryFile; a 200 whose body is not a
// picture gives kCouldNotOpenFile.
TEST(OpenFromWeb, ScriptedAnswersGiveTheirMessages) {
  using platform::HttpFailure;
  struct Case {
    const char* name;
    fakes::FakeHttpAnswer answer;
    const char* message;
  } cases[] = {
      {"404", {true, 404, "", "", HttpFailure::None}, shell::texts::kNoSuchPattern},
      {"500", {true, 500, "", "", HttpFailure::None}, shell::texts::kUnknownError},
      {"204", {true, 204, "", "", HttpFailure::None}, shell::texts::kUnknownError},
      {"302 not followed", {true, 302, "", "", HttpFailure::None}, shell::texts::kUnknownError},
      {"no connection", {false, 0, "", "refused", HttpFailure::Connect}, shell::texts::kNoInternet},
      {"not a web address", {false, 0, "", "ftp", HttpFailure::NotWebAddress}, shell::texts::kNoSite},
      {"cannot create", {false, 0, "", "EACCES", HttpFailure::CreateFailed}, shell::texts::kNoTemporaryFile},
      {"disk full", {false, 0, "", "ENOSPC", HttpFailure::WriteFailed}, shell::texts::kNoTemporaryFile},
      {"over the cap", {false, 0, "", "big", HttpFailure::TooLarge}, shell::texts::kUnknownError},
      {"empty 200", {true, 200, "", "", HttpFailure::None}, shell::texts::kCouldNotOpenFile},
      {"text 200", {true, 200, "<html>no such pattern</html>", "", HttpFailure::None}, shell::texts::kCouldNotOpenFile},
      {"BM and nothing", {true, 200, "BM", "", HttpFailure::None}, shell::texts::kCouldNotOpenFile},
  };
  for (const Case& c : cases) {
    WebEnv env;
    env.OpenPattern();
    env.fakeHttp.answers.push_back(c.answer);
    env.OpenFromWeb("12");
    EXPECT_EQ(env.Boxes(), std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(env.PatternUnchanged()) << c.name;
    EXPECT_TRUE(env.TempFolderEmpty()) << c.name;
    // The message, then the repaint, with the wait cursor gone before the box.
    ASSERT_GE(env.log.size(), 2u) << c.name;
    EXPECT_EQ(env.log[env.log.size() - 2], std::string("Message: ") + c.message) << c.name;
    EXPECT_EQ(env.log.back(), "UpdateAllViews") << c.name;
    EXPECT_EQ(env.notifier.BusyDepth(), 0);
    EXPECT_EQ(env.actions.begun, 1);
    EXPECT_EQ(env.actions.ended, 1);
  }
}

// cancelAfter 0 stops at the first KeepGoing: no box, the pattern kept, the temporary folder
// empty, one repaint, and the progress box closed.
TEST(OpenFromWeb, CancelDuringTheDownloadSaysNothingAndKeepsThePattern) {
  WebEnv env;
  env.OpenPattern();
  env.actions.cancelAfter = 0;
  env.fakeHttp.answers.push_back(Ok(PictureBody(PictureKind::Bmp24, 127, 64)));
  env.OpenFromWeb("12");
  EXPECT_TRUE(env.Boxes().empty());
  EXPECT_TRUE(env.PatternUnchanged());
  EXPECT_TRUE(env.TempFolderEmpty());
  EXPECT_EQ(env.notices.Count("UpdateAllViews"), 1);
  EXPECT_EQ(env.actions.ended, 1);
}

// Without the folders object the command reports kNoTemporaryFile before any request is made.
TEST(OpenFromWeb, NoTemporaryFolderIsSaidBeforeAnyRequest) {
  WebEnv env;
  env.OpenPattern();
  env.ctx.folders = nullptr;
  env.OpenFromWeb("12");
  EXPECT_EQ(env.Boxes(), std::vector<std::string>{shell::texts::kNoTemporaryFile});
  EXPECT_TRUE(env.fakeHttp.requests.empty());
}

// A symbolic link planted at the download's name must not lead the write to its target. The file
// "victim" keeps its bytes, the 32-pixel-wide picture still opens at the straighten step, and
// nothing is left in the temporary folder.
TEST(OpenFromWeb, APlantedLinkAtTheDownloadNameIsReplacedNotFollowed) {
  WebEnv env;
  env.OpenPattern();
  const fs::path victim = env.root / "victim";
  std::ofstream(victim) << "keep";
  const std::string folder = env.folders->PrivateTempFolder();
  fs::create_symlink(victim, folder + shell::kDownloadFileName);
  env.fakeHttp.answers.push_back(Ok(PictureBody(PictureKind::RgbPng, 32, 32)));
  env.OpenFromWeb("12");
  EXPECT_EQ(ReadFileBytes(victim.string()), "keep");
  EXPECT_EQ(env.doc.m_step, kStepStraighten);
  EXPECT_EQ(env.doc.m_work.m_width, 32u);
  EXPECT_TRUE(env.TempFolderEmpty());
}

// ------------------------------------------------------------------ against a real server

struct Served {
  const char* name;
  fakes::LocalHttpServer::Handler handler;
  const char* message;       // nullptr: the picture comes in
  std::string picture = {};  // the picture file served, to compare sizes
};

// Writes a minimal PNG whose header claims the given size and that holds no pixels.
std::string PngClaiming(std::uint32_t w, std::uint32_t h) {
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  const std::string ihdr = "IHDR" + be32(w) + be32(h) + std::string("\x08\x02\x00\x00\x00", 5);
  const std::string iend = "IEND";
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc(ihdr)) + be32(0) + iend + be32(crc(iend));
}

// A BMP whose header claims the given size, with 16 bytes of pixels.
std::string BmpClaiming(std::int32_t w, std::int32_t h) {
  auto le32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto le16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  std::string b = "BM" + le32(54 + 16) + le32(0) + le32(54);
  b += le32(40) + le32(static_cast<std::uint32_t>(w)) + le32(static_cast<std::uint32_t>(h)) + le16(1) + le16(24) +
       le32(0) + le32(0) + le32(2835) + le32(2835) + le32(0) + le32(0);
  return b + std::string(16, '\x7f');
}

TEST(OpenFromWebServed, EachAnswerOfARealServer) {
  using S = fakes::LocalHttpServer;
  filefix::TempDir pictures;
  // Writes each picture and checks that it loads from a file, so a refusal later in the test comes
  // from the download path, not from the format itself.
  const auto write = [&pictures](const char* name, PictureKind kind, unsigned width, unsigned height) {
    const std::string path = testpics::WriteLinePicture(pictures.File(name), kind, width, height);
    CRasterImage readable;  // a picture the program reads from a file
    EXPECT_EQ(readable.LoadFile(path), 0) << name;
    return path;
  };
  const std::string bmp = write("rgb24.bmp", PictureKind::Bmp24, 127, 64),
                    bmp8 = write("pal8.bmp", PictureKind::Bmp8, 127, 64),
                    jpg = write("colour.jpg", PictureKind::ColourJpeg, 128, 96),
                    gray = write("grey.jpg", PictureKind::GreyJpeg, 96, 128),
                    png = write("rgb.png", PictureKind::RgbPng, 32, 32),
                    png1 = write("grey1.png", PictureKind::GreyPng1, 40, 33),
                    gif = write("drawing.gif", PictureKind::Gif, 128, 128),
                    tiff = write("lzw.tif", PictureKind::LzwTiff, 128, 128);
  // Cut inside the picture data, past the headers.
  const std::string wholeJpg = ReadFileBytes(jpg);
  // Looks for the JPEG start-of-scan marker and keeps the headers plus half of the scan data after
  // it.
  const std::size_t scan = wholeJpg.find(std::string("\xFF\xDA", 2));
  ASSERT_NE(scan, std::string::npos);
  const std::string cutJpg = wholeJpg.substr(0, scan + (wholeJpg.size() - scan) / 2);
  const Served cases[] = {
      {"bmp", S::Reply(200, ReadFileBytes(bmp), "image/bmp"), nullptr, bmp},
      {"8-bit bmp", S::Reply(200, ReadFileBytes(bmp8), "image/bmp"), nullptr, bmp8},
      {"jpeg", S::Reply(200, ReadFileBytes(jpg), "image/jpeg"), nullptr, jpg},
      {"grey jpeg", S::Reply(200, ReadFileBytes(gray), "image/jpeg"), nullptr, gray},
      {"png", S::Reply(200, ReadFileBytes(png), "image/png"), nullptr, png},
      {"1-bit png", S::Reply(200, ReadFileBytes(png1), "image/png"), nullptr, png1},
      {"404", S::Reply(404, "<html>no</html>", "text/html"), shell::texts::kNoSuchPattern},
      {"500", S::Reply(500, "oops", "text/plain"), shell::texts::kUnknownError},
      {"empty 200", S::Reply(200, ""), shell::texts::kCouldNotOpenFile},
      {"html 200", S::Reply(200, "<!DOCTYPE html><html><body>Pattern 12</body></html>", "text/html"),
       shell::texts::kCouldNotOpenFile},
      // Readable pictures of other kinds are not taken from the network.
      {"gif", S::Reply(200, ReadFileBytes(gif), "image/gif"), shell::texts::kCouldNotOpenFile},
      {"tiff", S::Reply(200, ReadFileBytes(tiff), "image/tiff"), shell::texts::kCouldNotOpenFile},
      {"png claiming 100000 x 100000", S::Reply(200, PngClaiming(100000, 100000), "image/png"),
       shell::texts::kCouldNotOpenFile},
      {"bmp claiming 100000 x 100000", S::Reply(200, BmpClaiming(100000, 100000), "image/bmp"),
       shell::texts::kCouldNotOpenFile},
      {"truncated jpeg", S::Reply(200, cutJpg, "image/jpeg"), shell::texts::kCouldNotOpenFile},
      {"over the cap", S::Reply(200, std::string("BM") + std::string(300000, '\0')), shell::texts::kUnknownError},
      {"endless", S::Endless(), shell::texts::kUnknownError},
      {"redirect to file:", S::Redirect("file:///etc/passwd"), shell::texts::kNoSite},
      {"redirect to a picture", S::Redirect("/pictures/12.png"), nullptr, png},
  };
  // A fresh server per case also serves the redirect target. maxBytes 200000 puts the 300002-byte
  // "over the cap" body above the cap.
  for (const Served& c : cases) {
    fakes::LocalHttpServer server;
    server.On("/getpattern.php?12", c.handler);
    server.On("/pictures/12.png", S::Reply(200, ReadFileBytes(png), "image/png"));
    WebEnv env;
    env.OpenPattern();
    env.UseRealClient(server);
    env.web->limits.maxBytes = 200000;
    env.OpenFromWeb("12");
    if (c.message) {
      EXPECT_EQ(env.Boxes(), std::vector<std::string>{c.message}) << c.name;
      EXPECT_TRUE(env.PatternUnchanged()) << c.name;
    } else {
      // On success, any box shown must not be a "couldn't" failure message; the document must hold
      // the picture's size at the straighten step and count as modified.
      for (const std::string& box : env.Boxes()) EXPECT_EQ(box.find("couldn't"), std::string::npos) << c.name;
      CRasterImage expected;
      ASSERT_EQ(expected.LoadFile(c.picture), 0) << c.name;
      EXPECT_EQ(env.doc.m_step, kStepStraighten) << c.name;
      EXPECT_EQ(env.doc.m_work.m_width, expected.m_width) << c.name;
      EXPECT_EQ(env.doc.m_work.m_height, expected.m_height) << c.name;
      EXPECT_TRUE(env.doc.IsModified()) << c.name;
    }
    EXPECT_TRUE(env.TempFolderEmpty()) << c.name;
    EXPECT_GT(env.notices.Count("UpdateAllViews"), 0) << c.name;
    EXPECT_FALSE(server.Requests().empty()) << c.name;
  }
}

// The server must see the trimmed, encoded ID and the Accept header. The first request gets the
// server's default 404 answer.
TEST(OpenFromWebServed, TheServerSeesTheEncodedIdAndTheAcceptHeader) {
  fakes::LocalHttpServer server;
  WebEnv env;
  env.OpenPattern();
  env.UseRealClient(server);
  env.OpenFromWeb(" 12 34 ");
  const std::string request = server.LastRequest();
  EXPECT_EQ(request.rfind("GET /getpattern.php?12+34 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("\r\nAccept: */*\r\n"), std::string::npos) << request;
  EXPECT_EQ(env.Boxes(), std::vector<std::string>{shell::texts::kNoSuchPattern});

  env.OpenFromWeb("a/../b?c=%");
  // Every slash, dot, '?', '=' and '%' of the typed ID reaches the server encoded.
  EXPECT_EQ(server.LastTarget(), "/getpattern.php?a%2f%2e%2e%2fb%3fc%3d%25");
}

// Each stall outlasts the 3.5-second bound. The first ends by the 1-second stall timeout with
// kNoInternet; the second keeps the default limits and ends by the third KeepGoing call.
TEST(OpenFromWebServed, StalledServerTimesOutAndCancelEndsTheWait) {
  fakes::LocalHttpServer server;
  server.On("/getpattern.php?12", fakes::LocalHttpServer::Stall(4000ms));
  WebEnv env;
  env.OpenPattern();
  env.UseRealClient(server);
  env.web->limits.stallTimeoutSeconds = 1;
  // libcurl is opened on first use; open it before the clock starts, so that only the
  // stall is timed (opening it is slow under the sanitizers on a busy machine).
  std::string loadError;
  ASSERT_NE(platform::LoadCurl(loadError), nullptr) << loadError;
  auto start = std::chrono::steady_clock::now();
  env.OpenFromWeb("12");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
  EXPECT_EQ(env.Boxes(), std::vector<std::string>{shell::texts::kNoInternet});
  EXPECT_TRUE(env.PatternUnchanged());
  EXPECT_TRUE(env.TempFolderEmpty());
  EXPECT_GT(env.actions.keepGoingCalls, 0);

  // The same stall with the landed 30 seconds, ended by the user's Cancel.
  fakes::LocalHttpServer second;
  second.On("/getpattern.php?12", fakes::LocalHttpServer::Stall(4000ms));
  env.UseRealClient(second);
  env.web->limits = {};
  env.actions.keepGoingCalls = 0;
  env.actions.cancelAfter = 2;
  start = std::chrono::steady_clock::now();
  env.OpenFromWeb("12");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
  // Still one box, the one from the first stall, because a cancel adds none.
  EXPECT_EQ(env.Boxes().size(), 1u) << "a cancel shows nothing";
  EXPECT_TRUE(env.PatternUnchanged());
  EXPECT_TRUE(env.TempFolderEmpty());
}

// The port of a server that has already shut down, given without a scheme, gives kNoInternet.
TEST(OpenFromWebServed, DeadServerAndUnwritableDownload) {
  int port = 0;
  {
    fakes::LocalHttpServer gone;
    port = gone.Port();
  }
  WebEnv env;
  env.OpenPattern();
  env.ctx.http = &env.curl;
  env.profile.WriteString(platform::kSitesSection, "pattern site", "127.0.0.1:" + std::to_string(port));
  env.OpenFromWeb("12");
  EXPECT_EQ(env.Boxes(), std::vector<std::string>{shell::texts::kNoInternet});
  EXPECT_TRUE(env.PatternUnchanged());

  // A folder in the download's place, with something in it, cannot be written over.
  fakes::LocalHttpServer server;
  server.On("/getpattern.php?12", fakes::LocalHttpServer::Reply(200, PictureBody(PictureKind::Bmp24, 127, 64)));
  env.UseRealClient(server);
  const std::string blocked = env.folders->PrivateTempFolder() + shell::kDownloadFileName;
  // A non-empty folder at the download's name cannot be replaced, so the command reports
  // kNoTemporaryFile and leaves the folder in place.
  fs::create_directories(blocked + "/inside");
  env.OpenFromWeb("12");
  EXPECT_EQ(env.LastBox(), shell::texts::kNoTemporaryFile);
  EXPECT_TRUE(env.PatternUnchanged());
  EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
}

// With the default limits an endless body stops at the cap and gives kUnknownError, leaving the
// pattern and the temporary folder as they were.
TEST(OpenFromWebServed, EndlessBodyStopsAtTheLandedCap) {
  fakes::LocalHttpServer server;
  server.On("/getpattern.php?12", fakes::LocalHttpServer::Endless());
  WebEnv env;
  env.OpenPattern();
  env.UseRealClient(server);
  env.OpenFromWeb("12");
  EXPECT_EQ(env.Boxes(), std::vector<std::string>{shell::texts::kUnknownError});
  EXPECT_TRUE(env.PatternUnchanged());
  EXPECT_TRUE(env.TempFolderEmpty());
}

}  // namespace
