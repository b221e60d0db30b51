// What a file dialog decides around the chooser itself: the filter in the form the GTK
// chooser understands, the default extension added to a name that has none, and the
// question before such a changed name replaces an existing file.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/FileDialogs.h"
#include "platform/Notifier.h"

namespace platform {

// "Name|*.a;*.B|All Files|*.*||" as a wx wildcard for the GTK chooser, whose patterns match
// letter case exactly and where "*.*" would want a dot in every name: each letter of a
// pattern becomes a bracket of both its cases ("*.[aA]"), so an extension matches in any
// mix of cases, and "*.*" becomes "*". The closing "||" and empty entries are dropped.
std::string GtkWildcard(const std::string& filter);

// True when the last component of the path has an extension: a dot after its first
// character ("rose.kvp", "my.old.pattern"; not "rose", ".hidden" or "rose.").
bool HasExtension(const std::string& path);

// The folder of a chosen file, ending in "/" ("/" for a file at the root); empty for a name
// without a folder.
std::string FolderOf(const std::string& path);

// The folder a chooser starts in: the request's folder (the folder last used, as the
// desktop's dialogs return to it), else the proposed name's own folder, else `home`; each
// only when it is a folder that exists, so a chooser never opens on a missing folder (nor on
// the program's working folder, the toolkit's choice when it is given none). "/" when not
// even the home folder exists.
std::string StartFolder(const FileDialogRequest& request, const std::string& home);

// The path with `extension` (".kvp") appended when it has none; otherwise unchanged.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

// "<name> already exists.\nDo you want to replace it?" for the file's own name.
std::string OverwriteQuestion(const std::string& path);

// The chooser shown once for a request: the path the user confirmed, or nothing.
using ShowChooser = std::function<std::optional<std::string>(const FileDialogRequest&)>;

// Runs a whole file dialog over `show`. A save dialog gets the request's default extension
// appended to a name without one; the chooser only confirmed the name as typed, so when
// the changed name already exists and the request asks for it, the user is asked here.
// "No" brings the chooser back with the name as typed, as an in-dialog question would.
std::optional<std::string> CompleteFileDialog(const FileDialogRequest& request, const ShowChooser& show,
                                              INotifier& notifier);

}  // namespace platform
