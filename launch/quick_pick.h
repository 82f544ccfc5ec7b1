// The QuickPick table: five predefined programs, kept as the 1620-byte image
// that QuickPick files hold.
#pragma once

#include <cstddef>
#include <string>

#include "platform/api/os2_types.h"

// One entry.  Texts end at their first NUL; the bytes behind it belong to the
// image too and are carried along untouched.
struct QuickPickEntry {
  char caption[30];    // menu caption and session title
  char pathName[260];  // program to start
  char arguments[30];  // argument text passed to it
  LONG appType;        // 0 PM, 1 full-screen, 2 windowed, 3 default session
};

struct QuickPickTable {
  QuickPickEntry entries[5];  // entries 1 to 5
};

static_assert(sizeof(QuickPickEntry) == 324);
static_assert(offsetof(QuickPickEntry, caption) == 0);
static_assert(offsetof(QuickPickEntry, pathName) == 30);
static_assert(offsetof(QuickPickEntry, arguments) == 290);
static_assert(offsetof(QuickPickEntry, appType) == 320);
static_assert(sizeof(QuickPickTable) == 1620);
static_assert(offsetof(QuickPickTable, entries[1]) == 324);
static_assert(offsetof(QuickPickTable, entries[4]) == 4 * 324);

// The one table of the process, all zero at start.
extern QuickPickTable quickPickTable;

constexpr int QUICKPICK_ENTRIES = 5;

// Entry k, 1 to 5.
QuickPickEntry& quickPickEntry(int k);

// A text field read as far as its first NUL, and never past its width.
std::string fieldText(const char* field, size_t width);

// The session type an entry is started as.  0..3 as the dialog stores them;
// any other value (only a foreign file holds one) asks for the default type.
USHORT sessionTypeForAppType(LONG appType);

// Starts entry k (1 to 5).
void launchQuickPickEntry(LONG k);
