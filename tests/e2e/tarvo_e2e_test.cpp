// The real program on a real X server, used as a person uses it: keys and
// clicks through xdotool, and the effects checked where they land (what a
// started program recorded, the bytes of a file, what the X server says).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/e2e/x_session.h"
#include "tests/elf_image.h"
#include "tests/helpers/helper_record.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::TarvoRun;
using e2e::XServer;

using helper_record::helperPath;
using helper_record::Record;
using helper_record::waitForRecord;
using testing_files::Bytes;
using testing_files::readBytes;
using testing_files::writeBytes;

// One QuickPick entry and the 1620-byte table image, laid out as the files
// keep them.
struct Entry {
  std::string caption, path, arguments;
  uint32_t appType = 0;
};

Bytes tableImage(const std::vector<Entry>& entries) {
  Bytes image(1620, 0);
  for (size_t k = 0; k < entries.size() && k < 5; ++k) {
    char* e = reinterpret_cast<char*>(image.data()) + k * 324;
    std::memcpy(e, entries[k].caption.data(), std::min<size_t>(entries[k].caption.size(), 29));
    std::memcpy(e + 30, entries[k].path.data(), std::min<size_t>(entries[k].path.size(), 259));
    std::memcpy(e + 290, entries[k].arguments.data(), std::min<size_t>(entries[k].arguments.size(), 29));
    for (int b = 0; b < 4; ++b) e[320 + b] = static_cast<char>((entries[k].appType >> (8 * b)) & 0xFF);
  }
  return image;
}

Bytes settingsImage(int32_t sessionOption, int32_t floatInterval, int32_t floatEnabled) {
  Bytes image;
  for (int32_t v : {sessionOption, floatInterval, floatEnabled})
    for (int b = 0; b < 4; ++b)
      image += static_cast<unsigned char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF);
  return image;
}

class TarvoEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    if (HasFailure() && x && x->ok()) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      std::string name = info->name();
      std::replace(name.begin(), name.end(), '/', '-');  // a parameterised test's name holds a '/'
      std::string shot = std::string(TARVO_BUILD_DIR) + "/e2e-failure-" + name + ".png";
      x->screenshot(shot);
      std::cerr << "screenshot of the failure: " << shot << "\n";
    }
  }

  // A server of its own and Tarvo in a program directory of its own, with
  // both start-up files there (so no warning box comes first).
  void startTarvo(const Bytes& settings, const Bytes& quickPick, int width = 1024, int height = 768,
                  const std::map<std::string, std::string>& environment = {}) {
    x = std::make_unique<XServer>(width, height, desktop);
    ASSERT_TRUE(x->ok()) << "the X server (or its window manager) did not start";
    run = std::make_unique<TarvoRun>(*x);
    writeBytes(run->programDir() + "/TARVO.CFG", settings);
    writeBytes(run->programDir() + "/DEFAULT.QP", quickPick);
    run->environment["TARVO_RECORD"] = run->recordPath("started");
    for (const auto& [name, value] : environment) run->environment[name] = value;
    ASSERT_TRUE(run->start());
    auto w = x->waitForWindow("Tarvo");
    ASSERT_TRUE(w.has_value()) << "the main window did not map";
    frame = *w;
    // Let the first paint write the menu and start the float timer.
    std::this_thread::sleep_for(300ms);
  }

  // Clicks into the entry field: the field lies at (7, 6) of the client, from
  // its lower-left corner, which is the frame's too on a desktop without
  // window manager decorations.
  void clickEntryField() {
    XServer::Geometry g = x->geometry(frame);
    ASSERT_TRUE(x->clickAt(g.x + 7 + 40, g.y + g.height - 6 - 8));
  }

  void chooseExit() { ASSERT_TRUE(x->keys(frame, {"alt+f", "e"})); }

  e2e::Desktop desktop;  // bare unless a test asks for a window manager
  std::unique_ptr<XServer> x;
  std::unique_ptr<TarvoRun> run;
  XWindowId frame = 0;
};

