/*
 * Turns a wx-style filter into one the GTK chooser matches regardless of letter case, picks the
 * folder a chooser opens in, and finishes a save name. CompleteFileDialog ties these to the
 * chooser: it shows the chooser through the caller's function, appends the default extension to a
 * save name that has none, and asks before that lengthened name replaces an existing file, going
 * back to the chooser on No. The helpers treat "/" as the only folder separator.
 */
#include "platform/FileDialogLogic.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform {
namespace {

// Every separator yields a piece, empty ones included: "a;;b;" gives "a", "", "b", "", and an
// empty text gives one empty piece.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The pattern with each ASCII letter as a bracket of its two cases ("*.Jpg" becomes
// "*.[jJ][pP][gG]"), so GTK's chooser, which matches letter case exactly, takes Photo.JPG,
// photo.jpg and Photo.Jpg alike. A byte of a multibyte letter never changes.
std::string AnyCase(const std::string& pattern) {
  std::string out;
  for (const char c : pattern) {
    const bool lower = c >= 'a' && c <= 'z', upper = c >= 'A' && c <= 'Z';
    if (!lower && !upper) {
      out += c;
      continue;
    }
    out += '[';
    out += lower ? c : static_cast<char>(c - 'A' + 'a');
    out += upper ? c : static_cast<char>(c - 'a' + 'A');
    out += ']';
  }
  return out;
}

// One entry's patterns for the chooser.
std::string GtkPatterns(const std::string& patterns) {
  std::vector<std::string> out;
  auto add = [&out](const std::string& p) {
    // Empty and duplicate patterns are dropped, so "*.*;*" yields a single "*".
    if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
  };
  // wx's save dialog gives a typed name the extension of the entry's first pattern: its plain
  // lower-case spelling leads, so that is "kvp", never "[kK][vV][pP]".
  std::string first;
  // For "*.KVP;*.kvx" the result is "*.kvp;*.[kK][vV][pP];*.[kK][vV][xX]": only the first pattern
  // gets a plain form, only if it has a letter and nothing was added before it, so a leading "*.*"
  // leaves none.
  for (const std::string& raw : Split(patterns, ';')) {
    const std::string p = Trimmed(raw);
    if (p.empty()) continue;
    if (p == "*.*" || p == "*") {
      add("*");
      continue;
    }
    if (out.empty() && AnyCase(p) != p) {
      first = p;
      for (char& c : first)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      add(first);
    }
    add(AnyCase(p));
  }
  std::string joined;
  for (const std::string& p : out) joined += (joined.empty() ? "" : ";") + p;
  return joined;
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string GtkWildcard(const std::string& filter) {
  const std::vector<std::string> fields = Split(filter, '|');
  std::string result;
  // Fields come in name and pattern pairs; a lone last field is ignored, and an entry whose
  // patterns all trim away is skipped.
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    const std::string& name = fields[i];
    const std::string patterns = GtkPatterns(fields[i + 1]);
    if (name.empty() && patterns.empty()) break;  // the closing "||"
    if (patterns.empty()) continue;
    result += (result.empty() ? "" : "|") + name + "|" + patterns;
  }
  return result;
}

bool HasExtension(const std::string& path) {
  const std::string name = LastComponent(path);
  const std::size_t dot = name.rfind('.');
  // The dot must neither start nor end the name: "/a/rose." gives false, "/a/my.old" gives true.
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string StartFolder(const FileDialogRequest& request, const std::string& home) {
  // For "/a/b.kvp" this is "/a", for "/b.kvp" it stays "/", and for a bare "b.kvp" it is empty and
  // skipped.
  std::string nameFolder = FolderOf(request.fileName);  // without its closing "/"
  if (nameFolder.size() > 1) nameFolder.pop_back();
  for (const std::string* folder : {&request.initialFolder, static_cast<const std::string*>(&nameFolder), &home}) {
    std::error_code ec;
    if (!folder->empty() && std::filesystem::is_directory(*folder, ec)) return *folder;
  }
  return "/";
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  // A path ending in "/" has no name to extend and is returned as it is.
  if (extension.empty() || LastComponent(path).empty() || HasExtension(path)) return path;
  // "rose." has no extension but already ends in the dot.
  if (path.back() == '.' && extension.front() == '.') return path + extension.substr(1);
  return path + extension;
}

std::string OverwriteQuestion(const std::string& path) {
  return LastComponent(path) + " already exists.\nDo you want to replace it?";
}

std::optional<std::string> CompleteFileDialog(const FileDialogRequest& request, const ShowChooser& show,
                                              INotifier& notifier) {
  FileDialogRequest shown = request;
  for (;;) {
    std::optional<std::string> chosen = show(shown);
    // A cancelled chooser and an empty answer both end the dialog with nothing.
    if (!chosen || chosen->empty()) return std::nullopt;
    if (request.open) return chosen;
    const std::string path = WithDefaultExtension(*chosen, request.defaultExtension);
    std::error_code ec;
    // When no extension was added the chooser already confirmed the name, so nothing is asked; an
    // error from exists counts as no file.
    if (path == *chosen || !request.overwritePrompt || !std::filesystem::exists(path, ec)) return path;
    MessageBox box;
    box.text = OverwriteQuestion(path);
    box.buttons = Buttons::YesNo;
    box.icon = Icon::Exclamation;
    box.caption = request.title.empty() ? "Save As" : request.title;
    if (notifier.Show(box) == Answer::Yes) return path;
    // The chooser comes back with the name as typed, without the added extension, and with no
    // initial folder of the request's own.
    shown.fileName = *chosen;
    shown.initialFolder.clear();
  }
}

}  // namespace platform
