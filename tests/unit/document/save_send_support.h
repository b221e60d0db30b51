// A document wired to fakes and to folders of its own (home, desktop, Patterns, mail copies)
// in a temporary folder, with a finished two-piece pattern, for the tests of saving as,
// sending and exporting.
#pragma once

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "doc_test_support.h"
#include "platform/AppFolders.h"

namespace savesend {

namespace fs = std::filesystem;

constexpr kit::ColorRef kWhite = 0xFFFFFF;
constexpr kit::ColorRef kBlack = 0x000000;
constexpr kit::ColorRef kRed = kit::MakeColorRef(220, 0, 0);
constexpr int kWidth = 40;
constexpr int kHeight = 20;

inline std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

inline std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `write` with files limited to a few bytes: the stand-in for a full disk.
template <typename F>
void WithFullDisk(F write) {
  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit tiny = saved;
  tiny.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  write();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
}

class SaveSendTest : public testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kv-savesend-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    home = root / "home";
    desktop = home / "Desktop";
    patterns = home / "Documents" / "Patterns";
    mailRoot = root / "cache" / "korvalis" / "mail";
    fs::create_directories(desktop);
    fs::create_directories(patterns);
    MakeFolders("$HOME/Desktop");
    m_savedFirstSave = g_firstSave;
    m_savedDialogFolder = g_fileDialogFolder;
    g_firstSave = true;
    g_fileDialogFolder.clear();
    g_nextPieceId = 0;
  }
  void TearDown() override {
    g_firstSave = m_savedFirstSave;
    g_fileDialogFolder = m_savedDialogFolder;
    g_nextPieceId = 0;
    env.reset();
    folders.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // The folders as a user-dirs file naming this desktop would give them.
  void MakeFolders(const std::string& desktopEntry) {
    platform::FolderEnvironment fe;
    fe.home = home.string();
    fe.tempDir = root.string();
    fe.userDirsText = "XDG_DESKTOP_DIR=\"" + desktopEntry + "\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    env.reset();
    folders = std::make_unique<platform::AppFolders>(fe);
    env = std::make_unique<DocEnv>();
    platform::DocServices s;
    s.notifier = &env->notifier;
    s.notices = &env->notices;
    s.profile = &env->profile;
    s.shell = &env->shell;
    s.fileDialogs = &env->dialogs;
    s.folders = folders.get();
    env->doc.SetServices(s);
    env->doc.SetMailCopiesFolder(mailRoot.string() + "/");
  }

  // Two boxes side by side on white at the colouring step, the left one coloured red,
  // saved as <root>/Rose.kvp (title "Rose.kvp") unless a title is given.
  void MakeFinishedPattern(bool save = true) {
    CKorvalisDoc& doc = env->doc;
    MakePicture(doc.m_work, kWidth, kHeight, kWhite);
    for (int x = 0; x < kWidth; ++x) doc.m_work.SetPixel(kBlack, x, 0), doc.m_work.SetPixel(kBlack, x, kHeight - 1);
    for (int y = 0; y < kHeight; ++y) {
      doc.m_work.SetPixel(kBlack, 0, y);
      doc.m_work.SetPixel(kBlack, kWidth / 2, y);
      doc.m_work.SetPixel(kBlack, kWidth - 1, y);
    }
    ASSERT_EQ(doc.m_colored.CopyFrom(doc.m_work), 0);
    doc.BuildPieceMap();
    doc.m_step = kStepSizeColor;
    doc.m_width = 8.0f;
    doc.m_height = 4.0f;
    CGlass red;
    red.m_color = kRed;
    ASSERT_TRUE(doc.FillPiece({5, 5}, red, 32));
    if (save) {
      ASSERT_TRUE(doc.DoSave((root / "Rose.kvp").string(), true));
      ASSERT_EQ(doc.GetTitle(), "Rose.kvp");
    }
  }

  std::vector<std::string> Mailed() const {
    std::vector<std::string> paths;
    for (const std::string& call : env->shell.calls) {
      if (call.rfind("ComposeMail ", 0) == 0) paths.push_back(call.substr(12));
    }
    return paths;
  }
  std::vector<std::string> Texts() const { return env->notifier.Texts(); }

  fs::path root, home, desktop, patterns, mailRoot;
  std::unique_ptr<platform::AppFolders> folders;
  std::unique_ptr<DocEnv> env;

private:
  bool m_savedFirstSave = true;
  std::string m_savedDialogFolder;
};

// Decodes a picture file: width, height and the pixel at (x, y).
struct Decoded {
  bool ok = false;
  unsigned width = 0;
  unsigned height = 0;
  std::unique_ptr<CRasterImage> image = std::make_unique<CRasterImage>();
};
inline Decoded Decode(const fs::path& p) {
  Decoded d;
  d.ok = d.image->LoadFile(p.string()) == 0 && d.image->IsValid();
  if (d.ok) {
    d.width = d.image->m_width;
    d.height = d.image->m_height;
  }
  return d;
}

// True when a colour is within `tolerance` of another in every channel (JPEG moves them).
inline bool Near(std::uint32_t a, kit::ColorRef b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int x = static_cast<int>((a >> shift) & 0xFF);
    const int y = static_cast<int>((b >> shift) & 0xFF);
    if (x - y > tolerance || y - x > tolerance) return false;
  }
  return true;
}

}  // namespace savesend
