// The help manager.
#pragma once

#include "platform/api/os2_types.h"

typedef PVOID PHELPTABLE;

struct HELPINIT {
  ULONG cb;
  ULONG ulReturnCode;
  PSZ pszTutorialName;
  PHELPTABLE phtHelpTable;
  HMODULE hmodHelpTableModule;
  HMODULE hmodAccelActionBarModule;
  ULONG idAccelTable;
  ULONG idActionBar;
  PSZ pszHelpWindowTitle;
  ULONG fShowPanelId;
  PSZ pszHelpLibraryName;
};
typedef HELPINIT* PHELPINIT;

// The record's size as the platform counts it; callers put it in cb.
#define HELPINIT_CB 44

// A help table named by resource id: 0xFFFF in the high word, the id below.
inline PHELPTABLE PHELPTABLEFROMID(USHORT id) {
  return reinterpret_cast<PHELPTABLE>(static_cast<uintptr_t>(0xFFFF0000UL | id));
}

#define CMIC_HIDE_PANEL_ID 0
#define CMIC_SHOW_PANEL_ID 1

#define HM_RESOURCEID 0
#define HM_PANELNAME 1

#define HM_DISMISS_WINDOW 0x0221
#define HM_DISPLAY_HELP 0x0222
#define HM_EXT_HELP 0x0223
#define HM_SET_ACTIVE_WINDOW 0x0224
#define HM_ERROR 0x022E

// Return codes placed in ulReturnCode.
#define HMERR_NO_FRAME_WND_IN_CHAIN 0x00001001UL
#define HMERR_OPEN_LIB_FILE 0x00001003UL
#define HMERR_LOAD_DLL 0x00001006UL
#define HMERR_NO_HELP_TABLE 0x0000100AUL
#define HMERR_RESOURCE_NOT_FOUND 0x00001008UL
#define HMERR_INVALID_LIB_FILE 0x00001009UL

HWND WinCreateHelpInstance(HAB hab, PHELPINIT phinitHMInitStructure);
BOOL WinDestroyHelpInstance(HWND hwndHelpInstance);
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp);
