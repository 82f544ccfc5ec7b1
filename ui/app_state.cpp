#include "ui/app_state.h"

AppState initialAppState() {
  AppState state{};
  state.menuNeedsRefresh = 1;
  return state;
}

AppState appState = initialAppState();