TEST_F(TarvoEndToEnd, ATypedCommandStartsInTheHomeDirectoryAndOutlivesTarvo) {
  // The recorder links no display library: as a default session it is a
  // text program, started in a terminal that is given its full path.
  startTarvo(settingsImage(1, 30, 0), tableImage({}));
  clickEntryField();
  ASSERT_TRUE(x->type(frame, "lingering_recorder one 'two words'"));
  ASSERT_TRUE(x->keys(frame, {"Return"}));
  std::string record = run->recordPath("started");
  std::optional<Record> r = waitForRecord(record);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->argv, (std::vector<std::string>{helperPath("lingering_recorder"), "one", "two words"}));
  EXPECT_EQ(r->cwd, run->home());
  EXPECT_TRUE(r->sessionLeader);

  chooseExit();
  EXPECT_EQ(run->waitForExit(), std::optional<int>(0));
  writeBytes(record + ".go", {});
  EXPECT_TRUE(e2e::waitUntil([&] { return fs::exists(record + ".after"); }, 10s))
      << "the started program did not survive Tarvo's exit";
}

TEST_F(TarvoEndToEnd, AQuickPickEntryStartsItsProgram) {
  startTarvo(settingsImage(0, 30, 0),
             tableImage({{"Recorder", helperPath("argv_recorder"), "alpha beta", 0}}));
  ASSERT_TRUE(x->keys(frame, {"alt+q", "Return"}));
  std::optional<Record> r = waitForRecord(run->recordPath("started"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->argv, (std::vector<std::string>{helperPath("argv_recorder"), "alpha", "beta"}));
  EXPECT_EQ(r->cwd, run->home());
}

TEST_F(TarvoEndToEnd, AnEntryEditedAndSavedGivesItsFileImage) {
  startTarvo(settingsImage(0, 30, 0), tableImage({}));
  // QuickPick, up from the first entry to "Edit", into its submenu, the
  // first "Edit Entry".
  ASSERT_TRUE(x->keys(frame, {"alt+q", "Up", "Right", "Return"}));
  auto dialog = x->waitForWindow("Edit Program Properties");
  ASSERT_TRUE(dialog.has_value());
  // OK and Cancel come first in the tab order, then the three fields.
  ASSERT_TRUE(x->keys(*dialog, {"Tab", "Tab"}));
  ASSERT_TRUE(x->type(*dialog, "Editor"));
  ASSERT_TRUE(x->keys(*dialog, {"Tab"}));
  ASSERT_TRUE(x->type(*dialog, "/usr/bin/editor"));
  ASSERT_TRUE(x->keys(*dialog, {"Tab"}));
  ASSERT_TRUE(x->type(*dialog, "notes.txt"));
  // Into the radio group ("PM Application" first), down to "Fullscreen VDM",
  // and Enter for the default button, OK.
  ASSERT_TRUE(x->keys(*dialog, {"Tab", "Down", "Return"}));
  ASSERT_TRUE(x->waitForWindowGone("Edit Program Properties"));

  ASSERT_TRUE(x->keys(frame, {"alt+f", "s"}));
  auto save = x->waitForWindow("Save QuickPick File");
  ASSERT_TRUE(save.has_value());
  std::string target = run->home() + "/edited.qp";
  ASSERT_TRUE(x->keys(*save, {"ctrl+a"}));
  ASSERT_TRUE(x->type(*save, target));
  ASSERT_TRUE(x->keys(*save, {"Return"}));
  ASSERT_TRUE(e2e::waitUntil([&] { return fs::exists(target); }, 10s));

  Bytes expected = tableImage({{"Editor", "/usr/bin/editor", "notes.txt", 1}});
  std::optional<Bytes> written = readBytes(target);
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->size(), 1620u);
  EXPECT_TRUE(*written == testing_files::textModeForm(expected)) << "the saved image differs";
}

