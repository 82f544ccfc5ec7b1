#include "files/settings.h"

#include "files/program_directory.h"
#include "files/text_mode_file.h"
#include "platform/api/pm_win.h"
#include "platform/api/run_state.h"

Settings settings;

namespace {
const bool settingsResets = platform::registerRunStateReset([] { settings = Settings{}; });
}  // namespace

void loadSettings() {
  char path[CCHMAXPATH];
  // A path that does not fit is left empty, and its open fails like any other.
  (void)programFileToRead("TARVO", ".CFG", path);
  TextModeFile file;
  if (!file.openForReading(path)) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Could not load default configuration file 'TARVO.CFG'",
                  "Load Configuration Failure", 0, MB_OK | MB_ERROR);
    settings.sessionOption = 0;
    settings.floatInterval = 30;
    settings.floatEnabled = 0;
    return;
  }
  // Each field on its own, straight into the record: where the data ends, a
  // field keeps the bytes it held, and no default is applied.
  (void)file.readItem(&settings.sessionOption, sizeof settings.sessionOption);
  (void)file.readItem(&settings.floatInterval, sizeof settings.floatInterval);
  (void)file.readItem(&settings.floatEnabled, sizeof settings.floatEnabled);
  (void)file.close();  // read only: a failing close loses nothing
}

bool saveSettings() {
  char path[CCHMAXPATH];
  (void)programFileToWrite("TARVO", ".CFG", path);
  TextModeFile file;
  bool saved = file.openForWriting(path);
  if (saved) {
    // A failed write is remembered by the file, and close reports it.
    (void)file.writeItem(&settings.sessionOption, sizeof settings.sessionOption);
    (void)file.writeItem(&settings.floatInterval, sizeof settings.floatInterval);
    (void)file.writeItem(&settings.floatEnabled, sizeof settings.floatEnabled);
    saved = file.close();
  }
  if (!saved) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Error saving configuration file 'TARVO.CFG'", "Error", 0,
                  MB_OK | MB_ERROR);
  }
  return saved;
}
