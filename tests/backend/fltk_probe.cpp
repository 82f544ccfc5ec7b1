// A small program of the backend tests' own, built on the platform layer and
// the desktop backend: a frame like the launcher's (menu 1, pointer 1, an
// entry field of 50 characters) whose client reports on standard output what
// reaches it, and the program's dialogs with procedures that report what the
// user chose.  The tests drive it with xdotool on an Xvfb server.
//
//   fltk_probe [--raise-ms N] [--dialog ID] [--box [--box-style HEX] [--box-caption TEXT] [--box-text TEXT]]
//              [--file open|save [--file-name NAME]] [--help]
//
// --raise-ms starts a timer that raises the frame every N ms (as the float
// timer does); --dialog, --box, --file and --help open that window as soon as
// the frame is up.  The frame's, each dialog's and the message box's layout
// are reported as "layout" lines once they are open.  Keys on the client: F2 a message box, F3 the Open file
// dialog, F4 the Save file dialog, F5 help, F6 a beep.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/api/pm_file_dialog.h"
#include "platform/api/pm_help.h"
#include "platform/api/pm_win.h"
#include "platform/api/system_services.h"
#include "resources/program_resources.h"

namespace {

constexpr ULONG UM_START = WM_USER + 1;
constexpr ULONG TID_RAISE = 2;
constexpr ULONG TID_BOX_LAYOUT = 3;

HAB hab;
HWND frame, client, entry, helpInstance;
ULONG raiseMs = 0;
ULONG startDialog = 0;
bool startBox = false, startHelp = false;
ULONG boxStyle = MB_OK | MB_ERROR | MB_MOVEABLE;
std::string boxCaption = "Probe Box";
std::string boxText = "The probe's box: a text long enough to be wrapped over two lines or more.";
std::string startFile;
std::string fileName;   // the file dialog's initial name, when given
std::string entryText;  // the entry field's text at creation, when given
int timerTicks = 0;

void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Every control's rectangle in its top-level window (the controls of a
// frame's client too), and the window's frame, in pels with the platform's
// lower-left origin, from the frame's corner: the tests find them on the
// screen.
void reportItems(HWND parent, const char* name, long dx, long dy) {
  for (HWND child = WinQueryWindow(parent, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT)) {
    SWP s;
    WinQueryWindowPos(child, &s);
    say("layout %s item %u %ld %ld %ld %ld", name, unsigned(WinQueryWindowUShort(child, QWS_ID)),
        dx + long(s.x), dy + long(s.y), long(s.cx), long(s.cy));
    reportItems(child, name, dx + long(s.x), dy + long(s.y));
  }
}

void reportLayout(HWND window, const char* name) {
  SWP f;
  WinQueryWindowPos(window, &f);
  say("layout %s frame %ld %ld %ld %ld", name, long(f.x), long(f.y), long(f.cx), long(f.cy));
  reportItems(window, name, 0, 0);
}

void reportLayout(HWND dialog, ULONG id) {
  reportLayout(dialog, std::to_string(id).c_str());
}

LONG interval = 30, floatEnabled = 1, sessionOption = 0;

MRESULT OptionsProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      WinSendDlgItemMsg(hwnd, 101, BM_SETCHECK, MPFROMSHORT(USHORT(floatEnabled)), 0);
      HWND spin = WinWindowFromID(hwnd, 103);
      WinSendMsg(spin, SPBM_SETLIMITS, MPFROMLONG(60), MPFROMLONG(0));
      WinSendMsg(spin, SPBM_SETCURRENTVALUE, MPFROMLONG(interval), 0);
      reportLayout(hwnd, 1100);
      break;
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        WinSendDlgItemMsg(hwnd, 103, SPBM_QUERYVALUE, MPFROMP(&interval), 0);
        floatEnabled = LONG(LONGFROMMR(WinSendDlgItemMsg(hwnd, 101, BM_QUERYCHECK, 0, 0)));
        say("dialog 1100 ok enabled=%ld interval=%ld", long(floatEnabled), long(interval));
        WinDismissDlg(hwnd, 1);
      } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        say("dialog 1100 cancel");
        WinDismissDlg(hwnd, 1);
      }
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT SessionProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSendDlgItemMsg(hwnd, sessionOption == 0 ? 102 : 103, BM_SETCHECK, MPFROMSHORT(1), 0);
      reportLayout(hwnd, 1200);
      break;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        if (LONGFROMMR(WinSendDlgItemMsg(hwnd, 102, BM_QUERYCHECK, 0, 0)) == 1)
          sessionOption = 0;
        else if (LONGFROMMR(WinSendDlgItemMsg(hwnd, 103, BM_QUERYCHECK, 0, 0)) == 1)
          sessionOption = 1;
        say("dialog 1200 ok option=%ld", long(sessionOption));
        WinDismissDlg(hwnd, 1);
      } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
        say("dialog 1200 cancel");
        WinDismissDlg(hwnd, 1);
      }
      return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT EditProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      WinSendDlgItemMsg(hwnd, 111, BM_SETCHECK, MPFROMSHORT(1), 0);
      WinSetWindowText(WinWindowFromID(hwnd, 105), "Editor");
      WinSetWindowText(WinWindowFromID(hwnd, 106), "/usr/bin/editor");
      WinSetWindowText(WinWindowFromID(hwnd, 107), "--new");
      reportLayout(hwnd, 1000);
      break;
    case WM_COMMAND: {
      USHORT cmd = SHORT1FROMMP(mp1);
      if (cmd == DID_OK || cmd == DID_CANCEL) {
        char caption[64];
        WinQueryWindowText(WinWindowFromID(hwnd, 105), sizeof caption, caption);
        say("dialog 1000 %s caption=%s", cmd == DID_OK ? "ok" : "cancel", caption);
        WinDismissDlg(hwnd, 1);
      }
      return 0;
    }
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT AboutProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) reportLayout(hwnd, 500);
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void runDialog(ULONG id) {
  switch (id) {
    case 1000:
      WinDlgBox(HWND_DESKTOP, frame, EditProc, 0, 1000, nullptr);
      break;
    case 1100:
      WinDlgBox(HWND_DESKTOP, frame, OptionsProc, 0, 1100, nullptr);
      break;
    case 1200:
      WinDlgBox(HWND_DESKTOP, frame, SessionProc, 0, 1200, nullptr);
      break;
    case 500:
      WinDlgBox(HWND_DESKTOP, client, AboutProc, 0, 500, nullptr);
      say("dialog 500 closed");
      break;
  }
}

