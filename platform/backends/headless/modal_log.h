// What the modal services have shown, for tests and for the headless backend:
// every message box and file dialog, in order, with copies of their texts;
// and the answers queued for file dialogs that no person will see.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/api/os2_types.h"

namespace platform {

struct ShownMessageBox {
  HWND parent = 0;
  HWND owner = 0;
  std::string text;
  std::string caption;
  ULONG id = 0;
  ULONG style = 0;
};

const std::vector<ShownMessageBox>& shownMessageBoxes();
void forgetShownMessageBoxes();
void recordMessageBox(const ShownMessageBox& box);

struct ShownFileDialog {
  HWND parent = 0;
  HWND owner = 0;
  ULONG cbSize = 0;
  ULONG fl = 0;
  bool titleIsNull = true;
  std::string title;
  std::string initialFullFile;
  // True when every field other than cbSize, fl, pszTitle and szFullFile was zero.
  bool otherFieldsZero = false;
};

const std::vector<ShownFileDialog>& shownFileDialogs();
void forgetShownFileDialogs();
void recordFileDialog(const ShownFileDialog& dialog);

// How a file dialog that nobody sees is answered: the user picks fullFile
// (ok) or presses Cancel; ran false makes WinFileDlg itself fail (result 0).
struct FileDialogAnswer {
  bool ran = true;
  bool ok = false;
  std::string fullFile;
};

void queueFileDialogAnswer(const FileDialogAnswer& answer);
// The next queued answer; Cancel when none is queued.
FileDialogAnswer takeFileDialogAnswer();
// The next queued answer without taking it; nullptr when none is queued.
const FileDialogAnswer* peekFileDialogAnswer();
void forgetFileDialogAnswers();

}  // namespace platform