TEST_F(TarvoEndToEnd, TheOptionsDialogsValuesAreInTheSettingsFileAfterExit) {
  startTarvo(settingsImage(0, 30, 0), tableImage({}));
  ASSERT_TRUE(x->keys(frame, {"alt+o", "g"}));
  auto options = x->waitForWindow("Options");
  ASSERT_TRUE(options.has_value());
  // OK, Cancel, then "Enabled" (checked with Space), then the spin button,
  // two steps up from 30.
  ASSERT_TRUE(x->keys(*options, {"Tab", "Tab", "space", "Tab", "Up", "Up", "Return"}));
  ASSERT_TRUE(x->waitForWindowGone("Options"));

  ASSERT_TRUE(x->keys(frame, {"alt+o", "t"}));
  auto session = x->waitForWindow("Tarvo Options");
  ASSERT_TRUE(session.has_value());
  // OK, Cancel, then the radio group at "DOS Window": down to "OS/2 Window".
  ASSERT_TRUE(x->keys(*session, {"Tab", "Tab", "Down", "Return"}));
  ASSERT_TRUE(x->waitForWindowGone("Tarvo Options"));

  chooseExit();
  ASSERT_EQ(run->waitForExit(), std::optional<int>(0));
  EXPECT_EQ(readBytes(run->programDir() + "/TARVO.CFG"), std::optional<Bytes>(settingsImage(1, 32, 1)));
}

// 99 in the spin field: OK beeps and leaves the dialog open with 60 in the
// field, the next OK takes 60; the help panels say so, and where the file
// dialogs start.
TEST_F(TarvoEndToEnd, NinetyNineSecondsAreRefusedWithSixtyShownAsTheHelpSays) {
  startTarvo(settingsImage(0, 30, 0), tableImage({}));
  ASSERT_TRUE(x->keys(frame, {"alt+o", "g"}));
  auto options = x->waitForWindow("Options");
  ASSERT_TRUE(options.has_value());
  // OK, Cancel, "Enabled", then the spin button: its 30 deleted, 99 typed.
  ASSERT_TRUE(x->keys(*options, {"Tab", "Tab", "Tab", "BackSpace", "BackSpace", "9", "9", "Return"}));
  const std::string shots = std::string(TARVO_BUILD_DIR) + "/e2e-shots";
  fs::create_directories(shots);
  EXPECT_EQ(x->textsNotOnScreen(*options, shots + "/options-refused-99.png", {"60"}), "");
  ASSERT_TRUE(x->findWindow("Options").has_value()) << "the first OK closed the dialog";
  ASSERT_TRUE(x->keys(*options, {"Return"}));
  ASSERT_TRUE(x->waitForWindowGone("Options"));

  // F1 on the menu items: the panels of General options and of Open.
  const struct {
    std::vector<std::string> keys;
    std::string name;
    std::vector<std::string> texts;
  } panels[] = {
      {{"alt+o", "F1"}, "help-general-options", {"refused:", "nearest", "OK again"}},
      {{"alt+f", "F1"}, "help-open", {"keeps DEFAULT.QP", "~/.config/tarvo", "no directory"}},
  };
  for (const auto& panel : panels) {
    SCOPED_TRACE(panel.name);
    ASSERT_TRUE(x->keys(frame, panel.keys));
    auto viewer = x->waitForWindow("Tarvo Help");
    ASSERT_TRUE(viewer.has_value());
    EXPECT_EQ(x->textsNotOnScreen(*viewer, shots + "/" + panel.name + ".png", panel.texts), "");
    ASSERT_TRUE(x->keys(*viewer, {"Escape"}));
    ASSERT_TRUE(x->waitForWindowGone("Tarvo Help"));
  }

  chooseExit();
  ASSERT_EQ(run->waitForExit(), std::optional<int>(0));
  EXPECT_EQ(readBytes(run->programDir() + "/TARVO.CFG"), std::optional<Bytes>(settingsImage(0, 60, 0)));
}

