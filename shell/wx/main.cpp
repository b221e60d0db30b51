#include "shell/wx/KorvalisApp.h"
#include "platform/memory_tuning.h"

wxIMPLEMENT_APP_NO_MAIN(CKorvalisApp);

int main(int argc, char** argv) {
  TuneAllocatorForLargeImages();
  return wxEntry(argc, argv);
}
