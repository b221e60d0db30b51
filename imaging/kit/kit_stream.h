// Byte streams the readers and writers work on: files or memory, with an exact logical
// position. Readers leave the position right after their own data, because the pattern
// file reads its next field straight after an embedded picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct Source;
struct Destination;
using SourceHandle = Source*;
using DestinationHandle = Destination*;

// Opens a regular file for reading (FIFOs and devices are refused so a read cannot hang).
// Null with the error set on failure.
[[nodiscard]] SourceHandle OpenFileSource(const std::string& path);
// A source over a copy of the given bytes.
[[nodiscard]] SourceHandle OpenMemorySource(const void* bytes, std::size_t count);
void CloseSource(SourceHandle source);  // null is ignored

// Reads up to `count` bytes; returns how many were read (short at the end of the data).
std::size_t ReadSource(SourceHandle source, void* buffer, std::size_t count);
// origin 0: from the start, 1: from the current position, 2: from the end.
bool SeekSource(SourceHandle source, std::int64_t offset, int origin);
std::int64_t TellSource(SourceHandle source);
std::int64_t SourceSize(SourceHandle source);
// The path the source was opened on (empty for memory sources).
const std::string& SourcePath(SourceHandle source);

enum DestinationFlags : int {
  kDestTruncate = 0,   // create, or empty an existing file
  kDestExclusive = 1,  // create a new file only; never follow a link
  // Write a temporary file beside the path and rename it over the path on close. A path
  // that is a symbolic link (or a chain of them) is followed to the file it names, which is
  // replaced in its own folder: the link stays a link. Opening also removes the temporary
  // files that earlier saves of the same path, killed before their rename, left beside it.
  kDestAtomicReplace = 2,
};

[[nodiscard]] DestinationHandle OpenFileDestination(const std::string& path, int flags);
[[nodiscard]] DestinationHandle OpenMemoryDestination();
// All bytes are written or false is returned.
[[nodiscard]] bool WriteDestination(DestinationHandle dest, const void* bytes, std::size_t count);
std::int64_t TellDestination(DestinationHandle dest);
// The bytes written so far to a memory destination (empty for files).
const std::vector<std::uint8_t>& GetMemoryDestinationBytes(DestinationHandle dest);
// Flushes and closes. False when anything failed on the way, including the final flush,
// fsync or rename; an atomic destination then leaves the old file untouched.
bool CloseDestination(DestinationHandle dest);
// Closes without committing: an atomic destination removes its temporary file.
void AbortDestination(DestinationHandle dest);

}  // namespace kit
