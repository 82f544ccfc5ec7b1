// Resources of a module, as data: menus, dialog templates and binary
// resources (bitmaps, pointers, help tables).  The window core builds menus
// and dialogs from these tables; they mirror the rows of a resource script
// one for one.
#pragma once

#include <cstddef>

#include "platform/api/os2_types.h"

// Resource types of binary resources.
#define RT_POINTER 1
#define RT_BITMAP 2
#define RT_HELPTABLE 18
#define RT_HELPSUBTABLE 19

namespace platform {

// One menu item.  level 0 is the menu bar; an item at level n + 1 belongs to
// the submenu of the nearest item before it at level n.
struct MenuItemTemplate {
  USHORT level;
  const char* text;  // "~" marks the mnemonic; nullptr for separators
  USHORT id;
  USHORT style;      // MIS_
  USHORT attribute;  // MIA_
};

struct MenuTemplate {
  ULONG id;
  USHORT codePage;
  const MenuItemTemplate* items;
  size_t itemCount;
};

// One presentation parameter: PP_FONTNAMESIZE takes text ("10.Courier"),
// the colour parameters take rgb (0x00RRGGBB).
struct PresParamTemplate {
  ULONG id;
  const char* text;
  ULONG rgb;
};

struct DialogItemTemplate {
  PCSZ windowClass;  // WC_ value
  const char* text;  // for a bitmap static: "\xFF" and the 16-bit id, low byte first
  ULONG style;
  SHORT x;  // dialog units, origin lower left, relative to the dialog
  SHORT y;
  SHORT cx;
  SHORT cy;
  USHORT id;
  const PresParamTemplate* presParams;
  size_t presParamCount;
};

struct DialogTemplate {
  ULONG resourceId;
  USHORT type;        // 0
  USHORT codePage;    // 437
  USHORT status;      // 1
  USHORT focusItem;   // 0xFFFF: none
  const char* title;  // the frame's text
  ULONG frameStyle;   // WC_FRAME style word
  ULONG frameFlags;   // FCF_ flags, the frame's control data
  SHORT x;            // dialog units
  SHORT y;
  SHORT cx;
  SHORT cy;
  USHORT frameId;
  const DialogItemTemplate* items;  // the controls, in template order
  size_t itemCount;
};

struct BinaryResource {
  ULONG type;  // RT_
  ULONG id;
  const BYTE* data;
  size_t size;
};

struct ResourceModule {
  const MenuTemplate* menus;
  size_t menuCount;
  const DialogTemplate* dialogs;
  size_t dialogCount;
  const BinaryResource* binaries;
  size_t binaryCount;
};

// The program's own module (module handle 0).  The program registers its
// resources at start-up, before it creates a window; until then module 0 is
// empty.  Tests may put a module of their own in its place (nullptr puts the
// registered one back).
void registerProgramResources(const ResourceModule& module);
void setProgramResourceModule(const ResourceModule* module);
const ResourceModule& programResourceModule();

const MenuTemplate* findMenuTemplate(const ResourceModule& module, ULONG id);
const DialogTemplate* findDialogTemplate(const ResourceModule& module, ULONG id);
const BinaryResource* findBinaryResource(const ResourceModule& module, ULONG type, ULONG id);

}  // namespace platform