TEST_F(TarvoEndToEnd, FloatBringsTheWindowAboveAnotherWithoutTakingTheFocus) {
  startTarvo(settingsImage(0, 1, 1), tableImage({}));
  // Another client's window, mapped over Tarvo's and given the focus.
  pid_t other = fork();
  if (other == 0) {
    setenv("DISPLAY", x->name().c_str(), 1);
    execlp("xmessage", "xmessage", "-name", "Other", "-title", "Other", "-geometry", "600x300+200+300",
           "covering Tarvo", static_cast<char*>(nullptr));
    _exit(127);
  }
  auto cover = x->waitForWindow("Other");
  ASSERT_TRUE(cover.has_value());
  ASSERT_TRUE(x->xdotool({"windowraise", std::to_string(*cover)}));
  ASSERT_TRUE(x->xdotool({"windowfocus", "--sync", std::to_string(*cover)}));
  XWindowId focused = x->focusWindow();

  auto above = [&] {
    auto order = x->stackingOrder();
    auto t = std::find(order.begin(), order.end(), frame), o = std::find(order.begin(), order.end(), *cover);
    return t != order.end() && o != order.end() && t > o;
  };
  EXPECT_TRUE(e2e::waitUntil(above, 5s)) << "Tarvo was not raised above the other window";
  EXPECT_EQ(x->focusWindow(), focused) << "the raise took the focus";
  kill(other, SIGTERM);
  waitpid(other, nullptr, 0);
}

TEST_F(TarvoEndToEnd, AMissingProgramShowsTheErrorBox) {
  startTarvo(settingsImage(1, 30, 0), tableImage({}));
  clickEntryField();
  ASSERT_TRUE(x->type(frame, "no-such-program-anywhere"));
  ASSERT_TRUE(x->keys(frame, {"Return"}));
  auto box = x->waitForWindow("Fatal Error!");
  ASSERT_TRUE(box.has_value()) << "no error box";
  // The box is owned by the desktop, and Enter closes it.
  ASSERT_TRUE(x->keys(*box, {"Return"}));
  EXPECT_TRUE(x->waitForWindowGone("Fatal Error!"));
  EXPECT_TRUE(run->running());
}

TEST_F(TarvoEndToEnd, AccentsTypedWithDeadKeysReachTheStartedProgram) {
  // The input method is opened when the pointer first comes into one of
  // Tarvo's windows: by moving there, or, from the keyboard, by the grab of
  // the first menu opened.  Keys only: an entry edited to arguments typed
  // with dead keys, then started from the QuickPick menu.
  for (bool pointerInside : {false, true}) {
    SCOPED_TRACE(pointerInside ? "pointer in the window" : "pointer outside the windows");
    startTarvo(settingsImage(0, 30, 0), tableImage({}), 1024, 768, {{"LANG", "C.UTF-8"}});
    XServer::Geometry g = x->geometry(frame);
    ASSERT_TRUE(pointerInside ? x->xdotool({"mousemove", "--sync", std::to_string(g.x + 60),
                                            std::to_string(g.y + g.height - 10)})
                              : x->xdotool({"mousemove", "--sync", "1023", "0"}));
    ASSERT_TRUE(x->keys(frame, {"alt+q", "Up", "Right", "Return"}));
    auto dialog = x->waitForWindow("Edit Program Properties");
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(x->keys(*dialog, {"Tab", "Tab"}));
    ASSERT_TRUE(x->type(*dialog, "Recorder"));
    ASSERT_TRUE(x->keys(*dialog, {"Tab"}));
    ASSERT_TRUE(x->type(*dialog, helperPath("argv_recorder")));
    ASSERT_TRUE(x->keys(*dialog, {"Tab", "dead_acute", "e", "x", "dead_grave", "a", "Return"}));
    ASSERT_TRUE(x->waitForWindowGone("Edit Program Properties"));
    ASSERT_TRUE(x->keys(frame, {"alt+q", "Return"}));

    std::optional<Record> r = waitForRecord(run->recordPath("started"));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->argv, (std::vector<std::string>{helperPath("argv_recorder"), "\xc3\xa9x\xc3\xa0"}));
    run.reset();
    x.reset();
  }
}

