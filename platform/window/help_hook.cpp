/*
 * Keeps a single handler for the whole process and forwards help requests to it synchronously;
 * installing another replaces it.
 */
#include "platform/window/help_hook.h"

namespace platform {
namespace {
HelpRequestHandler currentHandler = nullptr;
}

void setHelpRequestHandler(HelpRequestHandler handler) {
  currentHandler = handler;
}

void requestHelp(HWND frame, USHORT menuItemId) {
  if (currentHandler) currentHandler(frame, menuItemId);
}

}  // namespace platform
