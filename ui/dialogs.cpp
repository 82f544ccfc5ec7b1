#include "ui/dialogs.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "files/settings.h"
#include "launch/quick_pick.h"
#include "platform/api/system_services.h"
#include "resources/resource_ids.h"
#include "ui/app_state.h"

namespace {

bool isChecked(HWND dialog, USHORT button) {
  return LONGFROMMR(WinSendDlgItemMsg(dialog, button, BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
}

void check(HWND dialog, USHORT button) {
  WinSendDlgItemMsg(dialog, button, BM_SETCHECK, MPFROMSHORT(1), MPVOID);
}

// --- Edit Program Properties ------------------------------------------------

// The longest text each entry field may hold: what OK can store in the
// field behind it with its NUL.  The caption and arguments keep the last byte
// of their 30-byte fields unwritten, as the dialog has always stored them.
constexpr USHORT captionLimit = 28;
constexpr USHORT pathNameLimit = 259;
constexpr USHORT argumentsLimit = 28;

// Shows a fixed text field in an entry field.  A field from a foreign file
// may hold no NUL, so its text ends at the field's end.
template <size_t N>
void showField(HWND dialog, USHORT id, const char (&field)[N], USHORT limit) {
  const HWND entry = WinWindowFromID(dialog, id);
  WinSendMsg(entry, EM_SETTEXTLIMIT, MPFROMSHORT(limit), MPVOID);
  WinSetWindowText(entry, fieldText(field, N).c_str());
}

// Stores an entry field's text into a fixed field: at most limit bytes and
// a NUL; the bytes behind the NUL keep what they held.
template <size_t N>
void storeField(HWND dialog, USHORT id, char (&field)[N], USHORT limit) {
  const LONG bufferLength = std::min<LONG>(limit + 1, static_cast<LONG>(N));
  WinQueryWindowText(WinWindowFromID(dialog, id), bufferLength, field);
}

constexpr USHORT appTypeButtons[] = {IDC_EDIT_PMAPP, IDC_EDIT_FULLSCREENVDM, IDC_EDIT_WINDOWEDVDM,
                                     IDC_EDIT_DEFAULTSESSION};

// The dialog is opened only for an entry 1..5; anything else finds no entry
// to show or store.
bool editIndexNamesAnEntry() {
  return appState.editIndex >= 1 && appState.editIndex <= QUICKPICK_ENTRIES;
}

void fillEditEntryDialog(HWND dialog) {
  if (!editIndexNamesAnEntry()) return;
  const QuickPickEntry& entry = quickPickEntry(appState.editIndex);
  if (entry.appType >= 0 && entry.appType <= 3) check(dialog, appTypeButtons[entry.appType]);
  showField(dialog, IDC_EDIT_CAPTION, entry.caption, captionLimit);
  showField(dialog, IDC_EDIT_PATHNAME, entry.pathName, pathNameLimit);
  showField(dialog, IDC_EDIT_ARGUMENTS, entry.arguments, argumentsLimit);
}

// A type is stored only when one of the buttons is set, so an entry whose
// type the dialog does not show keeps it.
bool storeEditEntryDialog(HWND dialog) {
  if (!editIndexNamesAnEntry()) return true;
  QuickPickEntry& entry = quickPickEntry(appState.editIndex);
  storeField(dialog, IDC_EDIT_CAPTION, entry.caption, captionLimit);
  storeField(dialog, IDC_EDIT_PATHNAME, entry.pathName, pathNameLimit);
  storeField(dialog, IDC_EDIT_ARGUMENTS, entry.arguments, argumentsLimit);
  for (LONG type = 0; type < 4; ++type) {
    if (isChecked(dialog, appTypeButtons[type])) {
      entry.appType = type;
      break;
    }
  }
  return true;
}

// --- Options ------------------------------------------------------------------

// The spin button offers 0 to 60 seconds.
constexpr LONG floatIntervalLow = 0;
constexpr LONG floatIntervalHigh = 60;

void fillGeneralOptionsDialog(HWND dialog) {
  WinSendDlgItemMsg(dialog, IDC_FLOAT_ENABLED, BM_SETCHECK,
                    MPFROMSHORT(static_cast<USHORT>(settings.floatEnabled & 0xFFFF)), MPVOID);
  const HWND spin = WinWindowFromID(dialog, IDC_FLOAT_INTERVAL);
  // Without its spin button the dialog still opens; the beep is the only
  // sign, and the interval is then left as it is.
  if (spin == 0) (void)DosBeep(100, 100);
  WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(floatIntervalHigh), MPFROMLONG(floatIntervalLow));
  WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(static_cast<ULONG>(settings.floatInterval)), MPVOID);
}

// The interval the user typed, when it is not one the spin button offers:
// the nearest it does (a number past 60 gives 60), or for a text that is no
// number the value shown before.
std::optional<LONG> refusedFloatInterval(HWND spin) {
  LONG value = 0;
  if (LONGFROMMR(WinSendMsg(spin, SPBM_QUERYVALUE, MPFROMP(&value), MPFROM2SHORT(0, SPBQ_DONOTUPDATE))))
    return std::nullopt;
  char text[16] = "";
  WinQueryWindowText(spin, sizeof text, text);
  const bool negative = text[0] == '-';
  const char* digits = text + (negative ? 1 : 0);
  if (*digits == '\0' || std::strspn(digits, "0123456789") != std::strlen(digits)) return value;
  return negative ? floatIntervalLow : floatIntervalHigh;
}

// The new values take effect before the dialog closes: the frame's window
// procedure starts, restarts or stops the float timer from them.  An
// interval outside 0 to 60 is refused, as an entry field refuses what does
// not fit: a beep, the nearest valid value in the field, and the dialog
// stays for the user to see it and press OK again.
bool storeGeneralOptionsDialog(HWND dialog) {
  const HWND spin = WinWindowFromID(dialog, IDC_FLOAT_INTERVAL);
  if (spin != 0) {
    if (const std::optional<LONG> nearest = refusedFloatInterval(spin)) {
      WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(static_cast<ULONG>(*nearest)), MPVOID);
      WinSetFocus(HWND_DESKTOP, spin);
      (void)DosBeep(100, 100);
      return false;
    }
  }
  // Buffer size 0: the value comes back as a 32-bit integer, and only when
  // the spin button holds a valid one.
  (void)WinSendDlgItemMsg(dialog, IDC_FLOAT_INTERVAL, SPBM_QUERYVALUE, MPFROMP(&settings.floatInterval),
                          MPFROM2SHORT(0, SPBQ_UPDATEIFVALID));
  settings.floatEnabled = static_cast<LONG>(
      LONGFROMMR(WinSendDlgItemMsg(dialog, IDC_FLOAT_ENABLED, BM_QUERYCHECK, MPVOID, MPVOID)));
  WinSendMsg(appState.frameWindow, UM_APPLYFLOAT, MPVOID, MPVOID);
  return true;
}