TEST_F(TarvoEndToEnd, TheFrameIsPlacedByTheScreenSize) {
  {
    SCOPED_TRACE("1024 x 768: the table's row, the origin turned to the top left");
    startTarvo(settingsImage(0, 30, 0), tableImage({}), 1024, 768);
    XServer::Geometry g = x->geometry(frame);
    EXPECT_EQ(g.x, 256);
    EXPECT_EQ(g.width, 467);
    EXPECT_EQ(g.height, 81);
    EXPECT_EQ(g.y, 768 - 256 - 81);
    run.reset();
    x.reset();
  }
  {
    SCOPED_TRACE("1920 x 1080: usable, at the same relative place");
    startTarvo(settingsImage(0, 30, 0), tableImage({}), 1920, 1080);
    XServer::Geometry g = x->geometry(frame);
    EXPECT_GE(g.width, 300);
    EXPECT_LE(g.width, 1920 - g.x);
    EXPECT_GE(g.height, 40);
    EXPECT_NEAR(g.x, 1920 / 4, 2);
    EXPECT_NEAR(1080 - g.y - g.height, 1080 / 3, 2);
  }
}

std::string readTextFromPixels(const XServer& x, XWindowId window, const std::string& directory);

// Bare and under a window manager.
class TarvoOnEachDesktop : public TarvoEndToEnd, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { desktop.windowManager = GetParam(); }
};

// Tab and the history in the real field: programs on PATH (links to the
// graphical recorder, so what Enter starts records itself), a directory under
// HOME, then a second run that finds the commands of the first.
TEST_P(TarvoOnEachDesktop, TabCompletesAndUpRecallsACommandOfTheRunBefore) {
  testing_files::TempDir shared;
  const std::string bin = shared.file("bin"), state = shared.file("state");
  fs::create_directories(bin);
  for (const char* name : {"xterm", "xtest-probe"})
    fs::create_symlink(helperPath("graphical_recorder"), bin + "/" + name);
  const std::map<std::string, std::string> environment{{"PATH", bin}, {"XDG_STATE_HOME", state}};
  startTarvo(settingsImage(1, 30, 0), tableImage({}), 1024, 768, environment);
  fs::create_directories(run->home() + "/Documents");
  std::string record = run->recordPath("started");
  auto started = [&record]() -> std::vector<std::string> {
    std::optional<Record> r = waitForRecord(record);
    fs::remove(record);
    return r ? r->argv : std::vector<std::string>{"nothing started"};
  };

  clickEntryField();
  // "xte": the common part of both names, already typed; the second Tab
  // shows the first of them, and "~/Doc" becomes the directory.
  ASSERT_TRUE(x->type(frame, "xte"));
  ASSERT_TRUE(x->keys(frame, {"Tab", "Tab"}));
  ASSERT_TRUE(x->type(frame, " ~/Doc"));
  ASSERT_TRUE(x->keys(frame, {"Tab"}));
  // What the field shows, read from its pixels.
  std::this_thread::sleep_for(200ms);
  const std::string shown = readTextFromPixels(*x, frame, shared.path());
  // The cursor stands right behind the "/", which OCR then takes for
  // another letter.
  EXPECT_NE(shown.find("xterm ~/Documents"), std::string::npos) << shown;
  ASSERT_TRUE(x->keys(frame, {"Return"}));
  EXPECT_EQ(started(), (std::vector<std::string>{"xterm", run->home() + "/Documents/"}));
  ASSERT_TRUE(x->keys(frame, {"ctrl+a", "BackSpace"}));
  ASSERT_TRUE(x->type(frame, "xtest-probe second"));
  ASSERT_TRUE(x->keys(frame, {"Return"}));
  EXPECT_EQ(started(), (std::vector<std::string>{"xtest-probe", "second"}));
  chooseExit();
  ASSERT_EQ(run->waitForExit(), std::optional<int>(0));

  const std::string history = state + "/tarvo/history";
  const std::optional<Bytes> bytes = readBytes(history);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "xterm ~/Documents/\nxtest-probe second\n");
  EXPECT_EQ(fs::status(history).permissions(), fs::perms::owner_read | fs::perms::owner_write);

  // The second run: Up Up Enter starts the first command again.
  run = std::make_unique<TarvoRun>(*x);
  writeBytes(run->programDir() + "/TARVO.CFG", settingsImage(1, 30, 0));
  writeBytes(run->programDir() + "/DEFAULT.QP", tableImage({}));
  record = run->recordPath("started");
  run->environment["TARVO_RECORD"] = record;
  for (const auto& [name, value] : environment) run->environment[name] = value;
  ASSERT_TRUE(run->start());
  auto w = x->waitForWindow("Tarvo");
  ASSERT_TRUE(w.has_value());
  frame = *w;
  std::this_thread::sleep_for(300ms);
  clickEntryField();
  ASSERT_TRUE(x->keys(frame, {"Up", "Up", "Return"}));
  EXPECT_EQ(started(), (std::vector<std::string>{"xterm", run->home() + "/Documents/"}));
}

