// The command field's history and completion keys.  The field edits its text
// itself and passes every key it has no use for to its owner, the main
// window's client; the four keys here come that way.
#include "ui/command_field.h"

#include <cstring>
#include <string>

#include "launch/command_completion.h"
#include "launch/command_history.h"
#include "platform/api/system_services.h"
#include "platform/session/search_path.h"
#include "ui/app_state.h"

namespace {

enum class FieldKey { none, older, newer, complete, completeBackwards };

// The flags are the low half of mp1 and the virtual key the high half of mp2. Shift+Tab counts as
// backwards whether it arrives as VK_TAB with KC_SHIFT or as VK_BACKTAB.
FieldKey fieldKeyOf(MPARAM mp1, MPARAM mp2) {
  const USHORT flags = SHORT1FROMMP(mp1);
  if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY) || (flags & (KC_CTRL | KC_ALT))) return FieldKey::none;
  const bool shift = (flags & KC_SHIFT) != 0;
  switch (SHORT2FROMMP(mp2)) {
    case VK_UP:
      return shift ? FieldKey::none : FieldKey::older;
    case VK_DOWN:
      return shift ? FieldKey::none : FieldKey::newer;
    case VK_TAB:
      return shift ? FieldKey::completeBackwards : FieldKey::complete;
    case VK_BACKTAB:
      return FieldKey::completeBackwards;
    default:
      return FieldKey::none;
  }
}

// The same short tone as a dialog's refusal.
void beep() {
  (void)DosBeep(100, 100);
}

// The selection comes back with its start in the low half and its end in the high half. The end
// serves as the cursor: a selection from 2 to 5 gives 5.
CommandFieldText fieldText() {
  char text[commandEntryLimit + 1] = "";
  WinQueryWindowText(appState.entryField, sizeof text, text);
  const ULONG selection = LONGFROMMR(WinSendMsg(appState.entryField, EM_QUERYSEL, MPVOID, MPVOID));
  return CommandFieldText{text, static_cast<size_t>(selection >> 16)};
}

// The text goes in first because the cursor is an offset into it; equal start and end leave
// nothing selected.
void showInField(const std::string& text, size_t cursor) {
  WinSetWindowText(appState.entryField, text.c_str());
  const auto at = static_cast<USHORT>(cursor);
  WinSendMsg(appState.entryField, EM_SETSEL, MPFROM2SHORT(at, at), MPVOID);
}

// With no command to show, the field keeps its text and the user hears a beep.
void recall(const std::optional<std::string>& command) {
  if (command)
    showInField(*command, command->size());
  else
    beep();
}

// completeCommand changes the local copy, which reaches the field only on completed. Of the other
// outcomes, noMatch beeps and notFollowed stays silent.
void complete(bool backwards) {
  CommandFieldText field = fieldText();
  const std::string searchPath = platform::programSearchPath();
  switch (completeCommand(field, commandEntryLimit, backwards, searchPath, platform::homeDirectory())) {
    case CompletionOutcome::completed:
      showInField(field.text, field.cursor);
      break;
    case CompletionOutcome::noMatch:
      beep();
      break;
    case CompletionOutcome::notFollowed:
      break;
  }
}

}  // namespace

bool recallOrCompleteCommand(MPARAM mp1, MPARAM mp2) {
  const FieldKey key = fieldKeyOf(mp1, mp2);
  // Returning false before anything is read or changed lets MainWindowProc report the key as
  // unhandled.
  if (key == FieldKey::none || appState.entryField == 0 || WinQueryFocus(HWND_DESKTOP) != appState.entryField)
    return false;
  switch (key) {
    case FieldKey::older:
      recall(recallOlderCommand(fieldText().text, commandEntryLimit));
      break;
    case FieldKey::newer:
      recall(recallNewerCommand());
      break;
    case FieldKey::complete:
    case FieldKey::completeBackwards:
      complete(key == FieldKey::completeBackwards);
      break;
    // Cannot be reached after the check above; it keeps the switch covering every FieldKey.
    case FieldKey::none:
      break;
  }
  return true;
}

// A command that failed to start is not remembered, but stepping through the history still ends.
void noteTypedCommandStart(const char* command, bool started) {
  if (started)
    rememberCommand(command, commandEntryLimit);
  else
    stopRecallingCommands();
}

// MainWindowProc calls this at every EN_CHANGE, so prepareCommandHistory must stand being called
// repeatedly.
void noteCommandFieldEdited() {
  prepareCommandHistory(commandEntryLimit);
}
