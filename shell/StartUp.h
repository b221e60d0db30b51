// The parts of start-up that need no window: the Patterns folder with its two links, and
// the file named on the command line.
#pragma once

#include <string>
#include <vector>

namespace shell {

// The links start-up puts in the Patterns folder, name and target.
struct PatternsLink {
  std::string name;
  std::string target;
};
std::vector<PatternsLink> PatternsLinks(const std::string& programFolder);

// Creates the Patterns folder (an existing one is fine) and, in it, each link whose target
// exists and whose name is free. Nothing here stops start-up: failures are ignored.
void PreparePatternsFolder(const std::string& patternsFolder, const std::string& programFolder);

// Makes a write beyond the file-size limit (ulimit -f) fail with EFBIG, which a save reports
// as it does a full disk, where the default SIGXFSZ would end the program on the spot, the
// unsaved pattern lost and the half-written file left behind. Called first thing at start-up.
void IgnoreFileSizeLimitSignal();

// Takes the paper size of the user's environment (LC_ALL, LC_PAPER, LANG, as the C library
// reads them), which the print system offers and counts pages on. Only that category: numbers
// keep the C format that pattern files and typed sizes are read and written in. A locale that
// is not installed, or that names no paper, leaves the C locale's paper. Returns the locale
// now in force for the paper.
std::string TakePaperFromEnvironment();

// GTK looks for OpenGL when it opens the display, which loads the whole GL driver stack (a
// third of start-up on a machine with a software renderer), although nothing in this program
// draws with OpenGL. Called before GTK starts, this asks it not to (GDK_GL=disable) unless the
// user's environment already says what GTK is to do with OpenGL; returns whether it asked.
bool SkipOpenGlAtStartUp();
// Takes that request back once GTK has read it (it reads it when it starts), so that programs
// started from here (mail, the browser, help) are not started without OpenGL. A variable the
// user set is never touched.
void EndOpenGlSkip();

// The first argument that is not an option ("-..."), or empty.
std::string CommandLineFile(const std::vector<std::string>& args);

}  // namespace shell