INSTANTIATE_TEST_SUITE_P(Desktops, TarvoOnEachDesktop, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "openbox" : "bare");
                         });

// What a person reads in a window: its pixels, enlarged, through OCR.  An
// accent is a few pixels at the system font's size, and OCR reads it at some
// enlargements and not at others; the texts read at 3x, 2x and 3.5x are
// given together, and a letter a person can see is in one of them.  A box
// or a wrong letter is in none.
std::string readTextFromPixels(const XServer& x, XWindowId window, const std::string& directory) {
  const std::string shot = directory + "/ocr.png", big = directory + "/ocr-big.png",
                    base = directory + "/ocr";
  if (e2e::runCommand({"import", "-window", std::to_string(window), shot}, x.name()) != 0)
    return "(no screenshot)";
  std::string texts;
  for (const char* scale : {"300%", "200%", "350%"}) {
    if (e2e::runCommand({"convert", shot, "-filter", "Lanczos", "-resize", scale, big}, x.name()) != 0 ||
        e2e::runCommand({"tesseract", big, base, "--psm", "11"}, x.name()) != 0)
      return "(no OCR)";
    std::optional<Bytes> text = readBytes(base + ".txt");
    if (text) texts += std::string(text->begin(), text->end()) + "\n";
  }
  return texts;
}

// Accented arguments typed into the field reach the program whole, and the
// program's environment holds nothing of how Tarvo itself was started or of
// what its toolkit set.
TEST_F(TarvoEndToEnd, AccentedArgumentsReachTheProgramAndTarvosOwnVariablesDoNot) {
  testing_files::TempDir shared;
  const std::string bin = shared.file("bin");
  fs::create_directories(bin);
  fs::create_symlink(helperPath("graphical_recorder"), bin + "/probe");
  const char* const launcherOnly[] = {"WINDOWID", "BAMF_DESKTOP_FILE_HINT", "FLTK_SCHEME",
                                      "DESKTOP_STARTUP_ID", "GIO_LAUNCHED_DESKTOP_FILE"};
  std::map<std::string, std::string> environment{{"PATH", bin + ":/usr/bin:/bin"}, {"LANG", "C.UTF-8"}};
  for (const char* name : launcherOnly) environment[name] = "tarvo-own";
  environment["FLTK_SCHEME"] = "plastic";
  // The graphical recorder is started directly in the default session.
  startTarvo(settingsImage(1, 30, 0), tableImage({}), 1024, 768, environment);
  const std::string record = run->recordPath("started");
  clickEntryField();
  // xdotool types a capital letter it has no key for as the small one; with
  // Shift held it is the capital, as from a keyboard that has the key.
  const struct {
    std::string argument;
    std::vector<std::string> keys;
  } rows[] = {{"\xc3\xa9lan", {}}, {"\xc3\x84rger.txt", {"shift+Adiaeresis"}}};
  for (const auto& row : rows) {
    const std::string& argument = row.argument;
    SCOPED_TRACE(argument);
    ASSERT_TRUE(x->keys(frame, {"ctrl+a", "BackSpace"}));
    if (row.keys.empty()) {
      ASSERT_TRUE(x->type(frame, "probe " + argument));
    } else {
      ASSERT_TRUE(x->type(frame, "probe "));
      ASSERT_TRUE(x->keys(frame, row.keys));
      ASSERT_TRUE(x->type(frame, argument.substr(2)));
    }
    ASSERT_TRUE(x->keys(frame, {"Return"}));
    std::optional<Record> r = waitForRecord(record);
    ASSERT_TRUE(r.has_value()) << "nothing started";
    fs::remove(record);
    EXPECT_EQ(r->argv, (std::vector<std::string>{"probe", argument}));
    for (const char* name : launcherOnly) EXPECT_FALSE(r->hasVariable(name)) << name;
  }
  EXPECT_FALSE(x->findWindow("Fatal Error!").has_value());
}

