// Startup notification with the real program on a real X server: a listener
// on the root window hears the messages a desktop's startup monitor hears,
// and a probe program with a desktop entry of its own records the id it was
// given and shows a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/session/startup_messages.h"
#include "tests/e2e/x_session.h"
#include "tests/helpers/helper_record.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using helper_record::helperPath;
using helper_record::Record;
using helper_record::waitForRecord;
using testing_files::Bytes;

// What the listener wrote (tests/helpers/startup_listener.c), one line each.
struct Heard {
  long long ms;
  std::string kind;  // ready, message, map, key, button
  std::string rest;
};

class Listener {
 public:
  Listener(const std::string& display, const std::string& path) : path_(path) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      execl(helperPath("startup_listener").c_str(), "startup_listener", path.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Listener() {
    if (pid_ <= 0) return;
    (void)kill(pid_, SIGTERM);
    (void)waitpid(pid_, nullptr, 0);
  }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  std::vector<Heard> heard() const {
    std::vector<Heard> lines;
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      Heard h;
      words >> h.ms >> h.kind;
      std::getline(words >> std::ws, h.rest);
      lines.push_back(h);
    }
    return lines;
  }
  // The messages heard, read as the protocol says, in order.
  std::vector<platform::StartupMessage> messages() const {
    std::vector<platform::StartupMessage> found;
    for (const Heard& h : heard())
      if (h.kind == "message")
        if (auto m = platform::parseStartupMessage(h.rest)) found.push_back(*m);
    return found;
  }
  // Where in heard() the first line from `from` on of this kind with this
  // text is, -1 for none.
  long find(const std::string& kind, const std::string& part, size_t from = 0) const {
    const std::vector<Heard> lines = heard();
    for (size_t i = from; i < lines.size(); ++i)
      if (lines[i].kind == kind && lines[i].rest.find(part) != std::string::npos) return long(i);
    return -1;
  }
  // Milliseconds from the "new:" of the sequence to its first "remove:",
  // -1 when either is missing.
  long long sequenceLength(const std::string& id) const {
    const long begun = find("message", "new: ID=" + id), ended = find("message", "remove: ID=" + id);
    if (begun < 0 || ended < 0) return -1;
    const std::vector<Heard> lines = heard();
    return lines[size_t(ended)].ms - lines[size_t(begun)].ms;
  }
  // Whether the listener heard the key pressed at this server time; it may
  // write what it hears a little after the started program has run.
  bool heardKeyAt(const std::string& keysym, const std::string& time) const {
    return e2e::waitUntil(
        [&] {
          for (const Heard& h : heard())
            if (h.kind == "key" && h.rest == keysym + " " + time) return true;
          return false;
        },
        10s);
  }
  // The server's time of the last press of the key.
  std::string lastKeyTime(const std::string& keysym) const {
    std::string time;
    for (const Heard& h : heard())
      if (h.kind == "key" && h.rest.rfind(keysym + " ", 0) == 0) time = h.rest.substr(keysym.size() + 1);
    return time;
  }

 private:
  std::string path_;
  pid_t pid_ = -1;
};

Bytes settingsWithSessionOption(uint8_t option) {
  Bytes image(12, 0);
  image[0] = option;
  image[4] = 30;  // float interval
  return image;
}

// A QuickPick file image whose first entry starts path with arguments as a
// "PM Application" (type 0).
Bytes quickPickStarting(const std::string& path, const std::string& arguments) {
  Bytes image(1620, 0);
  std::memcpy(image.data(), "Probe", 5);
  std::memcpy(image.data() + 30, path.data(), std::min<size_t>(path.size(), 259));
  std::memcpy(image.data() + 290, arguments.data(), std::min<size_t>(arguments.size(), 29));
  return image;
}