void runFileDialog(bool save) {
  FILEDLG fd{};
  fd.cbSize = FILEDLG_CB;
  fd.fl = FDS_CENTER | (save ? FDS_SAVEAS_DIALOG : FDS_OPEN_DIALOG);
  std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "%s",
                !fileName.empty() ? fileName.c_str()
                : save            ? "DEFAULT.QP"
                                  : "*.QP");
  say("file dialog open");
  HWND h = WinFileDlg(HWND_DESKTOP, frame, &fd);
  if (h && fd.lReturn == DID_OK)
    say("file ok %s", fd.szFullFile);
  else
    say("file cancel");
}

// The box's layout is reported from its modal loop, where the timer comes.
void runBox() {
  say("box open");
  WinStartTimer(hab, client, TID_BOX_LAYOUT, 100);
  WinMessageBox(HWND_DESKTOP, frame, boxText.c_str(), boxCaption.c_str(), 0, boxStyle);
  say("box closed");
}

void showHelp() {
  if (helpInstance) WinSendMsg(helpInstance, HM_DISPLAY_HELP, MPFROMSHORT(2501), MPFROMSHORT(HM_RESOURCEID));
  say("help shown");
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      RECTL r;
      HPS ps = WinBeginPaint(hwnd, 0, &r);
      WinFillRect(ps, &r, SYSCLR_WINDOW);
      WinEndPaint(ps);
      return 0;
    }
    case UM_START:
      say("ready");
      if (raiseMs) WinStartTimer(hab, hwnd, TID_RAISE, raiseMs);
      if (startDialog) runDialog(startDialog);
      if (startBox) runBox();
      if (!startFile.empty()) runFileDialog(startFile == "save");
      if (startHelp) showHelp();
      return 0;
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) == TID_BOX_LAYOUT) {
        WinStopTimer(hab, hwnd, TID_BOX_LAYOUT);
        reportLayout(WinQueryActiveWindow(HWND_DESKTOP), "box");
        return 0;
      }
      say("timer %d", ++timerTicks);
      WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
      return 0;
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(mp1);
      say("command %u", unsigned(id));
      switch (id) {
        case 101:
          runFileDialog(false);
          break;
        case 102:
          runFileDialog(true);
          break;
        case 103:
          WinPostMsg(hwnd, WM_QUIT, 0, 0);
          break;
        case 201:
          runDialog(1100);
          break;
        case 202:
          runDialog(1200);
          break;
        case 351:
          runDialog(1000);
          break;
        case 400:
          runDialog(500);
          break;
        case 401:
          showHelp();
          break;
      }
      return 0;
    }
    case WM_CHAR: {
      USHORT flags = SHORT1FROMMP(mp1);
      USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
      say("char flags=%04x ch=%u vk=%u", unsigned(flags), unsigned(ch), unsigned(vk));
      if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return 0;
      if (vk == VK_NEWLINE) {
        char text[512];
        WinQueryWindowText(entry, sizeof text, text);
        say("enter %zu %s", std::strlen(text), text);
        return MRFROMLONG(1);
      }
      if (vk == VK_F1 + 1) runBox();
      if (vk == VK_F1 + 2) runFileDialog(false);
      if (vk == VK_F1 + 3) runFileDialog(true);
      if (vk == VK_F1 + 4) showHelp();
      if (vk == VK_F1 + 5) say("beep %lu", static_cast<unsigned long>(DosBeep(440, 200)));
      return 0;
    }
    case WM_CLOSE:
      say("close");
      break;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--raise-ms" && i + 1 < argc) raiseMs = ULONG(std::atol(argv[++i]));
    if (a == "--dialog" && i + 1 < argc) startDialog = ULONG(std::atol(argv[++i]));
    if (a == "--box") startBox = true;
    if (a == "--box-style" && i + 1 < argc) boxStyle = ULONG(std::strtoul(argv[++i], nullptr, 16));
    if (a == "--box-caption" && i + 1 < argc) boxCaption = argv[++i];
    if (a == "--box-text" && i + 1 < argc) boxText = argv[++i];
    if (a == "--help") startHelp = true;
    if (a == "--file" && i + 1 < argc) startFile = argv[++i];
    if (a == "--file-name" && i + 1 < argc) fileName = argv[++i];
    if (a == "--entry-text" && i + 1 < argc) entryText = argv[++i];
  }
  platform::registerProgramResources(platform::programResources());
  hab = WinInitialize(0);
  if (!hab) return 1;
  HMQ mq = WinCreateMsgQueue(hab, 0);
  if (!mq) return 1;
  HELPINIT hi{};
  hi.cb = HELPINIT_CB;
  hi.phtHelpTable = PHELPTABLEFROMID(2500);
  hi.pszHelpWindowTitle = const_cast<PSZ>("Tarvo Help");
  hi.pszHelpLibraryName = const_cast<PSZ>("TARVO.HLP");
  helpInstance = WinCreateHelpInstance(hab, &hi);
  if (helpInstance && hi.ulReturnCode) {
    WinDestroyHelpInstance(helpInstance);
    helpInstance = 0;
  }
  if (!WinRegisterClass(hab, "Tarvo", ClientProc, CS_SIZEREDRAW, 0)) return 1;
  ULONG flags = 0x4A17;
  frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Tarvo", "Tarvo", 0, 0, 1, &client);
  if (!frame) return 1;
  if (helpInstance) WinAssociateHelpInstance(helpInstance, frame);
  // The launcher's placement on a 1024 x 768 screen, and the same share of
  // any other screen.
  LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  LONG fx = sw / 4, fy = sh / 3, fcx = sw / 2 - 45, fcy = sh / 8 - 15, ecx = 450, ecy = 20;
  if (sw != 1024 || sh != 768) {
    fcx = sw * 467 / 1024;
    fcy = sh * 81 / 768;
    ecx = fcx - 17;
    ecy = sh * 20 / 768;
  }
  WinSetWindowPos(frame, HWND_TOP, fx, fy, fcx, fcy,
                  SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE);
  ENTRYFDATA ed{8, 50, 0, 0};
  entry = WinCreateWindow(client, WC_ENTRYFIELD, entryText.c_str(), WS_VISIBLE | ES_MARGIN | ES_AUTOSCROLL, 7,
                          6, ecx, ecy, client, HWND_TOP, 1000, &ed, nullptr);
  SWP swp;
  WinQueryWindowPos(frame, &swp);
  say("frame %ld %ld %ld %ld", long(swp.x), long(swp.y), long(swp.cx), long(swp.cy));
  reportLayout(frame, "main");
  WinSetFocus(HWND_DESKTOP, entry);
  WinPostMsg(client, UM_START, 0, 0);
  QMSG qmsg;
  while (WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
  say("quit");
  if (helpInstance) WinDestroyHelpInstance(helpInstance);
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(mq);
  WinTerminate(hab);
  return 0;
}
