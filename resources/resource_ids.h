// Every id of the program's resources, dialogs, controls and menu items, in
// ranges by kind.  The window procedures and dialog procedures use these
// names; the resource tables in this directory define what they stand for.
#pragma once

#include "platform/api/os2_types.h"

// The main window's resources share id 1: menu bar and icon (pointer).
inline constexpr ULONG ID_MAINWINDOW = 1;

// Menu commands.  A submenu head carries the id of its range.
inline constexpr USHORT IDM_FILE = 100;
inline constexpr USHORT IDM_OPEN = 101;
inline constexpr USHORT IDM_SAVEAS = 102;
inline constexpr USHORT IDM_EXIT = 103;
inline constexpr USHORT IDM_OPTIONS = 200;
inline constexpr USHORT IDM_GENERALOPTIONS = 201;
inline constexpr USHORT IDM_SESSIONOPTIONS = 202;
inline constexpr USHORT IDM_QUICKPICK = 300;  // QuickPick entry k is IDM_QUICKPICK + k
inline constexpr USHORT IDM_QUICKPICK1 = 301;
inline constexpr USHORT IDM_QUICKPICK5 = 305;
inline constexpr USHORT IDM_EDIT = 350;  // "Edit Entry #k" is IDM_EDIT + k
inline constexpr USHORT IDM_EDIT1 = 351;
inline constexpr USHORT IDM_EDIT5 = 355;
inline constexpr USHORT IDM_HELP = 400;   // the "~Help" submenu head ...
inline constexpr USHORT IDM_ABOUT = 400;  // ... and "~About" share this id
inline constexpr USHORT IDM_GENERALHELP = 401;
inline constexpr USHORT IDM_SEPARATOR = 0xFFFF;

// The command handlers turn an id into an entry number by subtraction.
static_assert(IDM_QUICKPICK1 == IDM_QUICKPICK + 1 && IDM_QUICKPICK5 == IDM_QUICKPICK + 5);
static_assert(IDM_EDIT1 == IDM_EDIT + 1 && IDM_EDIT5 == IDM_EDIT + 5);

// Dialogs.
inline constexpr ULONG IDD_ABOUT = 500;
inline constexpr ULONG IDD_EDITENTRY = 1000;
inline constexpr ULONG IDD_GENERALOPTIONS = 1100;
inline constexpr ULONG IDD_SESSIONOPTIONS = 1200;

// Bitmaps and help tables.
inline constexpr ULONG IDB_LAUNCHER = 600;
inline constexpr ULONG IDH_MAINTABLE = 2500;
inline constexpr ULONG IDH_MAINSUBTABLE = 2600;

// Help panels in "TARVO.HLP".
inline constexpr USHORT PANEL_OPEN = 10;
inline constexpr USHORT PANEL_SAVEAS = 11;
inline constexpr USHORT PANEL_EXIT = 12;
inline constexpr USHORT PANEL_GENERALOPTIONS = 13;
inline constexpr USHORT PANEL_SESSIONOPTIONS = 14;
inline constexpr USHORT PANEL_QUICKPICK = 15;
inline constexpr USHORT PANEL_EDITENTRY = 16;
inline constexpr USHORT PANEL_GENERALHELP = 17;
inline constexpr USHORT PANEL_ABOUT = 18;
inline constexpr USHORT PANEL_EXTENDED = 2501;

// The frame id of every dialog but the Edit dialog, whose frame has id 350.
inline constexpr USHORT IDF_DIALOG = 100;
inline constexpr USHORT IDF_EDITENTRY = 350;

// The command entry field of the main window's client.
inline constexpr ULONG IDC_COMMANDENTRY = 1000;

// Dialog 500, "About Tarvo".
inline constexpr USHORT IDC_ABOUT_NAME = 101;
inline constexpr USHORT IDC_ABOUT_NOTICE = 102;
inline constexpr USHORT IDC_ABOUT_VERSION = 103;
inline constexpr USHORT IDC_ABOUT_DOCUMENTATION = 104;
inline constexpr USHORT IDC_ABOUT_CONTACTLABEL = 105;
inline constexpr USHORT IDC_ABOUT_CONTACTINTRO = 106;
inline constexpr USHORT IDC_ABOUT_CONTACTADDRESS = 108;
inline constexpr USHORT IDC_ABOUT_BITMAP = 600;

// Dialog 1000, "Edit Program Properties".
inline constexpr USHORT IDC_EDIT_GENERALGROUP = 101;
inline constexpr USHORT IDC_EDIT_CAPTIONLABEL = 102;
inline constexpr USHORT IDC_EDIT_PATHLABEL = 103;
inline constexpr USHORT IDC_EDIT_ARGUMENTSLABEL = 104;
inline constexpr USHORT IDC_EDIT_CAPTION = 105;
inline constexpr USHORT IDC_EDIT_PATHNAME = 106;
inline constexpr USHORT IDC_EDIT_ARGUMENTS = 107;
inline constexpr USHORT IDC_EDIT_TYPEGROUP = 108;
inline constexpr USHORT IDC_EDIT_PMAPP = 109;           // appType 0
inline constexpr USHORT IDC_EDIT_FULLSCREENVDM = 110;   // appType 1
inline constexpr USHORT IDC_EDIT_WINDOWEDVDM = 111;     // appType 2
inline constexpr USHORT IDC_EDIT_DEFAULTSESSION = 112;  // appType 3
// The dialog maps appType k to radio button IDC_EDIT_PMAPP + k.
static_assert(IDC_EDIT_DEFAULTSESSION == IDC_EDIT_PMAPP + 3);

// Dialog 1100, "Options".
inline constexpr USHORT IDC_FLOAT_ENABLED = 101;
inline constexpr USHORT IDC_FLOAT_GROUP = 102;
inline constexpr USHORT IDC_FLOAT_INTERVAL = 103;

// Dialog 1200, "Tarvo Options".
inline constexpr USHORT IDC_SESSION_GROUP = 101;
inline constexpr USHORT IDC_SESSION_DOSWINDOW = 102;     // sessionOption 0
inline constexpr USHORT IDC_SESSION_SYSTEMWINDOW = 103;  // sessionOption 1

// The program's own window message and its one timer.
inline constexpr ULONG UM_APPLYFLOAT = 3;
inline constexpr ULONG TID_FLOAT = 2;
