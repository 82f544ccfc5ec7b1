// The first start from the build: the program beside the TARVO.CFG and
// DEFAULT.QP that the build writes, as the run command starts it.  The main
// window comes up with no box, and each sample QuickPick entry starts its
// program, found among the processes by what it runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "tests/e2e/x_session.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program a name on PATH runs, through its links.
std::string resolvedOnPath(const std::string& name) {
  std::istringstream path("/usr/local/bin:/usr/bin:/bin");
  for (std::string dir; std::getline(path, dir, ':');) {
    std::error_code error;
    const fs::path found = fs::canonical(dir + "/" + name, error);
    if (!error) return found.string();
  }
  return {};
}

// The processes whose environment holds this line, with the program each runs.
std::vector<std::pair<pid_t, std::string>> processesWith(const std::string& marker) {
  std::vector<std::pair<pid_t, std::string>> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    bool marked = false;
    for (std::string line; std::getline(lines, line, '\0');) marked = marked || line == marker;
    if (!marked) continue;
    std::error_code error;
    const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
    if (!error) found.emplace_back(std::stoi(name), exe.string());
  }
  return found;
}

TEST(FirstStartTest, TheBuiltFilesGiveTheMainWindowAndEverySampleEntryStarts) {
  e2e::XServer x(1024, 768);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  e2e::TarvoRun run(x);
  // As the build writes them (a build directory's own may have been changed
  // since by a run, and is kept).
  fs::copy_file(std::string(TARVO_SOURCE_DIR) + "/desktop/TARVO.CFG", run.programDir() + "/TARVO.CFG");
  ASSERT_EQ(e2e::runCommand({TARVO_DEFAULT_QUICKPICK_WRITER, run.programDir() + "/DEFAULT.QP"}, x.name()), 0);
  const std::string marker = "TARVO_FIRST_START=" + run.home();
  run.environment["TARVO_FIRST_START"] = run.home();
  run.environment["SESSION_MANAGER"] = "";
  ASSERT_TRUE(run.start());
  auto frame = x.waitForWindow("Tarvo");
  ASSERT_TRUE(frame.has_value()) << "the main window did not map";
  std::this_thread::sleep_for(300ms);
  for (const char* box : {"Load Configuration Failure", "Load Initial Menu"})
    EXPECT_FALSE(x.findWindow(box)) << box;

  // The sample's programs in menu order; a terminal runs the text ones.
  const std::string terminal = resolvedOnPath("x-terminal-emulator");
  const struct {
    std::string name;
    std::set<std::string> runs;  // what its process may run
  } entries[] = {
      {"x-terminal-emulator", {terminal, resolvedOnPath("xterm")}},
      {"editor", {resolvedOnPath("editor")}},
      {"mc", {resolvedOnPath("mc")}},
      {"xcalc", {resolvedOnPath("xcalc")}},
      {"top", {resolvedOnPath("top")}},
  };
  std::set<pid_t> seen;
  for (size_t k = 0; k < std::size(entries); ++k) {
    SCOPED_TRACE(entries[k].name);
    ASSERT_FALSE(entries[k].runs.begin()->empty()) << "not installed: the run command installs it";
    std::vector<std::string> keys = {"alt+q"};
    for (size_t down = 0; down < k; ++down) keys.push_back("Down");
    keys.push_back("Return");
    ASSERT_TRUE(x.keys(*frame, keys));
    pid_t started = 0;
    EXPECT_TRUE(e2e::waitUntil(
        [&] {
          for (const auto& [pid, exe] : processesWith(marker))
            if (!seen.count(pid) && entries[k].runs.count(exe)) started = pid;
          return started != 0;
        },
        20s))
        << "no process runs it";
    if (started) seen.insert(started);
    EXPECT_FALSE(x.findWindow("Fatal Error!")) << "the start failed";
  }
  // What the entries started goes with this test.
  for (const auto& [pid, exe] : processesWith(marker))
    if (pid != run.pid()) kill(pid, SIGTERM);
}

// Save as, the proposed name accepted (and the file there replaced), then a
// new start: the menu shows the saved entry, read from the screen.
TEST(FirstStartTest, SaveAsWithTheProposedNameIsWhatTheNextStartShows) {
  e2e::XServer x(1024, 768);
  ASSERT_TRUE(x.ok()) << "Xvfb did not start";
  e2e::TarvoRun run(x);
  fs::copy_file(std::string(TARVO_SOURCE_DIR) + "/desktop/TARVO.CFG", run.programDir() + "/TARVO.CFG");
  testing_files::writeBytes(run.programDir() + "/DEFAULT.QP", testing_files::Bytes(1620, 0));
  run.environment["SESSION_MANAGER"] = "";
  ASSERT_TRUE(run.start());
  auto frame = x.waitForWindow("Tarvo");
  ASSERT_TRUE(frame.has_value());

  // The first entry's caption, through its Edit dialog.
  ASSERT_TRUE(x.keys(*frame, {"alt+q", "Up", "Right", "Return"}));
  auto dialog = x.waitForWindow("Edit Program Properties");
  ASSERT_TRUE(dialog.has_value());
  ASSERT_TRUE(x.keys(*dialog, {"Tab", "Tab"}));
  ASSERT_TRUE(x.type(*dialog, "Kept Across Starts"));
  ASSERT_TRUE(x.keys(*dialog, {"Return"}));
  ASSERT_TRUE(x.waitForWindowGone("Edit Program Properties"));

  ASSERT_TRUE(x.keys(*frame, {"alt+f", "s"}));
  auto save = x.waitForWindow("Save QuickPick File");
  ASSERT_TRUE(save.has_value());
  ASSERT_TRUE(x.keys(*save, {"Return"}));
  // The file is there already: the question, and Yes.
  auto replace = x.waitForWindow("Save As");
  ASSERT_TRUE(replace.has_value());
  ASSERT_TRUE(x.keys(*replace, {"Return"}));
  const std::string saved = run.programDir() + "/DEFAULT.QP";
  EXPECT_TRUE(e2e::waitUntil(
      [&] {
        auto bytes = testing_files::readBytes(saved);
        return bytes &&
               bytes->compare(0, 18, reinterpret_cast<const unsigned char*>("Kept Across Starts")) == 0;
      },
      10s));
  ASSERT_TRUE(x.keys(*frame, {"alt+f", "e"}));
  ASSERT_EQ(run.waitForExit(), std::optional<int>(0));

  ASSERT_TRUE(run.start());
  frame = x.waitForWindow("Tarvo");
  ASSERT_TRUE(frame.has_value());
  std::this_thread::sleep_for(300ms);
  // The highlight moved off the first item: OCR reads dark text on light.
  ASSERT_TRUE(x.keys(*frame, {"alt+q", "Down"}));
  std::this_thread::sleep_for(500ms);
  const std::string shot = std::string(TARVO_BUILD_DIR) + "/e2e-saved-menu.png";
  ASSERT_EQ(e2e::runCommand({"import", "-window", "root", "-resize", "300%", shot}, x.name()), 0);
  const std::string text = run.home() + "/menu";
  ASSERT_EQ(e2e::runCommand({"tesseract", shot, text, "--psm", "11"}, x.name()), 0);
  std::ifstream read(text + ".txt");
  const std::string seen((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
  EXPECT_NE(seen.find("Kept Across Starts"), std::string::npos) << "the screen shows: " << seen;
}

}  // namespace
