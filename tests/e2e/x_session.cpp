/*
 * Starts child processes with a chosen environment and drives an X server through two channels: an
 * Xlib connection for reading windows, and external commands for input and captures. XServer
 * either starts an Xvfb, learns its display number through a pipe, and may then add a resolution
 * and a window manager, or it joins a running server; a null display_ marks failure, so ok() comes
 * before the queries. TarvoRun starts the program on that server with a private home and collects
 * its exit status. Both rest on spawn() and waitUntil(), and they reap the children they keep as
 * members.
 */
#include "tests/e2e/x_session.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The result points into the strings' own buffers, so the vector of strings must outlive it and
// stay unchanged until the spawn is done. The closing null is what ends an argv or envp array.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Goes through a map so that a name in extra replaces the inherited one instead of appearing
// twice. Entries are split at the first '=' only: "A=b=c" gives the name A and the value "b=c". An
// entry without '=' is dropped.
std::vector<std::string> environmentWith(const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> all;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [key, value] : extra) all[key] = value;
  std::vector<std::string> result;
  for (const auto& [key, value] : all) result.push_back(key + "=" + value);
  return result;
}

// argv is taken by value because pointers() needs strings it may point into as mutable. Gives the
// child's pid, which the caller must reap, or -1. Standard output goes to outFd, or to /dev/null
// when none is given; standard error stays the test's own.
pid_t spawn(std::vector<std::string> argv, const std::map<std::string, std::string>& extra, int outFd = -1) {
  std::vector<std::string> env = environmentWith(extra);
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (outFd >= 0) {
    // The duplicate on descriptor 1 loses close-on-exec, so it survives into the child while the
    // original pipe ends, opened with O_CLOEXEC, do not.
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // posix_spawnp returns an error number and not -1, hence the comparison with 0.
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Xlib's default handler ends the whole process on a protocol error. A window can vanish between
// being listed and being queried, so errors are swallowed here and the failed call's return value
// tells the caller.
int ignoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

int runCommand(const std::vector<std::string>& argv, const std::string& display) {
  pid_t pid = spawn(argv, {{"DISPLAY", display}});
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A command ended by a signal also gives -1, so only 0 can be read as success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The condition is tried before the clock is looked at, so even a zero timeout tries it once. With
// 50 ms and a quick condition that stays false, the tries fall at about 0, 20, 40 and 60 ms, and
// the last one gives false.
bool waitUntil(const std::function<bool()>& ready, std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

XServer::XServer(int width, int height, Desktop desktop) : desktop_(desktop) {
  XSetErrorHandler(ignoreXErrors);
  // Xvfb takes a free display itself and writes its number on the pipe
  // once it accepts connections; end of file means it ended without one.
  int number[2];
  if (pipe2(number, O_CLOEXEC) != 0) return;
  char text[64];
  std::snprintf(text, sizeof text, "%dx%dx24", width, height);
  // "-displayfd 1" names standard output, which spawn() has connected to the pipe's write end.
  // With -noreset the server keeps its state when its last client disconnects.
  server_ = spawn({"Xvfb", "-displayfd", "1", "-screen", "0", text, "-dpi", std::to_string(desktop.dpi),
                   "-nolisten", "tcp", "-noreset"},
                  {}, number[1]);
  // Our copy of the write end must go before reading: while it is open, an Xvfb that ended early
  // would produce no end of file and the loop would wait out its timeout.
  close(number[1]);
  std::string answer;
  pollfd ready{number[0], POLLIN, 0};
  char c = 0;
  // Reads byte by byte up to the newline, which shows that the number is complete: "12\n" becomes
  // ":12" below. The 60 seconds apply to each byte's wait, not to the sum.
  while (server_ > 0 && answer.find('\n') == std::string::npos && poll(&ready, 1, 60000) > 0 &&
         read(number[0], &c, 1) == 1)
    answer += c;
  close(number[0]);
  // Must return before the cleanup at the end: server_ is -1 here, and kill() with -1 signals
  // every process the user may signal.
  if (server_ < 0) return;
  if (answer.find('\n') != std::string::npos) {
    // Formatted rather than put together from literals: GCC 12 at -O2 takes
    // a string's replace from a literal for an overlapping copy
    // (-Werror=restrict).
    std::snprintf(text, sizeof text, ":%d", std::atoi(answer.c_str()));
    name_ = std::string(text);
    display_ = XOpenDisplay(name_.c_str());
  }
  if (display_ != nullptr && desktop.dpi != 96) {
    // The toolkit's scale is the resource database's Xft.dpi.
    std::snprintf(text, sizeof text, "Xft.dpi:\t%d", desktop.dpi);
    if (runCommand({"xprop", "-root", "-f", "RESOURCE_MANAGER", "8s", "-set", "RESOURCE_MANAGER", text},
                   name_) != 0) {
      XCloseDisplay(display_);
      display_ = nullptr;
    }
  }
  if (display_ != nullptr && desktop.windowManager) {
    // The shell's start: it waits until the window manager manages another
    // client's window, and leaves the number of its process group.
    const std::string dir = work_.path();
    // The status is saved in $ready because the echo would overwrite $?. The process number is
    // written even when the start failed, so that the code below can end what was left behind.
    const std::string script = "source '" + std::string(TARVO_SOURCE_DIR) + "/scripts/xvfb.sh' && " +
                               "start_window_manager '" + dir + "' '" + desktop.manager +
                               "'; ready=$?; echo $wm_pid >'" + dir + "/wm.pid'; exit $ready";
    const bool ready = runCommand({"bash", "-c", script}, name_) == 0;
    std::ifstream pid(dir + "/wm.pid");
    // A missing file or a blank line makes the extraction fail; -1 then keeps the kill() calls
    // from using a meaningless group.
    if (!(pid >> windowManager_)) windowManager_ = -1;
    if (!ready) {
      // Started but never ready: what it started goes too.
      if (windowManager_ > 0) kill(-windowManager_, SIGTERM);
      windowManager_ = -1;
      XCloseDisplay(display_);
      display_ = nullptr;
    }
  }
  // Shared end of the failures after Xvfb was started. Resetting server_ keeps the destructor from
  // signalling a pid that has been reaped and may belong to another process by then.
  if (display_ == nullptr) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
  }
}

// server_ and windowManager_ keep their -1, which is why the destructor only closes the
// connection. When the time runs out, display_ stays null and ok() is false.
XServer::XServer(const std::string& display, Desktop desktop, std::chrono::milliseconds timeout)
    : name_(display), desktop_(desktop) {
  XSetErrorHandler(ignoreXErrors);
  waitUntil([&] { return (display_ = XOpenDisplay(name_.c_str())) != nullptr; }, timeout);
}

XServer::~XServer() {
  // Not a child of ours: the shell that started it has ended.  It leads a
  // group of its own, with what it started (xfwm4's session bus).
  if (windowManager_ > 0) kill(-windowManager_, SIGTERM);
  // Closed while the server still runs, since XCloseDisplay talks to it and Xlib by default ends
  // the process when a connection breaks.
  if (display_) XCloseDisplay(display_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

std::vector<XWindowId> XServer::stackingOrder() const {
  std::vector<XWindowId> result;
  Window root = DefaultRootWindow(display_), parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display_, root, &root, &parent, &children, &count)) return result;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes a;
    // A window destroyed since the query fails here and is skipped. IsViewable requires the
    // ancestors to be mapped too.
    if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
      result.push_back(children[i]);
  }
  if (children) XFree(children);
  return result;
}

// Prefers the UTF-8 title and falls back to the older WM_NAME, which XFetchName reads; a window
// with neither gives an empty string.
std::string XServer::windowName(XWindowId window) const {
  std::string utf8 = property(window, "_NET_WM_NAME");
  if (!utf8.empty()) return utf8;
  char* name = nullptr;
  std::string result;
  if (XFetchName(display_, window, &name) && name) {
    result = name;
    XFree(name);
  }
  return result;
}

std::optional<XWindowId> XServer::findWindow(const std::string& name) const {
  std::vector<XWindowId> all = findWindows(name);
  if (all.empty()) return std::nullopt;
  // Of several windows with the same name this is the lowest in the stacking order.
  return all.front();
}

// Climbs parent by parent until the next one is the root. The root itself has no parent and is
// returned as it is; if a query fails, the window reached so far is the answer.
XWindowId XServer::topLevelOf(XWindowId window) const {
  Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
  unsigned int count = 0;
  for (;;) {
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return window;
    if (children) XFree(children);
    children = nullptr;
    if (parent == root || parent == 0) return window;
    window = parent;
  }
}

std::vector<XWindowId> XServer::findWindows(const std::string& name) const {
  XSync(display_, False);
  // Under a window manager a top-level is reparented into its frame: the
  // client window is found inside the frames.
  std::function<std::optional<XWindowId>(XWindowId, int)> search =
      [&](XWindowId w, int depth) -> std::optional<XWindowId> {
    // The outermost match wins and ends the search of its branch, so a top-level contributes at
    // most one window. The id returned is the one that bears the name, often a client inside a
    // frame; topLevelOf() leads back to the frame.
    if (windowName(w) == name) return w;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    std::optional<XWindowId> found;
    if (depth > 0 && XQueryTree(display_, w, &root, &parent, &children, &count))
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
          found = search(children[i], depth - 1);
      }
    if (children) XFree(children);
    return found;
  };
  std::vector<XWindowId> all;
  // With a window manager the search goes up to three levels below each frame; on a bare server
  // only the top-levels themselves are compared.
  for (XWindowId w : stackingOrder())
    if (auto found = search(w, desktop_.windowManager ? 3 : 0)) all.push_back(*found);
  return all;
}

std::optional<XWindowId> XServer::waitForWindow(const std::string& name,
                                                std::chrono::milliseconds timeout) const {
  std::optional<XWindowId> found;
  waitUntil([&] { return (found = findWindow(name)).has_value(); }, timeout);
  return found;
}

// Only mapped windows are searched, so one that is hidden or renamed counts as gone as well.
bool XServer::waitForWindowGone(const std::string& name, std::chrono::milliseconds timeout) const {
  return waitUntil([&] { return !findWindow(name).has_value(); }, timeout);
}

XServer::Geometry XServer::geometry(XWindowId window) const {
  XWindowAttributes a{};
  XGetWindowAttributes(display_, window, &a);
  int x = 0, y = 0;
  Window child;
  // The attributes' own x and y are relative to the parent, which may be a frame, so the inner
  // corner is translated to the root. The border is then added around it: corner (11, 21), size
  // 100x50 and border 1 give {10, 20, 102, 52}.
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  return {x - a.border_width, y - a.border_width, a.width + 2 * a.border_width,
          a.height + 2 * a.border_width};
}

std::pair<int, int> XServer::pointer() const {
  Window root, child;
  int x = 0, y = 0, wx, wy;
  unsigned mask;
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &wx, &wy, &mask);
  return {x, y};
}

