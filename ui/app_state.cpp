/*
 * Builds the starting record, defines the shared one from it and registers a reset restoring it.
 */
#include "ui/app_state.h"

#include "platform/api/run_state.h"

AppState initialAppState() {
  AppState state{};
  state.menuNeedsRefresh = 1;
  return state;
}

AppState appState = initialAppState();

namespace {
const bool appStateResets = platform::registerRunStateReset([] { appState = initialAppState(); });
}  // namespace