bool processGone(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!stat || !std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

std::string timeOf(const std::string& id) {
  const size_t at = id.find("_TIME");
  return at == std::string::npos ? "" : id.substr(at + 5);
}

class StartupNotificationEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure() && x && x->ok())
      x->screenshot(std::string(TARVO_BUILD_DIR) + "/e2e-failure-startup.png");
    if (HasFailure() && listener) {
      std::cerr << "the listener heard:\n";
      for (const Heard& h : listener->heard())
        std::cerr << "  " << h.ms << " " << h.kind << " " << h.rest << "\n";
    }
    for (long pid : probes)
      if (!processGone(pid)) (void)kill(pid_t(pid), SIGTERM);
  }

  // Tarvo with the probe's desktop entry, the listener ready before it.
  // Under openbox, which is itself a startup monitor: it ends a sequence
  // when a window of its WMCLASS appears, and gives the focus by its time.
  void startTarvo(const Bytes& quickPick, bool withWindowManager = false) {
    // The harness's window manager is up only once it manages a client of
    // its own, so that Tarvo's frame is never mapped before it.
    x = std::make_unique<e2e::XServer>(1024, 768, e2e::Desktop{withWindowManager, 96});
    ASSERT_TRUE(x->ok()) << "Xvfb did not start";
    listener = std::make_unique<Listener>(x->name(), data.file("heard"));
    ASSERT_TRUE(e2e::waitUntil([&] { return listener->find("ready", "") >= 0; }, 20s));
    run = std::make_unique<e2e::TarvoRun>(*x);
    testing_files::writeBytes(run->programDir() + "/TARVO.CFG", settingsWithSessionOption(1));
    testing_files::writeBytes(run->programDir() + "/DEFAULT.QP", quickPick);
    fs::create_directories(data.file("applications"));
    std::ofstream(data.file("applications/startup-probe.desktop"))
        << "[Desktop Entry]\nType=Application\nName=Startup Probe\nExec=" << helperPath("startup_probe")
        << " stay\nIcon=tarvo-probe\nStartupNotify=true\nStartupWMClass=TarvoStartupProbe\n";
    run->environment["XDG_DATA_HOME"] = data.path();
    run->environment["TARVO_RECORD"] = record();
    ASSERT_TRUE(run->start());
    // Under a window manager the window is not a child of the root window,
    // where the server's own search looks.
    ASSERT_TRUE(e2e::waitUntil([&] { return (frame = visibleWindowNamed("Tarvo")) != 0; }, 20s))
        << "the main window did not map";
    std::this_thread::sleep_for(300ms);
  }

  std::string record() const { return data.file("started.record"); }

  XWindowId visibleWindowNamed(const std::string& name) const {
    const std::string command =
        "DISPLAY=" + x->name() + " xdotool search --onlyvisible --name '^" + name + "$'";
    FILE* found = popen(command.c_str(), "r");
    if (found == nullptr) return 0;
    unsigned long window = 0;
    if (fscanf(found, "%lu", &window) != 1) window = 0;
    (void)pclose(found);  // its status says no more than the output did
    return window;
  }

  // Types a command into the entry field, replacing what it held, and
  // presses Enter; gives what the started program recorded.  The field
  // keeps the focus from the first click on.
  std::optional<Record> typeAndStart(const std::string& command) {
    (void)unlink(record().c_str());  // absent before the first start
    e2e::XServer::Geometry g = x->geometry(frame);
    if (!clicked && !x->clickAt(g.x + 47, g.y + g.height - 14)) return std::nullopt;
    clicked = true;
    std::vector<std::string> erase = {"key", "--delay", "10", "End"};
    erase.insert(erase.end(), 50, "BackSpace");
    if (!x->xdotool(erase)) return std::nullopt;
    if (!x->type(frame, command) || !x->keys(frame, {"Return"})) return std::nullopt;
    std::optional<Record> r = waitForRecord(record());
    if (r) probes.push_back(r->pid);
    return r;
  }

  testing_files::TempDir data;
  std::unique_ptr<e2e::XServer> x;
  std::unique_ptr<Listener> listener;
  std::unique_ptr<e2e::TarvoRun> run;
  XWindowId frame = 0;
  std::vector<long> probes;
  bool clicked = false;
};

