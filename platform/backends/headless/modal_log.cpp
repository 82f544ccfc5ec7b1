/*
 * Keeps three process-wide lists: the message boxes shown, the file dialogs shown, and the answers
 * waiting for file dialogs. The two logs are appended to and handed out by reference, so a caller
 * who keeps the reference also sees later entries, until a forget function empties the list.
 * Answers leave in the order they were queued, one for each takeFileDialogAnswer.
 */
#include "platform/backends/headless/modal_log.h"

namespace platform {
namespace {

std::vector<ShownMessageBox>& messageBoxLog() {
  static std::vector<ShownMessageBox> log;
  return log;
}

std::vector<ShownFileDialog>& fileDialogLog() {
  static std::vector<ShownFileDialog> log;
  return log;
}

std::deque<FileDialogAnswer>& fileDialogAnswers() {
  static std::deque<FileDialogAnswer> answers;
  return answers;
}

}  // namespace

const std::vector<ShownMessageBox>& shownMessageBoxes() {
  return messageBoxLog();
}
void forgetShownMessageBoxes() {
  messageBoxLog().clear();
}
void recordMessageBox(const ShownMessageBox& box) {
  messageBoxLog().push_back(box);
}

const std::vector<ShownFileDialog>& shownFileDialogs() {
  return fileDialogLog();
}
void forgetShownFileDialogs() {
  fileDialogLog().clear();
}
void recordFileDialog(const ShownFileDialog& dialog) {
  fileDialogLog().push_back(dialog);
}

void queueFileDialogAnswer(const FileDialogAnswer& answer) {
  fileDialogAnswers().push_back(answer);
}

FileDialogAnswer takeFileDialogAnswer() {
  auto& answers = fileDialogAnswers();
  if (answers.empty()) return FileDialogAnswer{true, false, {}};
  FileDialogAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

// The pointer leads into the queue itself, so it must not be used after that answer is taken or
// the queue is emptied.
const FileDialogAnswer* peekFileDialogAnswer() {
  auto& answers = fileDialogAnswers();
  return answers.empty() ? nullptr : &answers.front();
}

void forgetFileDialogAnswers() {
  fileDialogAnswers().clear();
}

}  // namespace platform
