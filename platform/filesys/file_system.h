// Files as the program sees them: read an existing file, or replace a file's
// whole contents without ever losing the old ones.  Results are the platform's
// return codes (NO_ERROR, ERROR_FILE_NOT_FOUND, ERROR_DISK_FULL...).
#pragma once

#include <string>

#include "platform/api/os2_types.h"

namespace platform {

typedef int FileHandle;
constexpr FileHandle NO_FILE = -1;

// Opens an existing ordinary file.  Directories, pipes and devices are
// refused (ERROR_ACCESS_DENIED): reading one would fail or never end.
APIRET openFileForReading(const char* path, FileHandle* file);
// Up to size bytes; *bytesRead is 0 at the end of the file.
APIRET readFile(FileHandle file, void* buffer, ULONG size, ULONG* bytesRead);
APIRET closeFile(FileHandle file);

// A replacement in progress: the new contents go to a temporary file in the
// target's directory, and only a commit that has written and synced all of
// them renames it over the target.  Until then, and after any failure, the
// target is exactly as it was.  A symbolic link that may be followed
// (resolveSaveTarget) is written through: the file it leads to is replaced,
// the link stays.  The fields belong to the platform.
//
// Where the file system has unnamed files (O_TMPFILE), the temporary file has
// no name until the commit links it in just before the rename, so a process
// killed on the way leaves nothing behind.  Elsewhere it is a hidden
// ".tarvo-XXXXXX" beside the target; one that a killed process left there is
// removed by the next replacement in that directory once it is a minute old
// (STALE_TEMPORARY_SECONDS) and plainly ours: an ordinary file of this user
// with one link, no special permission bits, and a name of that form.
struct FileReplacement {
  std::string targetPath;     // the file to replace, links resolved
  std::string temporaryPath;  // the named temporary file, until the rename; empty while unnamed
  FileHandle temporary = NO_FILE;
  APIRET error = NO_ERROR;  // the first failure; the commit reports it
};

constexpr int STALE_TEMPORARY_SECONDS = 60;

// Whether a directory entry's name is of the form our temporary files take.
bool isTemporaryFileName(const std::string& name);

// Makes the temporary file, with the target's permission bits (or, for a new
// file, newFileMode less the process's creation mask).  Fails when the target
// cannot be written by us, is not an ordinary file, or its directory takes no
// new file.
APIRET beginFileReplacement(const char* path, FileReplacement* replacement, ULONG newFileMode = 0666);
// Writes all of data, or records the failure.
APIRET writeFileReplacement(FileReplacement* replacement, const void* data, ULONG size);
// Syncs, closes and renames over the target; on any failure (also one of an
// earlier write) removes the temporary file and gives the failure.  The
// replacement is finished either way.
APIRET commitFileReplacement(FileReplacement* replacement);
// Removes the temporary file; the target stays as it was.
void abandonFileReplacement(FileReplacement* replacement);

// The file that a replacement of path writes: path itself, or, where path is
// a symbolic link, the file it leads to, when the link may be followed.  A
// link is followed only when it is the user's own and its directory is
// neither writable by everyone nor sticky (the kernel's protected-symlinks
// rule, stricter and applied whatever the sysctl says); any other link as
// the final name refuses the save (ERROR_ACCESS_DENIED) and stays, with its
// target, as it was.
APIRET resolveSaveTarget(const char* path, std::string* target);

// All of it at once.
APIRET replaceFileContents(const char* path, const void* data, ULONG size, ULONG newFileMode = 0666);
// All of it at once, the new file getting exactly mode (less nothing),
// whatever the old one's permission bits were: for a file whose contents
// only its owner may read.
APIRET replaceFileContentsWithMode(const char* path, const void* data, ULONG size, ULONG mode);

}  // namespace platform
