// The program's own resource module: menu 1, the four dialog templates and
// the binary resources.  The tables follow the resource script row for row,
// so a change shows up as a one-line difference.
#include <iterator>

#include "platform/api/pm_win.h"
#include "resources/program_resources.h"
#include "resources/binary_resources.h"
#include "resources/resource_ids.h"

using platform::DialogItemTemplate;
using platform::DialogTemplate;
using platform::MenuItemTemplate;
using platform::MenuTemplate;
using platform::PresParamTemplate;

namespace {

// Constant tables describe the menu bar and the dialogs, and programResources ties them to the
// binary resources in one module. The data nests: rows of items are named by a menu or dialog
// template, templates by the module, and each level passes a pointer with a count taken by
// std::size, so a new row needs no count changed by hand. Style words are composed first and
// checked at compile time, then used in the item rows.
constexpr USHORT codePage437 = 437;
// Separator rows do not use this style: they have no text, share the id IDM_SEPARATOR and are
// disabled.
constexpr USHORT textItem = MIS_TEXT;
// The first number of a row is its depth, and a head's items are the deeper rows right after it.
// "Edit" is at depth 1 under "~QuickPick" and is itself a head, so its five entries are at depth
// 2. Moving a row can therefore change its parent.
constexpr USHORT submenuHead = MIS_TEXT | MIS_SUBMENU;

// Menu 1, the main window's menu bar.
constexpr MenuItemTemplate menuBarItems[] = {
    {0, "~File", IDM_FILE, submenuHead, 0},
    {1, "~Open...", IDM_OPEN, textItem, 0},
    {1, "~Save as...", IDM_SAVEAS, textItem, 0},
    {1, nullptr, IDM_SEPARATOR, MIS_SEPARATOR, MIA_DISABLED},
    {1, "~Exit...", IDM_EXIT, textItem, 0},
    {0, "~Options", IDM_OPTIONS, submenuHead, 0},
    {1, "~General options...", IDM_GENERALOPTIONS, textItem, 0},
    {1, "~Tarvo Session...", IDM_SESSIONOPTIONS, textItem, 0},
    {0, "~QuickPick", IDM_QUICKPICK, submenuHead, 0},
    {1, "Not Defined ~1", IDM_QUICKPICK + 1, textItem, 0},
    {1, "Not Defined ~2", IDM_QUICKPICK + 2, textItem, 0},
    {1, "Not Defined ~3", IDM_QUICKPICK + 3, textItem, 0},
    {1, "Not Defined ~4", IDM_QUICKPICK + 4, textItem, 0},
    {1, "Not Defined ~5", IDM_QUICKPICK + 5, textItem, 0},
    {1, nullptr, IDM_SEPARATOR, MIS_SEPARATOR, MIA_DISABLED},
    {1, "Edit", IDM_EDIT, submenuHead, 0},
    {2, "Edit Entry #1", IDM_EDIT + 1, textItem, 0},
    {2, "Edit Entry #2", IDM_EDIT + 2, textItem, 0},
    {2, "Edit Entry #3", IDM_EDIT + 3, textItem, 0},
    {2, "Edit Entry #4", IDM_EDIT + 4, textItem, 0},
    {2, "Edit Entry #5", IDM_EDIT + 5, textItem, 0},
    {0, "~Help", IDM_HELP, submenuHead, 0},
    {1, "~General Help", IDM_GENERALHELP, textItem, 0},
    {1, nullptr, IDM_SEPARATOR, MIS_SEPARATOR, MIA_DISABLED},
    {1, "~About", IDM_ABOUT, textItem, 0},
};

// Id 400 occurs twice in this menu, on the "~Help" head and on "~About", so a lookup by id has to
// tell heads from commands.
constexpr MenuTemplate menus[] = {
    {ID_MAINWINDOW, codePage437, menuBarItems, std::size(menuBarItems)},
};

// Style words, named as the controls use them.
constexpr ULONG defaultPushButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_DEFAULT;  // 0x80020400
// Differs from the default button only by BS_DEFAULT, which the OK rows carry.
constexpr ULONG pushButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;                      // 0x80020000
// There is no WS_GROUP here on purpose of the grouping: the radio buttons belong to the group
// opened by the group box row before them, and checking one clears the others in it. A WS_GROUP
// control placed between them would split the set.
constexpr ULONG radioButton = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;                // 0x80020004
constexpr ULONG checkBox = WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX;           // 0x80030002
// Opens a group but is no tab stop, so the keyboard passes over the box itself.
constexpr ULONG groupBox = WS_VISIBLE | WS_GROUP | SS_GROUPBOX | DT_MNEMONIC;              // 0x80012002
constexpr ULONG centredText = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER | DT_VCENTER | DT_MNEMONIC;
// Leaves out DT_VCENTER, as the text runs over several lines from the top.
constexpr ULONG wrappedText = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_CENTER | DT_MNEMONIC | DT_WORDBREAK;
constexpr ULONG leftText = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_VCENTER | DT_MNEMONIC;
// DT_LEFT and DT_TOP are zero and add no bits; they only spell out the alignment.
constexpr ULONG label = WS_VISIBLE | WS_GROUP | SS_TEXT | DT_LEFT | DT_TOP | DT_MNEMONIC;  // 0x80012001
constexpr ULONG bitmapStatic = WS_VISIBLE | WS_GROUP | SS_BITMAP;                          // 0x80010004
// ES_AUTOSCROLL lets the text grow wider than the field.
constexpr ULONG entryField = WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_LEFT | ES_AUTOSCROLL | ES_MARGIN;
// Accepts digits only. Neither the style nor the dialog row gives the spin range.
constexpr ULONG spinButton =
    WS_VISIBLE | WS_GROUP | WS_TABSTOP | SPBS_NUMERICONLY | SPBS_JUSTRIGHT | SPBS_MASTER | SPBS_FASTSPIN;
// Pins the composed words. For centredText, 0x80000000 + 0x10000 + 0x2000 + 0x400 + 0x100 + 1
// gives 0x80012501.
static_assert(centredText == 0x80012501 && wrappedText == 0x80016101 && leftText == 0x80012401);
static_assert(entryField == 0x8003000C && spinButton == 0x80030115 && checkBox == 0x80030002);

// The frame of every dialog: visible, clipping its siblings, saving the bits
// under it, with a dialog border; a title bar and a system menu.
constexpr ULONG dialogFrameStyle = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER;
// With no sizing border or minimize and maximize buttons, the user can move a dialog but not
// resize it.
constexpr ULONG dialogFrameFlags = FCF_TITLEBAR | FCF_SYSMENU;
static_assert(dialogFrameStyle == 0x94000080 && dialogFrameFlags == 3);

// A bitmap static's text names the bitmap: 0xFF and the id, low byte first.
constexpr const char bitmap600Reference[] = "\xFF\x58\x02";
// Ties the string to the id: 600 is 0x0258, so the bytes are 0x58, then 0x02. A new id stops the
// build until the string follows. An id with a zero low byte, such as 0x0200, would end the string
// early.
static_assert(IDB_LAUNCHER == 0x0258);

// A parameter holds either a string or a number. Fonts use the string, point size before the dot
// and face name after it, and leave the number 0; colours pass nullptr and use the number.
constexpr PresParamTemplate nameFont[] = {{PP_FONTNAMESIZE, "18.Courier", 0}};
constexpr PresParamTemplate noticeFont[] = {{PP_FONTNAMESIZE, "10.Courier", 0}};
constexpr PresParamTemplate documentationColour[] = {{PP_FOREGROUNDCOLOR, nullptr, 0x00010101}};
constexpr PresParamTemplate contactLabelFont[] = {{PP_FONTNAMESIZE, "8.Courier", 0}};
// The colour is 0x00RRGGBB: red 0x96 (150), green 1, blue 1, a dark red. The font matches the
// label beside it.
constexpr PresParamTemplate contactAddressLook[] = {
    {PP_FOREGROUNDCOLOR, nullptr, 0x00960101},
    {PP_FONTNAMESIZE, "8.Courier", 0},
};

// Expands to two initialisers, the pointer and the count, so it must stand last in a row. The
// argument must be an array: std::size does not accept a pointer.
#define PRES(list) list, std::size(list)
// The four numbers before the id are x, y, width and height, with y counted from the bottom: in
// the About dialog, 158 high, OK at y 6 is near the lower edge and the name at y 136 near the top.
#define NO_PRES nullptr, 0

// The item tables are const, not constexpr: a control's class (WC_BUTTON...)
// is a number cast to a pointer, which no constant expression may hold, and
// clang refuses it.

// Dialog 500, "About Tarvo".
const DialogItemTemplate aboutItems[] = {
    {WC_BUTTON, "OK", defaultPushButton, 95, 6, 41, 12, DID_OK, NO_PRES},
    {WC_STATIC, "Tarvo", centredText, 65, 136, 100, 14, IDC_ABOUT_NAME, PRES(nameFont)},
    {WC_STATIC, "A program launcher for X11 desktops", centredText, 22, 120, 186, 11, IDC_ABOUT_NOTICE,
     PRES(noticeFont)},
    {WC_STATIC, bitmap600Reference, bitmapStatic, 30, 136, 22, 16, IDC_ABOUT_BITMAP, NO_PRES},
    {WC_STATIC, bitmap600Reference, bitmapStatic, 176, 136, 22, 16, IDC_ABOUT_BITMAP, NO_PRES},
    {WC_STATIC, "Version: 1.0", centredText, 89, 130, 52, 8, IDC_ABOUT_VERSION, NO_PRES},
    {WC_STATIC, "If you would like more information, I can be reached at the following:", wrappedText, 20, 55,
     190, 18, IDC_ABOUT_CONTACTINTRO, NO_PRES},
    {WC_STATIC,
     "For more information regarding the function of this program, please consult the online "
     "documentation.",
     wrappedText, 22, 83, 186, 26, IDC_ABOUT_DOCUMENTATION, PRES(documentationColour)},
    {WC_STATIC, "Help:", leftText, 23, 35, 83, 8, IDC_ABOUT_CONTACTLABEL, PRES(contactLabelFont)},
    {WC_STATIC, "press F1", label, 114, 34, 94, 8, IDC_ABOUT_CONTACTADDRESS, PRES(contactAddressLook)},
};

// Dialog 1000, "Edit Program Properties".
const DialogItemTemplate editEntryItems[] = {
    {WC_BUTTON, "OK", defaultPushButton, 232, 28, 51, 14, DID_OK, NO_PRES},
    {WC_BUTTON, "Cancel", pushButton, 232, 6, 51, 14, DID_CANCEL, NO_PRES},
    {WC_STATIC, "General", groupBox, 5, 48, 282, 56, IDC_EDIT_GENERALGROUP, NO_PRES},
    {WC_STATIC, "Menu Caption", label, 10, 84, 59, 8, IDC_EDIT_CAPTIONLABEL, NO_PRES},
    {WC_STATIC, "Path and Filename", label, 10, 70, 81, 8, IDC_EDIT_PATHLABEL, NO_PRES},
    {WC_STATIC, "Arguments", label, 10, 56, 45, 8, IDC_EDIT_ARGUMENTSLABEL, NO_PRES},
    {WC_ENTRYFIELD, "", entryField, 96, 84, 184, 9, IDC_EDIT_CAPTION, NO_PRES},
    {WC_ENTRYFIELD, "", entryField, 96, 70, 184, 9, IDC_EDIT_PATHNAME, NO_PRES},
    {WC_ENTRYFIELD, "", entryField, 96, 56, 184, 9, IDC_EDIT_ARGUMENTS, NO_PRES},
    {WC_STATIC, "Application Type", groupBox, 5, 6, 213, 40, IDC_EDIT_TYPEGROUP, NO_PRES},
    {WC_BUTTON, "PM Application", radioButton, 10, 26, 77, 10, IDC_EDIT_PMAPP, NO_PRES},
    {WC_BUTTON, "Fullscreen VDM", radioButton, 10, 12, 79, 10, IDC_EDIT_FULLSCREENVDM, NO_PRES},
    {WC_BUTTON, "Windowed VDM", radioButton, 120, 26, 78, 10, IDC_EDIT_WINDOWEDVDM, NO_PRES},
    {WC_BUTTON, "Default Session", radioButton, 120, 12, 78, 10, IDC_EDIT_DEFAULTSESSION, NO_PRES},
};

// Dialog 1100, "Options".
const DialogItemTemplate generalOptionsItems[] = {
    {WC_BUTTON, "OK", defaultPushButton, 10, 4, 51, 14, DID_OK, NO_PRES},
    {WC_BUTTON, "Cancel", pushButton, 72, 4, 51, 14, DID_CANCEL, NO_PRES},
    {WC_BUTTON, "Enabled", checkBox, 45, 44, 42, 10, IDC_FLOAT_ENABLED, NO_PRES},
    {WC_STATIC, "Float Tarvo to Surface", groupBox, 4, 24, 125, 38, IDC_FLOAT_GROUP, NO_PRES},
    {WC_SPINBUTTON, "Sample", spinButton, 51, 28, 30, 12, IDC_FLOAT_INTERVAL, NO_PRES},
};

// Dialog 1200, "Tarvo Options".
const DialogItemTemplate sessionOptionsItems[] = {
    {WC_BUTTON, "OK", defaultPushButton, 116, 30, 51, 14, DID_OK, NO_PRES},
    {WC_BUTTON, "Cancel", pushButton, 116, 6, 51, 14, DID_CANCEL, NO_PRES},
    {WC_STATIC, "Default Session", groupBox, 5, 4, 106, 45, IDC_SESSION_GROUP, NO_PRES},
    {WC_BUTTON, "DOS Window", radioButton, 12, 26, 67, 10, IDC_SESSION_DOSWINDOW, NO_PRES},
    {WC_BUTTON, "OS/2 Window", radioButton, 12, 12, 70, 10, IDC_SESSION_SYSTEMWINDOW, NO_PRES},
};

#undef PRES
#undef NO_PRES

// Shared header: type 0, code page 437, status 1, no initial focus item.
constexpr DialogTemplate dialogs[] = {
    {IDD_ABOUT, 0, codePage437, 1, 0xFFFF, "About Tarvo", dialogFrameStyle, dialogFrameFlags, 12, 33, 231,
     158, IDF_DIALOG, aboutItems, std::size(aboutItems)},
    {IDD_EDITENTRY, 0, codePage437, 1, 0xFFFF, "Edit Program Properties", dialogFrameStyle, dialogFrameFlags,
     12, 16, 292, 107, IDF_EDITENTRY, editEntryItems, std::size(editEntryItems)},
    {IDD_GENERALOPTIONS, 0, codePage437, 1, 0xFFFF, "Options", dialogFrameStyle, dialogFrameFlags, 71, 121,
     133, 65, IDF_DIALOG, generalOptionsItems, std::size(generalOptionsItems)},
    {IDD_SESSIONOPTIONS, 0, codePage437, 1, 0xFFFF, "Tarvo Options", dialogFrameStyle, dialogFrameFlags, 49,
     95, 176, 52, IDF_DIALOG, sessionOptionsItems, std::size(sessionOptionsItems)},
};

}  // namespace

namespace platform {

// Returns the same module on every call. It points into tables of static storage, so the reference
// and the pointers in it stay valid until the program ends, and the caller frees nothing.
const ResourceModule& programResources() {
  // Built on the first call. The initialisers are positional pairs of table and count, for menus,
  // dialogs and binary resources, so their order must match the fields of ResourceModule.
  static const ResourceModule module = {
      menus,
      std::size(menus),
      dialogs,
      std::size(dialogs),
      resources::binaryResources,
      resources::binaryResourceCount,
  };
  return module;
}

}  // namespace platform