// --- Tarvo Options ----------------------------------------------------------------

void fillSessionOptionsDialog(HWND dialog) {
  check(dialog, settings.sessionOption == 0 ? IDC_SESSION_DOSWINDOW : IDC_SESSION_SYSTEMWINDOW);
}

bool storeSessionOptionsDialog(HWND dialog) {
  if (isChecked(dialog, IDC_SESSION_DOSWINDOW))
    settings.sessionOption = 0;
  else if (isChecked(dialog, IDC_SESSION_SYSTEMWINDOW))
    settings.sessionOption = 1;
  return true;
}

// The scheme all three dialogs share: fill at WM_INITDLG, store on OK, end
// with 1 on OK and Cancel alike; other commands, and an OK whose values are
// refused, leave the dialog open.
MRESULT runDataDialog(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, void (*fill)(HWND), bool (*store)(HWND)) {
  switch (msg) {
    case WM_INITDLG:
      fill(hwnd);
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
          if (store(hwnd)) WinDismissDlg(hwnd, 1);
          return 0;
        case DID_CANCEL:
          WinDismissDlg(hwnd, 1);
          return 0;
        default:
          return 0;
      }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

MRESULT EditEntryDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return runDataDialog(hwnd, msg, mp1, mp2, fillEditEntryDialog, storeEditEntryDialog);
}

MRESULT GeneralOptionsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return runDataDialog(hwnd, msg, mp1, mp2, fillGeneralOptionsDialog, storeGeneralOptionsDialog);
}

MRESULT SessionOptionsDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return runDataDialog(hwnd, msg, mp1, mp2, fillSessionOptionsDialog, storeSessionOptionsDialog);
}
