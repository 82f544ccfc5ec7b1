// The three options kept from one run to the next, and "TARVO.CFG", the file
// beside the executable that keeps them: the 12-byte image of Settings.
#pragma once

#include <bit>
#include <cstddef>

#include "platform/api/os2_types.h"

struct Settings {
  LONG sessionOption;  // typed commands: 0 a windowed DOS session, 1 the default type
  LONG floatInterval;  // seconds between two raises of the main window
  LONG floatEnabled;   // 1: the main window is raised on the float timer
};

// The record is the file's image, least significant byte first.
static_assert(sizeof(Settings) == 12);
static_assert(offsetof(Settings, sessionOption) == 0);
static_assert(offsetof(Settings, floatInterval) == 4);
static_assert(offsetof(Settings, floatEnabled) == 8);
static_assert(std::endian::native == std::endian::little);

// The one record of the process, all zero until loadSettings.
extern Settings settings;

// Reads "TARVO.CFG" into settings; when it cannot be opened, says so and
// takes the defaults 0, 30, 0.  A short file fills the fields it reaches.
void loadSettings();

// Replaces "TARVO.CFG" with settings; when that fails, says so, and the old
// file is left as it was.  Gives whether the file was written.
bool saveSettings();
