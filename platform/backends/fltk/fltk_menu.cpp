// Menu mode's pull-downs: one override-redirect window for each submenu the
// core holds open, under a grab of the pointer, reporting highlights and
// choices to the core.
#include <FL/Fl.H>

#include <algorithm>

#include "platform/backends/fltk/fltk_internal.h"
#include "platform/window/window_input.h"

namespace platform::fltk {

std::vector<std::unique_ptr<PullDown>> gPullDowns;

// Menu mode: a pull-down for each open submenu, made or closed as the core's
// menu mode says; redraw repaints them and the frame's menu bar, for a
// change of highlight or items, which the core reports as a menu change.
void syncPullDowns(bool redraw) {
  view::MenuMode mode = view::menuMode();
  std::vector<USHORT> wanted = mode.frame ? mode.openSubmenus : std::vector<USHORT>{};
  size_t keep = 0;
  while (keep < gPullDowns.size() && keep < wanted.size() && gPullDowns[keep]->frame() == mode.frame &&
         gPullDowns[keep]->submenuId() == wanted[keep])
    ++keep;
  while (gPullDowns.size() > keep) {
    gPullDowns.back()->hide();
    gPullDowns.pop_back();
  }
  if (Fl::grab() && gPullDowns.empty()) Fl::grab(nullptr);
  TopWindow* top = mode.frame ? topWindowOf(mode.frame) : nullptr;
  const core::Window* frame = mode.frame ? view::window(mode.frame) : nullptr;
  const auto* items = mode.frame ? menuItemsOf(mode.frame) : nullptr;
  for (size_t i = keep; i < wanted.size() && top && frame && items && top->shown(); ++i) {
    int px = 0, py = 0;
    const std::vector<core::MenuItem>* parentItems = items;
    if (i == 0) {
      for (auto& [id, box] : menuBarItems(*frame))
        if (id == wanted[0]) {
          px = top->x_root() + box.x;
          py = top->y_root() + box.y + box.h;
        }
    } else {
      const PullDown& parent = *gPullDowns[i - 1];
      const core::MenuItem* head = findItem(*items, parent.submenuId());
      parentItems = head ? &head->submenu : nullptr;
      int row = 0;
      if (parentItems)
        for (size_t k = 0; k < parentItems->size(); ++k)
          if ((*parentItems)[k].id == wanted[i]) row = int(k);
      px = parent.x() + parent.w() - scaled(2);
      py = parent.y() + row * pullDownItemHeight();
    }
    const core::MenuItem* head = findItem(*items, wanted[i]);
    if (head == nullptr) break;
    int w, h;
    pullDownSize(head->submenu, w, h);
    auto pd = std::make_unique<PullDown>(mode.frame, wanted[i], px, py, w, h);
    pd->end();
    pd->set_override();
    pd->show();
    gPullDowns.push_back(std::move(pd));
  }
  if (!gPullDowns.empty() && Fl::grab() != gPullDowns.front().get()) Fl::grab(gPullDowns.front().get());
  if (!redraw) return;
  for (auto& pd : gPullDowns) pd->redraw();
  if (top) top->redraw();
}

PullDown::PullDown(HWND frame, USHORT submenuId, int x, int y, int w, int h)
    : Fl_Menu_Window(x, y, w, h), frame_(frame), submenuId_(submenuId) {}

void PullDown::draw() {
  drawPullDown(*this);
}

USHORT PullDown::itemAt(int y) const {
  const auto* items = menuItemsOf(frame_);
  const core::MenuItem* head = items ? findItem(*items, submenuId_) : nullptr;
  if (head == nullptr || y < 0) return 0;
  size_t row = size_t(y / pullDownItemHeight());
  if (row >= head->submenu.size()) return 0;
  const core::MenuItem& item = head->submenu[row];
  return (item.style & MIS_SEPARATOR) ? 0 : item.id;
}

int PullDown::handle(int event) {
  int rx = Fl::event_x_root(), ry = Fl::event_y_root();
  // Under the grab every event of the program comes here: find the pull-down
  // or the menu bar under the pointer.
  auto pullDownAt = [&](int& localY) -> PullDown* {
    for (auto it = gPullDowns.rbegin(); it != gPullDowns.rend(); ++it) {
      PullDown* pd = it->get();
      if (rx >= pd->x() && rx < pd->x() + pd->w() && ry >= pd->y() && ry < pd->y() + pd->h()) {
        localY = ry - pd->y();
        return pd;
      }
    }
    return nullptr;
  };
  auto barItemAt = [&]() -> USHORT {
    TopWindow* top = topWindowOf(frame_);
    const core::Window* f = view::window(frame_);
    if (top == nullptr || f == nullptr) return 0;
    for (auto& [id, box] : menuBarItems(*f))
      if (box.contains(rx - top->x_root(), ry - top->y_root())) return id;
    return 0;
  };
  switch (event) {
    case FL_KEYDOWN:
    case FL_KEYUP:
      reportKey(event);
      return 1;
    case FL_SHORTCUT:
      return 1;
    case FL_MOVE:
    case FL_DRAG: {
      int ly = 0;
      USHORT id = 0, parent = 0;
      if (PullDown* pd = pullDownAt(ly)) {
        id = pd->itemAt(ly);
        parent = pd->submenuId();
      } else {
        id = barItemAt();
      }
      // The same id elsewhere (a head and an item of its submenu may share
      // one) is another item.
      view::MenuMode mode = view::menuMode();
      int level = -1;
      if (parent)
        level = int(std::find(mode.openSubmenus.begin(), mode.openSubmenus.end(), parent) -
                    mode.openSubmenus.begin());
      if (id && (id != mode.highlighted || level != mode.highlightedLevel))
        inputMenuHighlight(frame_, id, parent);
      return 1;
    }
    case FL_PUSH: {
      int ly = 0;
      if (!pullDownAt(ly) && !barItemAt()) inputMenuEnd();
      return 1;
    }
    case FL_RELEASE: {
      int ly = 0;
      PullDown* pd = pullDownAt(ly);
      if (pd == nullptr) return 1;
      USHORT id = pd->itemAt(ly);
      const auto* items = menuItemsOf(frame_);
      const core::MenuItem* head = items ? findItem(*items, pd->submenuId()) : nullptr;
      if (head == nullptr || id == 0) return 1;
      for (const core::MenuItem& item : head->submenu) {
        if (item.id != id || (item.style & MIS_SEPARATOR)) continue;
        if (item.style & MIS_SUBMENU)
          inputMenuHighlight(frame_, id, pd->submenuId());
        else if (!(item.attribute & MIA_DISABLED))
          inputMenuChoice(frame_, id);
        break;
      }
      return 1;
    }
    default:
      return Fl_Menu_Window::handle(event);
  }
}

}  // namespace platform::fltk
