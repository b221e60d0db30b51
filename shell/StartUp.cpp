/*
 * Start-up helpers that need no window: the paper locale, the file-size signal, the OpenGL request
 * to GTK, the Patterns folder links and the file named on the command line. SkipOpenGlAtStartUp
 * and EndOpenGlSkip share g_glSkipAsked, so EndOpenGlSkip unsets the variable only when
 * SkipOpenGlAtStartUp set it itself.
 */
#include "shell/StartUp.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace shell {

namespace fs = std::filesystem;

std::vector<PatternsLink> PatternsLinks(const std::string& programFolder) {
  std::string folder = programFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return {
      {"Sample Korvalis Patterns", folder + "/Patterns/Sample Korvalis Patterns"},
      {"Old Korvalis Patterns", folder},
  };
}

std::string TakePaperFromEnvironment() {
  // The process starts in the C locale; nothing else takes the environment's categories.
  std::setlocale(LC_PAPER, "");
  const char* now = std::setlocale(LC_PAPER, nullptr);
  return now ? now : "C";
}

namespace {
constexpr const char* kGlVariable = "GDK_GL";
bool g_glSkipAsked = false;
}  // namespace

bool SkipOpenGlAtStartUp() {
  if (std::getenv(kGlVariable) != nullptr) return false;
  // Overwrite 0 keeps any value that appeared between the check and here; the flag is true only
  // when setenv succeeded.
  g_glSkipAsked = ::setenv(kGlVariable, "disable", 0) == 0;
  return g_glSkipAsked;
}

void EndOpenGlSkip() {
  if (!g_glSkipAsked) return;
  g_glSkipAsked = false;
  ::unsetenv(kGlVariable);
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

void PreparePatternsFolder(const std::string& patternsFolder, const std::string& programFolder) {
  std::error_code ec;
  fs::create_directories(patternsFolder, ec);
  if (!fs::is_directory(patternsFolder, ec)) return;
  for (const PatternsLink& link : PatternsLinks(programFolder)) {
    const fs::path at = fs::path(patternsFolder) / link.name;
    // symlink_status: a dangling link of the same name also counts as taken.
    if (fs::exists(fs::symlink_status(at, ec))) continue;
    if (!fs::is_directory(link.target, ec)) continue;
    fs::create_directory_symlink(link.target, at, ec);
  }
}

std::string CommandLineFile(const std::vector<std::string>& args) {
  // Index 0, the program itself, is skipped; an empty argument and a lone "-" are skipped too.
  for (std::size_t i = 1; i < args.size(); ++i)
    if (!args[i].empty() && args[i][0] != '-') return args[i];
  return {};
}

}  // namespace shell
