// Small helpers the shell's window tests share: commands sent as the menus send them, and a
// finished pattern file written by the program's own document.
#pragma once

#include <string>

class CKorvalisDoc;
class CMainFrame;

// Sends a command as a menu item does: through the main window's event handling and the
// command bridge, so a disabled command is refused.
void SendMenuCommand(int id);
// The state the menus show for a command after an update pass.
bool MenuEnabled(int id);
bool MenuChecked(int id);
CMainFrame& Frame();
CKorvalisDoc& Doc();

// Writes a finished two-piece pattern (40 x 20) to `path` through a separate document, so
// the program's own pattern stays as it is; printed `width` x `height` inches.
void WritePatternFile(const std::string& path, float width = 4.0f, float height = 2.0f);

// Runs a shell command line and waits for it with this program's events going on: a program
// it starts may ask this one for the clipboard or the selection as it opens, and must get an
// answer. Returns its exit status, or -1 when it could not be started or ran past `ms`.
int RunAnsweringEvents(const std::string& commandLine, int ms = 120000);

// Runs one test of this program, disabled here (its name starts with DISABLED_), in a program
// of its own, and expects it to pass there. For a test that needs what an earlier test in
// the same program cannot give back (the desktop's print system, once a print to a file
// swapped it for wx's PostScript one) or that ends the program.
void ExpectPassesInOwnRun(const std::string& fullName);
