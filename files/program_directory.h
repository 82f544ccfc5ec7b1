// Files that live beside the program's own executable.
#pragma once

#include "platform/os2_types.h"

// The full path of baseName and extension in the directory of the given
// module path: its drive ("X:" when the second character is ":") and its
// directory (up to the last "\" or "/"), then the name.  A "." goes before an
// extension that lacks one.  A result longer than CCHMAXPATH - 1 characters
// is not cut into another name: path is left empty, so that opening it fails,
// and the result is false.
bool buildProgramFilePath(const char* modulePath, const char* baseName, const char* extension,
                          char (&path)[CCHMAXPATH]);

// The same for the running executable, as DosQueryModuleName reports it; when
// that fails, the directory of the path the program was started by.
bool programFilePath(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]);