// The answer need not be a window: X also reports None (0) or PointerRoot (1) here.
XWindowId XServer::focusWindow() const {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

std::string XServer::property(XWindowId window, const std::string& name) const {
  // True asks for an existing atom only: if the name was never interned, no window can have such a
  // property.
  Atom atom = XInternAtom(display_, name.c_str(), True);
  if (atom == None) return {};
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  std::string result;
  // The length counts 32-bit units, so at most 4 MiB are read.
  if (XGetWindowProperty(display_, window, atom, 0, 1 << 20, False, AnyPropertyType, &type, &format, &items,
                         &after, &data) == Success &&
      data) {
    // Xlib hands out format 32 items as longs, whatever their size: two such items take 16 bytes
    // where long has 8, two of format 8 take 2. Callers must read the bytes back as longs.
    size_t bytes = items * static_cast<size_t>(format == 32 ? sizeof(long) : format / 8);
    result.assign(reinterpret_cast<char*>(data), bytes);
    XFree(data);
  }
  return result;
}

bool XServer::xdotool(const std::vector<std::string>& args) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return runCommand(argv, name_) == 0;
}

// Each key is an xdotool run of its own, and the first failure stops the sequence with the earlier
// keys already pressed.
bool XServer::keys(XWindowId window, const std::vector<std::string>& keys) const {
  if (!xdotool({"windowfocus", "--sync", std::to_string(window)})) return false;
  for (const std::string& key : keys) {
    if (!xdotool({"key", "--delay", "30", key})) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  return true;
}

bool XServer::type(XWindowId window, const std::string& text) const {
  return xdotool({"windowfocus", "--sync", std::to_string(window)}) &&
         xdotool({"type", "--delay", "20", text});
}

// The click goes to whatever lies under the pointer at that point, so a covering window receives
// it.
bool XServer::clickAt(int x, int y) const {
  return xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)}) && xdotool({"click", "1"});
}

