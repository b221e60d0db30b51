// Leak-checker suppressions for the targets that draw text. Font libraries keep their
// configuration and caches for the life of the process and never free them; text loads them
// once, and without these lines the leak checker stops the run on the first input that draws
// text. Include in exactly one file of a target (each target is its own program).
#pragma once

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libcairo.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libfreetype.so\n";
}
