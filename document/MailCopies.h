// Copies of patterns and pictures handed to the mail program.
//
// The mail program reads its attachment some time after it was started, often after this
// program has ended, so a copy can neither be deleted after the call nor live in the run's
// private temporary folder (removed at exit). Copies go into a folder of their own under the
// user's cache folder, "<cache>/korvalis/mail/", one fresh folder of mode 0700 per message:
// each copy keeps a plain name the recipient sees ("Rose.jpg"), no two messages share a file,
// and nobody else can read or replace it. A later start removes the message folders that are
// old enough for every mail program to have read them.
#pragma once

#include <chrono>
#include <string>

// How long a message folder is kept after it was made.
inline constexpr std::chrono::hours kMailCopyKeep{24 * 7};

// "<cache>/korvalis/mail/", where <cache> is $XDG_CACHE_HOME when it is an absolute path,
// else <home>/.cache. Empty when neither is known.
std::string MailCopiesFolderFor(const std::string& xdgCacheHome, const std::string& home);
// The same for this process's environment.
std::string MailCopiesFolder();

// Makes a new, empty folder for one message under root (root itself is made first when
// missing) and returns it ending in "/". Empty, with a reason in error, when it cannot be
// made or when root is not a folder of this user (a link, a file, another user's folder).
std::string MakeMailCopyFolder(const std::string& root, std::string& error);

// Removes the message folder (made by MakeMailCopyFolder) with everything in it.
void RemoveMailCopyFolder(const std::string& folder);

// Removes the message folders under root last changed before now - keep; anything else
// in root is left alone. Returns how many were removed.
int PruneMailCopies(const std::string& root, std::chrono::system_clock::time_point now,
                    std::chrono::seconds keep = kMailCopyKeep);

// Called once at start-up: removes the old message folders of earlier runs.
void PruneMailCopiesAtStart();
