// The help manager.  A help instance is an object window of a class of its
// own, so that the program reaches it with WinSendMsg like any window; its
// library and help tables are loaded once, when it is created.  F1 reaches
// it through the window core's help request seam: the frame's resource id
// picks the help table entry, the highlighted menu item its subtable entry.
#include "platform/window/help_manager.h"

#include <map>
#include <memory>

#include "platform/api/pm_help.h"
#include "platform/api/pm_win.h"
#include "platform/api/resources.h"
#include "platform/window/help_hook.h"
#include "platform/window/help_library.h"
#include "platform/window/help_table.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_core.h"

namespace platform {
namespace {

constexpr PCSZ helpInstanceClass = "#HelpInstance";

struct HelpInstance {
  HWND window = 0;
  std::string windowTitle;
  HelpLibrary library;
  std::vector<HelpTableEntry> table;
  std::map<ULONG, std::vector<HelpSubtableEntry>> subtables;
  std::vector<HWND> frames;  // associated with this instance
  bool viewerOpen = false;
  HWND viewerOwner = 0;  // the frame the open viewer shows help for
};

struct HelpManagerState {
  std::map<HWND, std::unique_ptr<HelpInstance>> instances;
  std::vector<ShownHelpPanel> shown;
  std::vector<HelpPanelError> errors;
};

HelpManagerState& state() {
  static HelpManagerState s;
  return s;
}

template <typename T>
void keepRecord(std::vector<T>& records, T record) {
  if (records.size() >= helpRecordLimit) records.erase(records.begin());
  records.push_back(std::move(record));
}

// The instance behind a handle.  The window system can be reset under us (the
// tests do it), so an entry counts only while its window still exists and
// still points at it.
HelpInstance* instanceOf(HWND hwnd) {
  auto& instances = state().instances;
  auto it = instances.find(hwnd);
  if (it == instances.end()) return nullptr;
  if (!WinIsWindow(0, hwnd) || WinQueryWindowPtr(hwnd, QWL_USER) != it->second.get()) {
    instances.erase(it);
    return nullptr;
  }
  return it->second.get();
}

void forgetStaleInstances() {
  std::vector<HWND> handles;
  for (const auto& [hwnd, instance] : state().instances) handles.push_back(hwnd);
  for (HWND hwnd : handles) (void)instanceOf(hwnd);  // erases the entry when stale
}

HelpInstance* instanceForFrame(HWND frame) {
  forgetStaleInstances();
  for (auto& [hwnd, instance] : state().instances)
    for (HWND f : instance->frames)
      if (f == frame) return instance.get();
  return nullptr;
}

// Tells the backend to close the instance's viewer, if it has one open.
void closeViewer(HelpInstance& instance) {
  if (!instance.viewerOpen) return;
  instance.viewerOpen = false;
  windowBackend().closeHelpViewer(instance.window);
}

// The frame a panel is shown for: the one asking, else the associated frame
// that is active or owns the active dialog, else the first associated one.
HWND viewerOwnerFor(const HelpInstance& instance, HWND frame) {
  if (frame) return frame;
  HWND active = core::helpFrameOf(WinQueryActiveWindow(HWND_DESKTOP));
  for (HWND f : instance.frames)
    if (f == active) return f;
  return instance.frames.empty() ? 0 : instance.frames.front();
}

// Shows the panel for the frame, or records that there is none.  true when
// shown.
bool showPanel(HelpInstance& instance, USHORT id, HWND frame = 0) {
  const HelpPanel* panel = findHelpPanel(instance.library, id);
  if (panel == nullptr) {
    keepRecord(state().errors, HelpPanelError{instance.window, id});
    return false;
  }
  keepRecord(state().shown, ShownHelpPanel{instance.window, id, panel->title, panel->text});
  instance.viewerOpen = true;
  instance.viewerOwner = viewerOwnerFor(instance, frame);
  windowBackend().showHelpPanel(instance.window, instance.viewerOwner, instance.windowTitle.c_str(), id,
                                panel->title.c_str(), panel->text.c_str());
  return true;
}

// F1: the highlighted menu item's panel, else the extended help of the
// frame's help table entry.  Frames without an instance or an entry get
// nothing.
void answerHelpRequest(HWND frame, USHORT menuItemId) {
  HelpInstance* instance = instanceForFrame(frame);
  if (instance == nullptr) return;
  // A standard frame's window id is the id of its resources.
  USHORT resourceId = WinQueryWindowUShort(frame, QWS_ID);
  for (const HelpTableEntry& entry : instance->table) {
    if (entry.appWindowId != resourceId) continue;
    if (menuItemId != 0) {
      auto sub = instance->subtables.find(entry.subtableId);
      if (sub != instance->subtables.end())
        for (const HelpSubtableEntry& item : sub->second)
          if (item.itemId == menuItemId) {
            showPanel(*instance, item.panel, frame);
            return;
          }
    }
    showPanel(*instance, entry.extendedPanel, frame);
    return;
  }
}

MRESULT HelpInstanceWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HelpInstance* instance = instanceOf(hwnd);
  switch (msg) {
    case HM_DISPLAY_HELP:
      // Panels are numbered; a panel name (HM_PANELNAME) names nothing here.
      if (instance == nullptr) return MRFROMLONG(1);
      if (SHORT1FROMMP(mp2) != HM_RESOURCEID) {
        keepRecord(state().errors, HelpPanelError{hwnd, 0});
        return MRFROMLONG(1);
      }
      return MRFROMLONG(showPanel(*instance, SHORT1FROMMP(mp1)) ? 0 : 1);
    case HM_DISMISS_WINDOW:
      if (instance) closeViewer(*instance);
      return 0;
    case core::WMP_HELPVIEWERCLOSED:
      // The user closed the viewer: there is nothing to close any more.
      if (instance) instance->viewerOpen = false;
      return 0;
    case WM_DESTROY:
      if (instance) closeViewer(*instance);
      state().instances.erase(hwnd);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

// Loads the help table and its subtables; 0 or the HMERR_ code.
ULONG loadHelpTables(HelpInstance& instance, PHELPTABLE table, HMODULE hmod) {
  if (table == nullptr) return 0;  // help only on request, no tables
  uintptr_t value = reinterpret_cast<uintptr_t>(table);
  // Only tables named by resource id exist here: a table in memory has no
  // form this help manager could check.
  if ((value >> 16) != 0xFFFF) return HMERR_NO_HELP_TABLE;
  const ResourceModule* module = core::resourceModuleOf(hmod);
  if (module == nullptr) return HMERR_LOAD_DLL;
  const BinaryResource* resource = findBinaryResource(*module, RT_HELPTABLE, ULONG(value & 0xFFFF));
  if (resource == nullptr || !readHelpTable(resource->data, resource->size, instance.table))
    return HMERR_NO_HELP_TABLE;
  for (const HelpTableEntry& entry : instance.table) {
    if (instance.subtables.count(entry.subtableId)) continue;
    const BinaryResource* sub = findBinaryResource(*module, RT_HELPSUBTABLE, entry.subtableId);
    std::vector<HelpSubtableEntry> items;
    if (sub == nullptr || !readHelpSubtable(sub->data, sub->size, items)) return HMERR_RESOURCE_NOT_FOUND;
    instance.subtables[entry.subtableId] = std::move(items);
  }
  return 0;
}

// Finds, reads and checks the library; 0 or the HMERR_ code.
ULONG loadLibrary(HelpInstance& instance, PCSZ name) {
  if (name == nullptr) return HMERR_OPEN_LIB_FILE;
  std::string path = findHelpLibrary(name, executableDirectory());
  if (path.empty()) return HMERR_OPEN_LIB_FILE;
  switch (loadHelpLibrary(path, instance.library)) {
    case HelpLibraryResult::Ok:
      return 0;
    case HelpLibraryResult::NotFound:
      return HMERR_OPEN_LIB_FILE;
    case HelpLibraryResult::Damaged:
      break;
  }
  return HMERR_INVALID_LIB_FILE;
}

}  // namespace

const std::vector<ShownHelpPanel>& shownHelpPanels() {
  return state().shown;
}
const std::vector<HelpPanelError>& helpPanelErrors() {
  return state().errors;
}
void clearHelpRecords() {
  state().shown.clear();
  state().errors.clear();
}

}  // namespace platform

using namespace platform;

HWND WinCreateHelpInstance(HAB hab, PHELPINIT init) {
  if (init == nullptr || init->cb != HELPINIT_CB) return 0;
  forgetStaleInstances();
  // Registered at every creation: the window system may have been reset since.
  if (!WinRegisterClass(hab, helpInstanceClass, HelpInstanceWindowProc, 0, sizeof(void*))) return 0;
  HWND hwnd = WinCreateWindow(HWND_OBJECT, helpInstanceClass, nullptr, 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0,
                              nullptr, nullptr);
  if (hwnd == 0) return 0;
  auto instance = std::make_unique<HelpInstance>();
  instance->window = hwnd;
  if (init->pszHelpWindowTitle) instance->windowTitle = init->pszHelpWindowTitle;
  WinSetWindowPtr(hwnd, QWL_USER, instance.get());

  // A library that cannot be used still gives an instance, with the reason in
  // ulReturnCode; it shows nothing.
  ULONG rc = loadLibrary(*instance, init->pszHelpLibraryName);
  if (rc == 0) rc = loadHelpTables(*instance, init->phtHelpTable, init->hmodHelpTableModule);
  if (rc != 0) {
    instance->library = HelpLibrary{};
    instance->table.clear();
    instance->subtables.clear();
  }
  init->ulReturnCode = rc;
  state().instances[hwnd] = std::move(instance);
  setHelpRequestHandler(answerHelpRequest);
  return hwnd;
}

BOOL WinDestroyHelpInstance(HWND hwndHelpInstance) {
  if (instanceOf(hwndHelpInstance) == nullptr) return FALSE;
  WinDestroyWindow(hwndHelpInstance);
  state().instances.erase(hwndHelpInstance);  // in case WM_DESTROY did not come
  return TRUE;
}

// Associates the frame with the instance, and with no other; a null instance
// ends the frame's association.  The dialogs a frame owns come with it: the
// window core reports their help requests for their owner frame.
BOOL WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  HelpInstance* target = nullptr;
  if (hwndHelpInstance != 0 && (target = instanceOf(hwndHelpInstance)) == nullptr) return FALSE;
  if (hwndApp == 0 || !WinIsWindow(0, hwndApp)) return FALSE;
  forgetStaleInstances();
  for (auto& [hwnd, instance] : state().instances) {
    if (instance.get() == target) continue;
    // A viewer shown for the frame goes with the frame's association.
    if (std::erase(instance->frames, hwndApp) && instance->viewerOpen && instance->viewerOwner == hwndApp)
      closeViewer(*instance);
  }
  if (target) std::erase(target->frames, hwndApp);
  if (target) target->frames.push_back(hwndApp);
  return TRUE;
}