TEST_F(StartupNotificationEndToEnd, ATypedStartIsAnnouncedBeforeItsWindowAndEndedAfter) {
  ASSERT_NO_FATAL_FAILURE(startTarvo(quickPickStarting(helperPath("startup_probe"), "stay")));
  // A program without an entry first: it gets no id, and sends nothing.
  std::optional<Record> plain = typeAndStart("graphical_recorder");
  ASSERT_TRUE(plain.has_value());
  EXPECT_FALSE(plain->hasVariable("DESKTOP_STARTUP_ID"));

  // The probe ends its sequence itself, then exits: Tarvo adds no remove.
  std::optional<Record> ending = typeAndStart("startup_probe end");
  ASSERT_TRUE(ending.has_value());
  const std::string endingId = ending->variable("DESKTOP_STARTUP_ID").value_or("");
  ASSERT_NE(endingId, "");
  EXPECT_TRUE(listener->heardKeyAt("Return", timeOf(endingId)));
  EXPECT_EQ(timeOf(endingId), listener->lastKeyTime("Return"));
  ASSERT_TRUE(e2e::waitUntil([&] { return processGone(ending->pid); }, 20s));

  // The probe exits once its window is mapped: Tarvo ends the sequence.
  std::optional<Record> exiting = typeAndStart("startup_probe exit");
  ASSERT_TRUE(exiting.has_value());
  const std::string id = exiting->variable("DESKTOP_STARTUP_ID").value_or("");
  ASSERT_NE(id, "");
  EXPECT_NE(id, endingId);
  EXPECT_TRUE(listener->heardKeyAt("Return", timeOf(id)));
  EXPECT_EQ(timeOf(id), listener->lastKeyTime("Return"));
  ASSERT_TRUE(e2e::waitUntil([&] { return listener->find("message", "remove: ID=" + id) >= 0; }, 20s));

  const std::vector<platform::StartupMessage> messages = listener->messages();
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[0].type, "new");
  EXPECT_EQ(messages[0].keys.at("ID"), endingId);
  EXPECT_EQ(messages[1].type, "remove");
  EXPECT_EQ(messages[1].keys.at("ID"), endingId);
  EXPECT_EQ(messages[2].type, "new");
  EXPECT_EQ(messages[2].keys, (std::map<std::string, std::string>{{"ID", id},
                                                                  {"NAME", "Startup Probe"},
                                                                  {"SCREEN", "0"},
                                                                  {"BIN", "startup_probe"},
                                                                  {"ICON", "tarvo-probe"},
                                                                  {"WMCLASS", "TarvoStartupProbe"}}));
  EXPECT_EQ(messages[3].type, "remove");
  // In the server's order: announced, the window, ended.
  const long announced = listener->find("message", "new: ID=" + id);
  std::string window;
  std::ifstream(record() + ".window") >> window;
  ASSERT_NE(window, "");
  // Window ids come back for a later client: the probe's is the first map
  // of it after the announcement.
  const long mapped = listener->find("map", window + " ", size_t(std::max(announced, 0L)));
  EXPECT_GT(mapped, announced);
  EXPECT_GT(listener->find("message", "remove: ID=" + id), mapped);
}

TEST_F(StartupNotificationEndToEnd, AQuickPickStartIsEndedAfterFifteenSecondsWhileTheProgramRuns) {
  ASSERT_NO_FATAL_FAILURE(startTarvo(quickPickStarting(helperPath("startup_probe"), "stay")));
  (void)unlink(record().c_str());
  ASSERT_TRUE(x->keys(frame, {"alt+q", "Return"}));
  std::optional<Record> probe = waitForRecord(record());
  ASSERT_TRUE(probe.has_value());
  probes.push_back(probe->pid);
  const std::string id = probe->variable("DESKTOP_STARTUP_ID").value_or("");
  ASSERT_NE(id, "");
  EXPECT_TRUE(listener->heardKeyAt("Return", timeOf(id)));
  EXPECT_EQ(timeOf(id), listener->lastKeyTime("Return"));
  ASSERT_TRUE(e2e::waitUntil([&] { return listener->find("message", "remove: ID=" + id) >= 0; }, 60s));
  EXPECT_FALSE(processGone(probe->pid)) << "the probe was to stay";
  // Ended by the time-out, not at once (the listener may hear either late).
  EXPECT_GE(listener->sequenceLength(id), 10000);
}

