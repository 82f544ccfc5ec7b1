// The standard file dialog.
#pragma once

#include "platform/api/os2_types.h"

#define FDS_CENTER 0x00000001UL
#define FDS_CUSTOM 0x00000002UL
#define FDS_FILTERUNION 0x00000004UL
#define FDS_HELPBUTTON 0x00000008UL
#define FDS_APPLYBUTTON 0x00000010UL
#define FDS_MODELESS 0x00000040UL
#define FDS_OPEN_DIALOG 0x00000100UL
#define FDS_SAVEAS_DIALOG 0x00000200UL
#define FDS_MULTIPLESEL 0x00000400UL

// The record's size as the platform counts it (32-bit pointers); callers put
// it in cbSize.  Our pointers are wider, so sizeof(FILEDLG) is larger.
#define FILEDLG_CB 328

typedef PSZ* PAPSZ;

struct FILEDLG {
  ULONG cbSize;
  ULONG fl;
  ULONG ulUser;
  LONG lReturn;
  LONG lSRC;
  PSZ pszTitle;
  PSZ pszOKButton;
  PFNWP pfnDlgProc;
  PSZ pszIType;
  PAPSZ papszITypeList;
  PSZ pszIDrive;
  PAPSZ papszIDriveList;
  HMODULE hMod;
  CHAR szFullFile[CCHMAXPATH];
  PAPSZ papszFQFilename;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
};
typedef FILEDLG* PFILEDLG;

// Runs the dialog modally.  Returns the dialog's window handle (nonzero) when
// it ran, 0 when it could not; lReturn then holds DID_OK or DID_CANCEL and, on
// DID_OK, szFullFile the fully qualified name chosen.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);
