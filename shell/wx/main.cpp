#include "shell/wx/KorvalisApp.h"
#include "platform/memory_tuning.h"
#include "shell/StartUp.h"

#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(CKorvalisApp);

int main(int argc, char** argv) {
  TuneAllocatorForLargeImages();
  // Before GTK starts: it reads the request once, when it opens the display.
  shell::SkipOpenGlAtStartUp();
  // wx answers -1 when start-up fails (a pattern named on the command line that cannot be
  // opened): the program ends with the usual failure status.
  return wxEntry(argc, argv) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