// A program for another machine (an aarch64 program on this one, made here
// as a small ELF image) is refused with 193 in either session option, and
// no terminal opens for it.
TEST_F(TarvoEndToEnd, AProgramForAnotherMachineShowsError193AndOpensNoTerminal) {
  testing_files::TempDir shared;
  const std::string bin = shared.file("bin");
  fs::create_directories(bin);
  const std::string image = elf_image::elfProgram(EM_AARCH64);
  writeBytes(bin + "/armprog", Bytes(image.begin(), image.end()));
  fs::permissions(bin + "/armprog", fs::perms::owner_all);
  const std::string terminalRecord = shared.file("terminal.record");
  const std::map<std::string, std::string> environment{{"PATH", bin + ":/usr/bin:/bin"},
                                                       {"TERMINAL", helperPath("fake_terminal")},
                                                       {"TARVO_TERMINAL_RECORD", terminalRecord}};
  for (int option : {0, 1}) {
    SCOPED_TRACE(option == 0 ? "DOS Window" : "OS/2 Window");
    startTarvo(settingsImage(option, 30, 0), tableImage({}), 1024, 768, environment);
    const size_t windowsBefore = x->stackingOrder().size();
    clickEntryField();
    ASSERT_TRUE(x->type(frame, "armprog"));
    ASSERT_TRUE(x->keys(frame, {"Return"}));
    auto box = x->waitForWindow("Fatal Error!");
    ASSERT_TRUE(box.has_value()) << "no error box";
    std::this_thread::sleep_for(300ms);  // drawn
    const std::string text = readTextFromPixels(*x, *box, shared.path());
    EXPECT_NE(text.find("ERROR 193"), std::string::npos) << text;
    EXPECT_EQ(x->stackingOrder().size(), windowsBefore + 1) << "a window other than the box came up";
    EXPECT_FALSE(fs::exists(terminalRecord)) << "a terminal was started";
    ASSERT_TRUE(x->keys(*box, {"Return"}));
    EXPECT_TRUE(x->waitForWindowGone("Fatal Error!"));
    run.reset();
    x.reset();
  }
}

