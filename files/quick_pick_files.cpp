#include "files/quick_pick_files.h"

#include <cstring>
#include <string>

#include "files/program_directory.h"
#include "files/settings.h"
#include "files/text_mode_file.h"
#include "launch/quick_pick.h"
#include "platform/api/pm_file_dialog.h"
#include "platform/api/pm_win.h"

namespace {

// The dialog's title is a PSZ; the dialog only reads it.
char openTitle[] = "Open QuickPick File";
char saveTitle[] = "Save QuickPick File";

// The name the dialog starts with, in the directory where Tarvo keeps
// "DEFAULT.QP": beside the program, or in the user's configuration directory
// when the program's directory cannot be written.  Nothing is made for it
// until something is saved there.  So Save as with the proposed name writes
// the file the next start reads.  A directory too long to share the field with
// the name is left out, and the dialog starts where the process is.
std::string startingName(const char* name) {
  char path[CCHMAXPATH];
  if (!programFileToPropose("DEFAULT", ".QP", path)) return name;
  std::string directory(path);
  directory.erase(directory.find_last_of("\\/") + 1);
  const std::string full = directory + name;
  return full.size() < CCHMAXPATH ? full : std::string(name);
}

// A fresh record for each call: every field zero but these.
void prepareFileDialog(FILEDLG& dialog, ULONG fl, PSZ title, const char* initialName) {
  std::memset(&dialog, 0, sizeof dialog);
  dialog.cbSize = FILEDLG_CB;
  dialog.fl = fl;
  dialog.pszTitle = title;
  const std::string initial = startingName(initialName);
  std::memcpy(dialog.szFullFile, initial.c_str(), initial.size() + 1);
}

// The name the user chose, if any.  A name that fills the whole
// field without a NUL is no name at all.
bool chosenFile(HWND owner, FILEDLG& dialog, std::string* name) {
  if (WinFileDlg(HWND_DESKTOP, owner, &dialog) == 0 || dialog.lReturn != DID_OK) return false;
  const size_t length = strnlen(dialog.szFullFile, sizeof dialog.szFullFile);
  if (length == sizeof dialog.szFullFile) return false;
  name->assign(dialog.szFullFile, length);
  return true;
}

void readTable(TextModeFile& file) {
  // However much data there is, it fills the table from the start; the rest
  // of the table keeps its bytes.
  (void)file.readItem(&quickPickTable, sizeof quickPickTable);
  (void)file.close();  // read only: a failing close loses nothing
}

}  // namespace

LONG loadStartupFiles() {
  loadDefaultQuickPickFile();
  loadSettings();
  return 1;
}

void loadDefaultQuickPickFile() {
  char path[CCHMAXPATH];
  // A path that does not fit is left empty, and its open fails like any other.
  (void)programFileToRead("DEFAULT", ".QP", path);
  TextModeFile file;
  if (!file.openForReading(path)) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Could not load default file 'DEFAULT.QP'", "Load Initial Menu",
                  0, MB_OK | MB_ERROR);
    return;
  }
  readTable(file);
}

LONG openQuickPickFile(HWND owner) {
  FILEDLG dialog;
  prepareFileDialog(dialog, FDS_CENTER | FDS_OPEN_DIALOG, openTitle, "*.QP");
  std::string name;
  if (!chosenFile(owner, dialog, &name)) return 0;
  TextModeFile file;
  if (!file.openForReading(name.c_str())) return 0;
  readTable(file);
  return 1;
}

void saveQuickPickFile(HWND owner) {
  FILEDLG dialog;
  prepareFileDialog(dialog, FDS_CENTER | FDS_SAVEAS_DIALOG, saveTitle, "DEFAULT.QP");
  std::string name;
  if (!chosenFile(owner, dialog, &name)) return;
  TextModeFile file;
  // The configuration directory is made for the first file saved in it; a
  // directory that cannot be made fails the open, and the box says so.
  (void)prepareDirectoryToSave(name);
  bool saved = file.openForWriting(name.c_str());
  if (saved) {
    // A failed write is remembered by the file, and close reports it.
    (void)file.writeItem(&quickPickTable, sizeof quickPickTable);
    saved = file.close();
  }
  if (!saved) {
    const std::string text = "Error saving QuickPick file '" + name + "'. The file was not saved.";
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text.c_str(), saveTitle, 0, MB_OK | MB_ERROR);
  }
}
