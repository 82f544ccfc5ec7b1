// Files that live beside the program's own executable.
#pragma once

#include <string>

#include "platform/api/os2_types.h"

// The full path of baseName and extension in the directory of the given
// module path: its drive ("X:" when the second character is ":") and its
// directory (up to the last "\" or "/"), then the name.  A "." goes before an
// extension that lacks one.  A result longer than CCHMAXPATH - 1 characters
// is not cut into another name: path is left empty, so that opening it fails,
// and the result is false.
bool buildProgramFilePath(const char* modulePath, const char* baseName, const char* extension,
                          char (&path)[CCHMAXPATH]);

// The same for the running executable, as DosQueryModuleName reports it; when
// that fails, the file the program was started by, where its first argument
// names it (platform::queryInvocationPath).
bool programFilePath(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]);

// Where one of the program's own files ("TARVO.CFG", "DEFAULT.QP") is read
// and written.  When the user can write the program's directory, both are the
// programFilePath above and nothing else is looked at.  When he cannot (the
// program is installed for everyone), or the directory holds a packaged
// install's defaults (keepInstalledDefaultsIn), the file is kept in his configuration
// directory (userConfigDirectory) under the same name: it is read from there
// when it exists there, and from the program's directory otherwise (a sample
// installed for everyone), and it is always written there.  The bytes are the
// same in either place.  A path that does not fit is left empty, and the
// result is false.
bool programFileToRead(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]);
// The same for writing; makes the configuration directory when the file goes
// there and it does not exist yet.
bool programFileToWrite(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]);
// The same place as programFileToWrite, without making anything: what a file
// dialog proposes before anything is saved.
bool programFileToPropose(const char* baseName, const char* extension, char (&path)[CCHMAXPATH]);
// Makes the configuration directory when path names a file directly in it
// and the program keeps its files there; any other path is left to its save,
// which fails where its directory is missing.  False when the directory was
// needed and could not be made.
bool prepareDirectoryToSave(const std::string& path);

// The directory the program's own files are written to, as programFileToWrite
// chooses it (without a final "/"): the program's directory or the user's
// configuration directory.  Two Tarvos with the same one share their
// settings.  Nothing is made; empty when the program's path is not known.
std::string settingsDirectory();

// A packaged build's program, installed in a directory whose path ends in
// installedDirectory ("libexec/tarvo"), treats the files there as defaults
// for everyone: they are only read, whoever runs it (root, who could write
// them, included), and every user's own files go to his configuration
// directory.  The same build run from anywhere else (its build tree) keeps
// them beside itself.  Null forgets it.
void keepInstalledDefaultsIn(const char* installedDirectory);

// "$XDG_CONFIG_HOME/tarvo" when that variable holds an absolute path, else
// "$HOME/.config/tarvo" (the home from the password database when HOME is not
// set); empty when neither is known.
std::string userConfigDirectory();