bool XServer::screenshot(const std::string& pngPath) const {
  return runCommand({"import", "-window", "root", pngPath}, name_) == 0;
}

bool XServer::selectionOwned(const std::string& selection) const {
  // Unlike in property(), the atom is created when missing, so the owner query always names a real
  // selection.
  Atom atom = XInternAtom(display_, selection.c_str(), False);
  return XGetSelectionOwner(display_, atom) != None;
}

std::string XServer::textsNotOnScreen(XWindowId window, const std::string& pngPath,
                                      const std::vector<std::string>& texts) const {
  const std::string helper = std::string(TARVO_SOURCE_DIR) + "/scripts/screen_text.sh";
  const std::string report = work_.file("ocr");
  // After -c and the script, bash takes the next argument as $0, here the helper, and the rest as
  // $@: the image path and the texts. The texts thus need no quoting. The shell is there to send
  // standard error to the report, which is truncated on each run.
  std::vector<std::string> expect = {"bash", "-c", "bash \"$0\" expect \"$@\" 2>\"" + report + "\"", helper,
                                     pngPath};
  expect.insert(expect.end(), texts.begin(), texts.end());
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    if (runCommand({"bash", helper, "capture", std::to_string(window), pngPath}, name_) == 0 &&
        runCommand(expect, name_) == 0)
      return {};
    // Checked after a full round, so at least one capture is tried and a round under way is not
    // cut short.
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  std::ifstream in(report);
  std::string what((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty result means success to the caller, so a missing or empty report needs a text of its
  // own.
  return what.empty() ? "no capture of the window" : what;
}

// SIGKILL gives the server no chance to shut down in order. The window manager's group is still
// signalled by the destructor. Afterwards the Xlib queries must not be called, as display_ is
// null.
void XServer::killServer() {
  if (display_) XCloseDisplay(display_);
  display_ = nullptr;
  if (server_ > 0) {
    ::kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
  }
  server_ = -1;
}

TarvoRun::TarvoRun(const XServer& x) : x_(x) {
  programDir_ = root_.file("program");
  home_ = root_.file("home");
  fs::create_directories(programDir_);
  fs::create_directories(home_);
  // A failed copy does not throw here; without the executable it is start() that has nothing to
  // run.
  std::error_code ignored;
  fs::copy_file(TARVO_EXECUTABLE, programDir_ + "/tarvo", ignored);
  fs::copy_file(std::string(TARVO_BUILD_DIR) + "/TARVO.HLP", programDir_ + "/TARVO.HLP", ignored);
  environment["HOME"] = home_;
  environment["XDG_CONFIG_HOME"] = home_ + "/.config";
  environment["XDG_DATA_HOME"] = home_ + "/.local/share";
  // Replaces the inherited PATH: commands in the helpers directory hide those of the same name in
  // the system directories.
  environment["PATH"] = std::string(TARVO_TEST_HELPERS_DIR) + ":/usr/bin:/bin";
}

// The paths lead into first's root_, not into this object's own. The environment is a copy, so
// later changes to one run do not reach the other.
TarvoRun::TarvoRun(const XServer& x, const TarvoRun& first)
    : environment(first.environment), x_(x), programDir_(first.programDir_), home_(first.home_) {}

// Asks with SIGTERM, then forces with SIGKILL; the second wait also reaps the killed child.
TarvoRun::~TarvoRun() {
  if (running()) {
    kill(pid_, SIGTERM);
    waitForExit(std::chrono::seconds(5));
    if (running()) kill(pid_, SIGKILL);
    waitForExit(std::chrono::seconds(5));
  }
}

bool TarvoRun::start() {
  std::map<std::string, std::string> env = environment;
  // Set on the copy and last, so the server given at construction wins over a DISPLAY in
  // environment.
  env["DISPLAY"] = x_.name();
  status_.reset();  // a start after an end is a run of its own
  pid_ = spawn({programDir_ + "/tarvo"}, env);
  return pid_ > 0;
}

// A child's status can be collected only once, so it is stored in status_ and later calls answer
// from there. An end by signal is given as 128 plus its number, as shells do: SIGTERM (15) gives
// 143.
bool TarvoRun::running() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == pid_) {
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

// running() fills status_ while it polls. A program that was never started counts as not running,
// so this returns nullopt at once.
std::optional<int> TarvoRun::waitForExit(std::chrono::milliseconds timeout) {
  waitUntil([&] { return !running(); }, timeout);
  return status_;
}

}  // namespace e2e