TEST_F(StartupNotificationEndToEnd, UnderAWindowManagerThatEndsTheSequenceTarvoSendsNoSecondEnd) {
  ASSERT_NO_FATAL_FAILURE(startTarvo(quickPickStarting(helperPath("startup_probe"), "stay"), true));
  std::optional<Record> staying = typeAndStart("startup_probe stay");
  ASSERT_TRUE(staying.has_value());
  const std::string id = staying->variable("DESKTOP_STARTUP_ID").value_or("");
  ASSERT_NE(id, "");
  EXPECT_TRUE(listener->heardKeyAt("Return", timeOf(id)));
  EXPECT_EQ(timeOf(id), listener->lastKeyTime("Return"));
  // The window manager ends the sequence as the probe's window appears, and
  // the probe's window has the focus.
  ASSERT_TRUE(e2e::waitUntil([&] { return listener->find("message", "remove: ID=" + id) >= 0; }, 20s));
  const long long length = listener->sequenceLength(id);
  EXPECT_GE(length, 0);
  EXPECT_LT(length, 10000) << "not the window manager's end, but Tarvo's after the time-out";
  std::string window;
  std::ifstream(record() + ".window") >> window;
  EXPECT_TRUE(e2e::waitUntil([&] { return x->focusWindow() == std::stoul(window, nullptr, 16); }, 10s));
  // The probe ends: Tarvo, which heard the end, sends none of its own.  A
  // later start is the mark: what Tarvo would send for the first comes
  // before the second's "new:".
  ASSERT_EQ(kill(pid_t(staying->pid), SIGTERM), 0);
  ASSERT_TRUE(e2e::waitUntil([&] { return processGone(staying->pid); }, 20s));
  std::optional<Record> exiting = typeAndStart("startup_probe exit");
  ASSERT_TRUE(exiting.has_value());
  const std::string second = exiting->variable("DESKTOP_STARTUP_ID").value_or("");
  ASSERT_TRUE(e2e::waitUntil([&] { return listener->find("message", "new: ID=" + second) >= 0; }, 20s));
  size_t ends = 0;
  for (const platform::StartupMessage& m : listener->messages())
    if (m.type == "remove" && m.keys.count("ID") && m.keys.at("ID") == id) ++ends;
  EXPECT_EQ(ends, 1u);
}

// The window's _NET_STARTUP_ID as xprop reads it, with its type.
std::string startupIdProperty(const e2e::XServer& x, const std::string& window) {
  const std::string command = "DISPLAY=" + x.name() + " xprop -id " + window + " _NET_STARTUP_ID";
  FILE* out = popen(command.c_str(), "r");
  if (out == nullptr) return "";
  char line[1024] = "";
  if (fgets(line, sizeof line, out) == nullptr) line[0] = '\0';
  (void)pclose(out);  // its status says no more than the output did
  std::string text = line;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Tarvo started by a key's launcher ends the sequence the launcher began
// once its main window maps; an id it cannot carry unchanged it leaves
// alone.  The damaged starts come first and run on, so that anything they
// sent would be heard before the good start's end.
TEST(OwnStartupSequence, TheMainWindowCarriesTheIdAndItsMapEndsTheSequence) {
  testing_files::TempDir data;
  e2e::XServer x(1024, 768, e2e::Desktop{false, 96});
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  Listener listener(x.name(), data.file("heard"));
  ASSERT_TRUE(e2e::waitUntil([&] { return listener.find("ready", "") >= 0; }, 20s));
  struct Case {
    const char* what;
    std::string id;
    bool carried;
  };
  const Case cases[] = {
      {"control bytes", "some-id\x01\x1b[2J_TIME123", false},
      {"over-long", std::string(600, 'a') + "_TIME123", false},
      {"a launcher's id", "some-id_TIME123", true},
  };
  std::vector<std::unique_ptr<e2e::TarvoRun>> runs;
  std::vector<std::string> windows;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runs.push_back(std::make_unique<e2e::TarvoRun>(x));
    runs.back()->environment["DESKTOP_STARTUP_ID"] = c.id;
    ASSERT_TRUE(runs.back()->start());
    // The listener's map lines in order: this start's window is the next.
    std::vector<size_t> maps;
    ASSERT_TRUE(e2e::waitUntil(
        [&] {
          maps.clear();
          const std::vector<Heard> lines = listener.heard();
          for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == "map" && lines[i].rest.find(" Tarvo") != std::string::npos)
              maps.push_back(i);
          return maps.size() > windows.size();
        },
        20s))
        << "the main window did not map";
    const long mapped = long(maps[windows.size()]);
    const std::string line = listener.heard()[size_t(mapped)].rest;
    const std::string window = line.substr(0, line.find(' '));
    windows.push_back(window);
    EXPECT_TRUE(runs.back()->running());
    if (c.carried) {
      EXPECT_EQ(startupIdProperty(x, window), "_NET_STARTUP_ID(UTF8_STRING) = \"" + c.id + "\"");
      ASSERT_TRUE(e2e::waitUntil([&] { return listener.find("message", "remove: ID=" + c.id) >= 0; }, 20s));
      EXPECT_GT(listener.find("message", "remove: ID=" + c.id), mapped) << "ended before the window mapped";
    } else {
      EXPECT_EQ(startupIdProperty(x, window), "_NET_STARTUP_ID:  not found.");
    }
  }
  const std::vector<platform::StartupMessage> messages = listener.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].type, "remove");
  EXPECT_EQ(messages[0].keys, (std::map<std::string, std::string>{{"ID", "some-id_TIME123"}}));
}

}  // namespace
