// The stored default scanner: one line holding the SANE device name, in
// $XDG_CONFIG_HOME/kvdsm/default-source (~/.config when unset). Shared by the source
// manager and the scan helper program.
#pragma once

#include <string>

namespace scanning {

std::string DefaultSourcePath();
// Empty when the file is missing or unreadable: the first device is used then.
std::string ReadDefaultSource();
// Written to a sibling temporary file and renamed; folder 0700, file 0600.
bool WriteDefaultSource(const std::string& deviceName);

}  // namespace scanning
