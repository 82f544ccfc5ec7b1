// What the window tests share: a fresh headless window system per test, a
// window class whose procedure records what it receives and can be told what
// to do with each message, and a small resource module of the tests' own.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/api/pm_win.h"
#include "platform/api/resources.h"
#include "platform/backends/headless/headless_driver.h"

namespace window_test {

struct Received {
  HWND hwnd;
  ULONG msg;
  ULONG mp1;
  ULONG mp2;
};

// Everything the recording procedure received, in order.
inline std::vector<Received>& received() {
  static std::vector<Received> log;
  return log;
}

// Called for each message the recording procedure gets; returns true with
// result set when it handled the message.
using Reaction = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT&)>;
inline Reaction& reaction() {
  static Reaction r;
  return r;
}

inline MRESULT RecordingWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  received().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
  MRESULT result = 0;
  if (reaction() && reaction()(hwnd, msg, mp1, mp2, result)) return result;
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    WinFillRect(hps, &r, SYSCLR_WINDOW);
    WinEndPaint(hps);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The messages of one number the window received, in order.
inline std::vector<Received> receivedOf(ULONG msg, HWND hwnd = 0) {
  std::vector<Received> out;
  for (const Received& r : received())
    if (r.msg == msg && (hwnd == 0 || r.hwnd == hwnd)) out.push_back(r);
  return out;
}

inline const char* const kClassName = "Recorder";

// The menu bar used by the tests: a submenu in a submenu, a separator, and
// a head that shares its id with an item, as the program's own menu has.
inline const platform::MenuItemTemplate kMenuItems[] = {
    {0, "~File", 100, MIS_TEXT | MIS_SUBMENU, 0},      {1, "~Open...", 101, MIS_TEXT, 0},
    {1, nullptr, 0xFFFF, MIS_SEPARATOR, MIA_DISABLED}, {1, "~Exit...", 103, MIS_TEXT, 0},
    {0, "~Pick", 300, MIS_TEXT | MIS_SUBMENU, 0},      {1, "Not Defined ~1", 301, MIS_TEXT, 0},
    {1, "Edit", 350, MIS_TEXT | MIS_SUBMENU, 0},       {2, "Edit Entry #1", 351, MIS_TEXT, 0},
    {0, "~Help", 400, MIS_TEXT | MIS_SUBMENU, 0},      {1, "~About", 400, MIS_TEXT, 0},
};
inline const platform::MenuTemplate kMenus[] = {{1, 437, kMenuItems, std::size(kMenuItems)}};

inline const platform::PresParamTemplate kFont[] = {{PP_FONTNAMESIZE, "10.Courier", 0}};
inline const platform::PresParamTemplate kColour[] = {{PP_FOREGROUNDCOLOR, nullptr, 0x00960101}};

// Dialog 10: OK (default) and Cancel, a group box with three radio buttons,
// a check box, a spin button, an entry field without control data, a
// bitmap and a static with presentation parameters.
inline const platform::DialogItemTemplate kDialogItems[] = {
    {WC_BUTTON, "OK", 0x80020400, 10, 4, 50, 14, DID_OK, nullptr, 0},
    {WC_BUTTON, "Cancel", 0x80020000, 70, 4, 50, 14, DID_CANCEL, nullptr, 0},
    {WC_STATIC, "Kind", 0x80012002, 4, 24, 120, 50, 20, nullptr, 0},
    {WC_BUTTON, "One", 0x80020004, 10, 54, 60, 10, 21, nullptr, 0},
    {WC_BUTTON, "Two", 0x80020004, 10, 42, 60, 10, 22, nullptr, 0},
    {WC_BUTTON, "Three", 0x80020004, 10, 30, 60, 10, 23, nullptr, 0},
    {WC_BUTTON, "Enabled", 0x80030002, 130, 54, 40, 10, 30, nullptr, 0},
    {WC_SPINBUTTON, "Sample", 0x80030115, 130, 30, 30, 12, 31, nullptr, 0},
    {WC_ENTRYFIELD, "", 0x8003000C, 10, 80, 180, 9, 40, nullptr, 0},
    {WC_STATIC, "\xFF\x58\x02", 0x80010004, 200, 80, 22, 16, 600, nullptr, 0},
    {WC_STATIC, "Name", 0x80012501, 200, 60, 40, 10, 41, kFont, 1},
    {WC_STATIC, "Address", 0x80012001, 200, 50, 40, 10, 42, kColour, 1},
};
inline const platform::DialogTemplate kDialogs[] = {
    {10, 0, 437, 1, 0xFFFF, "Test Dialog", 0x94000080, 3, 12, 16, 240, 100, 100, kDialogItems,
     std::size(kDialogItems)},
};
inline const BYTE kBitmapBytes[4] = {'B', 'A', 0, 0};
inline const BYTE kPointerBytes[4] = {'B', 'A', 0, 0};
inline const platform::BinaryResource kBinaries[] = {
    {RT_BITMAP, 600, kBitmapBytes, sizeof kBitmapBytes},
    {RT_POINTER, 1, kPointerBytes, sizeof kPointerBytes},
};
inline const platform::ResourceModule kModule{kMenus,    std::size(kMenus),   kDialogs, std::size(kDialogs),
                                              kBinaries, std::size(kBinaries)};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::reset();
    platform::setProgramResourceModule(&kModule);
    received().clear();
    reaction() = nullptr;
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    ASSERT_TRUE(WinRegisterClass(hab, kClassName, RecordingWindowProc, CS_SIZEREDRAW, 4));
  }
  void TearDown() override {
    reaction() = nullptr;
    platform::headless::reset();
  }

  // A main window as the program makes it: title bar, system menu, menu
  // bar 1, border, icon; placed, shown and activated.
  HWND createMainWindow(HWND* client, ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_MINBUTTON |
                                                    FCF_BORDER | FCF_TASKLIST | FCF_ICON) {
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kClassName, "Main", 0, 0, 1, client);
    WinSetWindowPos(frame, HWND_TOP, 256, 256, 467, 81,
                    SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
    return frame;
  }

  HAB hab = 0;
  HMQ hmq = 0;
};

}  // namespace window_test