// A QuickPick file of the original platform, its caption "Café" in code
// page 850: the menu and the Edit dialog show "Café", and Save as without an
// edit writes the file's own bytes.
TEST_F(TarvoEndToEnd, ACodePage850CaptionShowsItsLettersAndIsSavedAsItWas) {
  const Bytes image = tableImage({{"Caf\x82", "/usr/bin/editor", "\x8Erger.txt", 1}});
  startTarvo(settingsImage(0, 30, 0), image);
  // The highlight moved off the first item, which OCR reads in dark on
  // light; the pull-down is the window that came up on top.
  const std::vector<XWindowId> before = x->stackingOrder();
  ASSERT_TRUE(x->keys(frame, {"alt+q", "Down"}));
  std::this_thread::sleep_for(500ms);  // the pull-down drawn
  const std::vector<XWindowId> after = x->stackingOrder();
  ASSERT_GT(after.size(), before.size()) << "no pull-down came up";
  testing_files::TempDir shots;
  // The letter after "Caf" is what matters (OCR takes the field's border for
  // a bracket and may read the capital C as small).
  const std::string menu = readTextFromPixels(*x, after.back(), shots.path());
  EXPECT_NE(menu.find("af\xc3\xa9"), std::string::npos) << menu;
  ASSERT_TRUE(x->keys(frame, {"Escape", "Escape"}));

  ASSERT_TRUE(x->keys(frame, {"alt+q", "Up", "Right", "Return"}));
  auto dialog = x->waitForWindow("Edit Program Properties");
  ASSERT_TRUE(dialog.has_value());
  std::this_thread::sleep_for(300ms);
  const std::string fields = readTextFromPixels(*x, *dialog, shots.path());
  EXPECT_NE(fields.find("af\xc3\xa9"), std::string::npos) << fields;
  // OK without an edit.
  ASSERT_TRUE(x->keys(*dialog, {"Return"}));
  ASSERT_TRUE(x->waitForWindowGone("Edit Program Properties"));

  ASSERT_TRUE(x->keys(frame, {"alt+f", "s"}));
  auto save = x->waitForWindow("Save QuickPick File");
  ASSERT_TRUE(save.has_value());
  const std::string target = run->home() + "/saved.qp";
  ASSERT_TRUE(x->keys(*save, {"ctrl+a"}));
  ASSERT_TRUE(x->type(*save, target));
  ASSERT_TRUE(x->keys(*save, {"Return"}));
  ASSERT_TRUE(e2e::waitUntil([&] { return fs::exists(target); }, 10s));
  std::optional<Bytes> written = readBytes(target);
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(*written == testing_files::textModeForm(image)) << "the saved file differs from the one read";
}

// The system font's average width, which sizes every dialog, is measured once
// and remembered in the cache directory: a second start reads it and writes
// nothing, and a damaged cache is measured anew.  The About box, laid out in
// dialog units, has the same size each time.
TEST_F(TarvoEndToEnd, TheSystemFontsWidthIsRememberedAndADamagedCacheMeasuredAgain) {
  testing_files::TempDir cache;
  const std::string widths = cache.file("tarvo/font-widths");
  auto aboutBoxSize = [&]() -> std::pair<int, int> {
    startTarvo(settingsImage(0, 30, 0), tableImage({}), 1024, 768, {{"XDG_CACHE_HOME", cache.path()}});
    EXPECT_TRUE(x->keys(frame, {"alt+h", "a"}));
    auto about = x->waitForWindow("About Tarvo");
    if (!about) return {0, 0};
    const XServer::Geometry g = x->geometry(*about);
    EXPECT_TRUE(x->keys(*about, {"Return"}));
    EXPECT_TRUE(x->waitForWindowGone("About Tarvo"));
    chooseExit();
    EXPECT_EQ(run->waitForExit(), std::optional<int>(0));
    run.reset();
    x.reset();
    return {g.width, g.height};
  };
  auto text = [&widths] {
    const std::optional<Bytes> bytes = readBytes(widths);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("none");
  };

  const std::pair<int, int> measured = aboutBoxSize();
  ASSERT_GT(measured.first, 0);
  const std::string remembered = text();
  EXPECT_NE(remembered.find(" sample52 "), std::string::npos) << remembered;
  EXPECT_EQ(std::count(remembered.begin(), remembered.end(), '\n'), 1);
  const auto writtenAt = fs::last_write_time(widths);

  EXPECT_EQ(aboutBoxSize(), measured);
  EXPECT_EQ(text(), remembered);
  EXPECT_EQ(fs::last_write_time(widths), writtenAt);

  // The key's line ends in its newline.  Damaged: junk and a width of five
  // digits; a width of three digits that no font of the system font's size has,
  // which would lay About out larger than the server gives a window.
  const std::string key = remembered.substr(remembered.find(' ') + 1);
  const std::string junk("\0\0junk\n", 7);
  for (const std::string& damaged : {junk + "99999 " + key, "999 " + key}) {
    SCOPED_TRACE(damaged.substr(0, 12));
    writeBytes(widths, Bytes(reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size()));
    EXPECT_EQ(aboutBoxSize(), measured);
    EXPECT_EQ(text().substr(0, remembered.size()), remembered);
  }
}

}  // namespace
