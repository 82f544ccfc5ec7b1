// The help library reader, its lookup, and the help manager as the program
// uses it: General Help, F1 on a menu item and F1 elsewhere.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/api/pm_help.h"
#include "platform/api/pm_win.h"
#include "platform/api/resources.h"
#include "platform/backends/headless/headless_driver.h"
#include "platform/window/help_library.h"
#include "platform/window/help_manager.h"
#include "platform/window/window_input.h"
#include "platform/window/window_view.h"
#include "tests/recording_backend.h"
#include "tests/scoped_environment.h"

namespace fs = std::filesystem;
using platform::HelpLibrary;
using platform::HelpLibraryResult;

namespace {

// A fresh temporary directory, with the current directory and HELP put back
// afterwards.
class HelpFiles : public ::testing::Test {
 protected:
  // The base of every path is one new directory, so that tests cannot meet each other's files.
  // mkdtemp fills in the XXXXXX in place, which is why the pattern is a string of our own and is
  // kept as root_ only after the call. HELP is unset because a value from the developer's shell
  // would add places to the library lookup.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarvo-help-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    savedCwd_ = fs::current_path();
    environment_.unset("HELP");
  }
  // The current directory goes back first: tests move into directories under root_, and removing
  // the one the process stands in would leave the next SetUp without a current directory to save.
  void TearDown() override {
    fs::current_path(savedCwd_);
    std::error_code ignored;  // a leftover temporary directory is no failure of the code under test
    fs::remove_all(root_, ignored);
  }
  // Makes the directory under root_ if needed and returns its path. One that exists already is no
  // error, so a test may ask for the same name again.
  fs::path dir(const std::string& name) {
    fs::path p = root_ / name;
    fs::create_directories(p);
    return p;
  }
  // Binary mode keeps the bytes as given. The stream is a temporary, so the file is flushed and
  // closed when the statement ends and a lookup or load on the next line sees all of it.
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path root_;
  fs::path savedCwd_;
  ScopedEnvironment environment_;
};

TEST(HelpLibraryFormat, ParsesPanelsAndRefusesDamage) {
  struct Case {
    const char* name;
    std::string text;
    HelpLibraryResult expected;
  };
  const std::string magic = "@help-library 1\n";
  // The last two cases fix the size bound to the byte, and the newline counts: maxHelpPanelBytes -
  // 1 letters and a newline just fit, one letter more is damage. The NUL is added as a string of
  // length one because a NUL inside a literal would cut the text short there. Ids are plain digits
  // from 1 to 65535, so 0, 65536, x1 and +5 are all refused.
  const Case cases[] = {
      {"magic alone", magic, HelpLibraryResult::Ok},
      {"comments and blank lines before the panels", magic + "# c\n\n@panel 5 T\nx\n", HelpLibraryResult::Ok},
      {"CRLF lines", "@help-library 1\r\n@panel 5 T\r\nx\r\n", HelpLibraryResult::Ok},
      {"empty file", "", HelpLibraryResult::Damaged},
      {"other magic", "@help-library 2\n", HelpLibraryResult::Damaged},
      {"magic with a blank after it", "@help-library 1 \n", HelpLibraryResult::Damaged},
      {"text before the first panel", magic + "hello\n@panel 5 T\n", HelpLibraryResult::Damaged},
      {"panel id 0", magic + "@panel 0 T\n", HelpLibraryResult::Damaged},
      {"panel id 65536", magic + "@panel 65536 T\n", HelpLibraryResult::Damaged},
      {"panel id not a number", magic + "@panel x1 T\n", HelpLibraryResult::Damaged},
      {"panel id signed", magic + "@panel +5 T\n", HelpLibraryResult::Damaged},
      {"panel without title", magic + "@panel 5\n", HelpLibraryResult::Damaged},
      {"panel with empty title", magic + "@panel 5 \n", HelpLibraryResult::Damaged},
      {"duplicate panel id", magic + "@panel 5 A\n@panel 5 B\n", HelpLibraryResult::Damaged},
      {"misspelt panel line", magic + "@panel 5 A\n@pannel 6 B\n", HelpLibraryResult::Damaged},
      {"NUL byte", magic + "@panel 5 A\nx" + std::string(1, '\0') + "y\n", HelpLibraryResult::Damaged},
      {"panel at the size bound",
       magic + "@panel 5 A\n" + std::string(platform::maxHelpPanelBytes - 1, 'x') + "\n",
       HelpLibraryResult::Ok},
      {"panel over the size bound",
       magic + "@panel 5 A\n" + std::string(platform::maxHelpPanelBytes, 'x') + "\n",
       HelpLibraryResult::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpLibrary library;
    // A panel put in beforehand shows whether a failed parse touches its output. No case uses id
    // 99, so finding it alone afterwards means that nothing was added, replaced or cleared, even
    // where the damage comes after a good panel, as with the duplicate id.
    library.panels.push_back({99, "kept", ""});
    EXPECT_EQ(platform::parseHelpLibrary(c.text, library), c.expected);
    if (c.expected == HelpLibraryResult::Damaged) {
      ASSERT_EQ(library.panels.size(), 1u);  // untouched
      EXPECT_EQ(library.panels[0].id, 99);
    }
  }
}

TEST(HelpLibraryFormat, PanelTextTitleAndEscapes) {
  HelpLibrary library;
  ASSERT_EQ(platform::parseHelpLibrary("@help-library 1\n@panel 7 First panel\nline 1\n@@at sign\n\n"
                                       "#not a comment\n\n\n@panel 65535 Last\nend",
                                       library),
            HelpLibraryResult::Ok);
  ASSERT_EQ(library.panels.size(), 2u);
  EXPECT_EQ(library.panels[0].id, 7);
  EXPECT_EQ(library.panels[0].title, "First panel");
  // Within a panel a line starting with @@ stands for one starting with a single @, and a # line
  // is text, not a comment. The blank line in the middle stays, while the two blank lines before
  // the next @panel line and the final newline are dropped.
  EXPECT_EQ(library.panels[0].text, "line 1\n@at sign\n\n#not a comment");
  EXPECT_EQ(library.panels[1].id, 65535);
  // The input ends without a newline, and the last line still counts.
  EXPECT_EQ(library.panels[1].text, "end");
}

TEST(HelpLibraryFormat, TheProgramsLibraryHasExactlyItsPanels) {
  HelpLibrary library;
  ASSERT_EQ(platform::loadHelpLibrary(TARVO_SOURCE_DIR "/resources/TARVO.HLP", library),
            HelpLibraryResult::Ok);
  std::vector<USHORT> ids;
  for (const auto& panel : library.panels) {
    ids.push_back(panel.id);
    EXPECT_FALSE(panel.text.empty()) << panel.id;
  }
  // Vectors compare in order, so this fixes the order of the panels in the file as well as their
  // ids. A panel added to the library has to be added here too.
  EXPECT_EQ(ids, (std::vector<USHORT>{10, 11, 12, 13, 14, 15, 16, 17, 18, 2501}));
  // The extended help explains every return code the start-up error boxes show.
  const std::string& extended = platform::findHelpPanel(library, 2501)->text;
  // Each code is looked for at the start of a line and with a blank after it. Without these, "2"
  // would be found inside "206" and the check would pass with no entry for it.
  for (const char* code : {"\n2 ", "\n3 ", "\n5 ", "\n8 ", "\n11 ", "\n193 ", "\n87 ", "\n206 "})
    EXPECT_NE(extended.find(code), std::string::npos) << code;
  // It says the field's limit in bytes and that a space before an accented
  // letter separates like any other.
  for (const char* text : {"up to 50 bytes", "Every space counts, also one before an accented letter"})
    EXPECT_NE(extended.find(text), std::string::npos) << text;
}

// HELP names three directories, with a semicolon between the first two and a colon before the
// third: both separate. The third does not exist and must be passed over without harm.
TEST_F(HelpFiles, LookupOrderIsCurrentDirectoryThenHelpThenExecutableDirectory) {
  fs::path cwd = dir("cwd"), helpA = dir("helpA"), helpB = dir("helpB"), exe = dir("exe");
  fs::current_path(cwd);
  ::setenv("HELP", (helpA.string() + ";" + helpB.string() + ":" + root_.string() + "/none").c_str(), 1);
  const std::string name = "LIB.HLP";
  // The steps run from the last place searched to the first, and each file stays where it was put.
  // At the third step, for example, the library is in exe, helpB and helpA, and helpA must win. A
  // hit in the current directory comes back as the bare name, the others with their directory.
  struct Step {
    fs::path placeIn;  // the library is added here before the lookup
    fs::path expected;
  };
  // Adding the library to ever earlier places: each time the earliest wins.
  const Step steps[] = {
      {exe, exe / name},
      {helpB, helpB / name},
      {helpA, helpA / name},
      {cwd, name},
  };
  // With the library in none of the places the result is an empty string.
  EXPECT_EQ(platform::findHelpLibrary(name, exe.string()), "");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.placeIn.string());
    write(step.placeIn / name, "@help-library 1\n");
    EXPECT_EQ(platform::findHelpLibrary(name, exe.string()), step.expected.string());
  }
  // A directory of that name is no library.
  fs::remove(cwd / name);
  fs::create_directory(cwd / name);
  // The search goes on past the directory to the next place, where the file from the third step
  // still lies.
  EXPECT_EQ(platform::findHelpLibrary(name, exe.string()), (helpA / name).string());
}

TEST_F(HelpFiles, LibraryFileOverTheBoundIsDamaged) {
  // Comment lines only, so that nothing but the file's size is wrong.
  const std::string line = "# " + std::string(60, 'c') + "\n";
  std::string comments;
  while (comments.size() <= platform::maxHelpLibraryBytes) comments += line;
  const std::string panel = "@panel 10 Open\ntext\n";
  HelpLibrary library;
  // The comments alone exceed the bound here, so the file is too big whatever the header and the
  // panel add.
  write(root_ / "big.hlp", "@help-library 1\n" + comments + panel);
  EXPECT_EQ(platform::loadHelpLibrary((root_ / "big.hlp").string(), library), HelpLibraryResult::Damaged);
  // Cut at a multiple of the line length, so no comment line is broken: 64 lines of 63 bytes, 4032
  // bytes in all. The header and panel are the same as in the big file, which leaves the size as
  // the only difference.
  write(root_ / "fits.hlp", "@help-library 1\n" + comments.substr(0, 64 * line.size()) + panel);
  EXPECT_EQ(platform::loadHelpLibrary((root_ / "fits.hlp").string(), library), HelpLibraryResult::Ok);
  EXPECT_EQ(platform::loadHelpLibrary((root_ / "missing.hlp").string(), library),
            HelpLibraryResult::NotFound);
}

TEST(HelpLibraryLookup, ExecutableDirectoryIsThisTestsDirectory) {
  char self[4096];
  // readlink does not end the string, so one byte is held back for the NUL set below.
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  EXPECT_EQ(platform::executableDirectory(), fs::path(self).parent_path().string());
}

// ---- The help manager ---------------------------------------------------

MRESULT PlainClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // The client handles nothing itself, so help that appears after F1 in it comes from the default
  // handling and the help manager, not from the test.
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A headless window system with the program's resources, a help library in
// the test's own current directory, and the program's help request.
class HelpManagerTest : public HelpFiles {
 protected:
  // The base class goes first, since dir() needs its root_. The window system and the help records
  // outlive a test, so both are cleared before anything is created; otherwise panels shown by an
  // earlier test would be counted in this one.
  void SetUp() override {
    HelpFiles::SetUp();
    platform::headless::reset();
    platform::clearHelpRecords();
    hab_ = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
    fs::current_path(dir("run"));
    // The plain target name lands in the run directory only because the current directory has
    // changed already. The source has to be an absolute path for the same reason. A test can then
    // replace or remove the copy without touching the program's own library.
    fs::copy_file(TARVO_SOURCE_DIR "/resources/TARVO.HLP", "TARVO.HLP");
  }
  void TearDown() override {
    platform::headless::reset();
    HelpFiles::TearDown();
  }

  // Builds the request with all fields not named here zero. The help table is given as a resource
  // id packed into the pointer field, not as an address. The two strings are the fixture's own
  // arrays, so they last as long as the test even if only their addresses are kept.
  HELPINIT programHelpInit() {
    HELPINIT init{};
    init.cb = HELPINIT_CB;
    init.phtHelpTable = PHELPTABLEFROMID(2500);
    init.pszHelpWindowTitle = title_;
    init.pszHelpLibraryName = library_;
    return init;
  }
  // The program's main window: resource id 1, with menu bar and icon.
  HWND createMainFrame() {
    // EXPECT and not ASSERT, because a fatal assertion can only return from a function without a
    // result. If something fails here, the caller finds out by the frame it gets.
    EXPECT_TRUE(WinRegisterClass(hab_, "HelpTestClient", PlainClientProc, 0, 0));
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_ICON;
    HWND client = 0;
    return WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "HelpTestClient", "Tarvo", 0, 0, 1, &client);
  }
  // The ids of the panels shown since the records were last cleared, in the order they were
  // recorded; a panel shown twice is listed twice.
  static std::vector<USHORT> shownIds() {
    std::vector<USHORT> ids;
    for (const auto& panel : platform::shownHelpPanels()) ids.push_back(panel.id);
    return ids;
  }

  HAB hab_ = 0;
  char title_[16] = "Tarvo Help";
  char library_[16] = "TARVO.HLP";
};

TEST_F(HelpManagerTest, GeneralHelpShowsTheExtendedPanel) {
  HELPINIT init = programHelpInit();
  HWND help = WinCreateHelpInstance(hab_, &init);
  ASSERT_NE(help, 0u);
  EXPECT_EQ(init.ulReturnCode, 0u);
  // HM_RESOURCEID says that the first parameter is a panel's number and not a pointer to its name.
  // The message answers 0 for success, so the request for panel 99 further down must answer
  // something else.
  EXPECT_EQ(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(2501), MPFROMSHORT(HM_RESOURCEID))), 0u);
  ASSERT_EQ(platform::shownHelpPanels().size(), 1u);
  const platform::ShownHelpPanel& shown = platform::shownHelpPanels()[0];
  EXPECT_EQ(shown.instance, help);
  EXPECT_EQ(shown.id, 2501);
  EXPECT_EQ(shown.title, "Tarvo");
  EXPECT_NE(shown.text.find("TarvoDosStartSession ERROR"), std::string::npos);

  // A panel the library does not have shows nothing and is recorded.
  EXPECT_NE(LONGFROMMR(WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(99), MPFROMSHORT(HM_RESOURCEID))), 0u);
  EXPECT_EQ(platform::shownHelpPanels().size(), 1u);
  ASSERT_EQ(platform::helpPanelErrors().size(), 1u);
  EXPECT_EQ(platform::helpPanelErrors()[0].id, 99);
}

TEST_F(HelpManagerTest, HelpKeyFindsThePanelThroughTheHelpTables) {
  HELPINIT init = programHelpInit();
  HWND help = WinCreateHelpInstance(hab_, &init);
  HWND frame = createMainFrame();
  ASSERT_NE(frame, 0u);
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  namespace hl = platform::headless;
  struct Case {
    USHORT highlighted;  // 0: no menu item, F1 in the window itself
    USHORT panel;
  };
  // Several items may share a panel, as 301 and 305 do with 15. Items 100 and 350 lead to 2501,
  // the extended help, which is also what F1 in the client gives.
  const Case cases[] = {
      {101, 10}, {102, 11}, {103, 12}, {201, 13}, {202, 14},   {301, 15},   {305, 15},
      {351, 16}, {355, 16}, {401, 17}, {400, 18}, {100, 2501}, {350, 2501}, {0, 2501},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.highlighted);
    // Without this the panels of earlier cases would still be listed and the comparison with a
    // single id would fail from the second case on.
    platform::clearHelpRecords();
    if (c.highlighted) {
      ASSERT_TRUE(hl::highlightMenuItem(c.highlighted, frame));
      hl::pressKey(VK_F1);
      // Esc is pressed before the queue is run, so the one panel expected also shows that it
      // neither takes back the help nor asks for it again.
      hl::pressKey(VK_ESC);
    } else {
      // The focus is put on the client explicitly, so that the key does not depend on where the
      // case before left it.
      WinSetFocus(HWND_DESKTOP, WinWindowFromID(frame, FID_CLIENT));
      hl::pressKey(VK_F1);
    }
    hl::runUntilIdle();
    EXPECT_EQ(shownIds(), std::vector<USHORT>{c.panel});
  }
}

TEST_F(HelpManagerTest, HelpKeyOnAMenuItemLeavesMenuMode) {
  HELPINIT init = programHelpInit();
  HWND help = WinCreateHelpInstance(hab_, &init);
  HWND frame = createMainFrame();
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  namespace hl = platform::headless;
  ASSERT_TRUE(hl::highlightMenuItem(101, frame));
  // No Esc follows, unlike in the test above: F1 alone has to end menu mode, which shows as a menu
  // mode without a frame.
  hl::pressKey(VK_F1);
  hl::runUntilIdle();
  EXPECT_EQ(shownIds(), std::vector<USHORT>{10});
  EXPECT_EQ(platform::view::menuMode().frame, 0u) << "the pull-down stays over the help";
}

TEST_F(HelpManagerTest, NothingShowsAfterTheInstanceIsDestroyed) {
  HELPINIT init = programHelpInit();
  HWND help = WinCreateHelpInstance(hab_, &init);
  HWND frame = createMainFrame();
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  // The frame is still associated at this point, so the destruction itself has to make later help
  // keys harmless. A second call on the same handle must report failure.
  ASSERT_TRUE(WinDestroyHelpInstance(help));
  EXPECT_FALSE(WinDestroyHelpInstance(help));
  WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(2501), MPFROMSHORT(HM_RESOURCEID));
  ASSERT_TRUE(platform::headless::highlightMenuItem(101, frame));
  platform::headless::pressKey(VK_F1);
  platform::headless::pressKey(VK_ESC);
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(frame, FID_CLIENT));
  platform::headless::pressKey(VK_F1);
  platform::headless::runUntilIdle();
  EXPECT_TRUE(platform::shownHelpPanels().empty());
  // No error is recorded either: the requests do not get as far as looking for a panel, unlike one
  // for a panel the library lacks.
  EXPECT_TRUE(platform::helpPanelErrors().empty());
}

TEST_F(HelpManagerTest, FrameWithoutAssociationGetsNoHelp) {
  HELPINIT init = programHelpInit();
  HWND help = WinCreateHelpInstance(hab_, &init);
  HWND frame = createMainFrame();
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  ASSERT_TRUE(WinAssociateHelpInstance(0, frame));  // ends the association
  // The same steps show panel 2501 while the association stands, so an empty list here is due to
  // its end.
  WinSetFocus(HWND_DESKTOP, WinWindowFromID(frame, FID_CLIENT));
  platform::headless::pressKey(VK_F1);
  platform::headless::runUntilIdle();
  EXPECT_TRUE(platform::shownHelpPanels().empty());
}

TEST_F(HelpManagerTest, UnusableLibrariesAndTablesGiveAnInstanceWithTheReason) {
  struct Case {
    const char* name;
    const char* libraryText;  // nullptr: no library anywhere
    USHORT helpTable;
    ULONG expected;
  };
  // The number 2501 is a panel in the program's library but no help table, so it serves as the
  // missing table, together with a library that reads well. In the other cases the table is right
  // and the library alone decides.
  const Case cases[] = {
      {"missing library", nullptr, 2500, HMERR_OPEN_LIB_FILE},
      {"wrong magic line", "@help-library 2\n@panel 10 A\nx\n", 2500, HMERR_INVALID_LIB_FILE},
      {"duplicate panel", "@help-library 1\n@panel 10 A\n@panel 10 B\n", 2500, HMERR_INVALID_LIB_FILE},
      {"text before the first panel", "@help-library 1\ntext\n", 2500, HMERR_INVALID_LIB_FILE},
      {"no such help table", "@help-library 1\n@panel 10 A\n", 2501, HMERR_NO_HELP_TABLE},
      {"good library", "@help-library 1\n@panel 2501 A\nx\n", 2500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes the fixture's copy in the first case and the previous case's file later on; a file
    // that is not there is no error.
    fs::remove("TARVO.HLP");
    if (c.libraryText) write("TARVO.HLP", c.libraryText);
    HELPINIT init = programHelpInit();
    // A value none of the cases expects, so the 0 of the good library must really have been
    // written and cannot be left over.
    init.ulReturnCode = 12345;
    init.phtHelpTable = PHELPTABLEFROMID(c.helpTable);
    HWND help = WinCreateHelpInstance(hab_, &init);
    // A handle comes back even when the library or table is unusable, and the reason is found only
    // in ulReturnCode. Checking the handle alone does not tell whether help will work.
    EXPECT_NE(help, 0u);
    EXPECT_EQ(init.ulReturnCode, c.expected);
    platform::clearHelpRecords();
    WinSendMsg(help, HM_DISPLAY_HELP, MPFROMSHORT(2501), MPFROMSHORT(HM_RESOURCEID));
    EXPECT_EQ(platform::shownHelpPanels().size(), c.expected == 0 ? 1u : 0u);
    // An instance that cannot show help still exists and has to be destroyed like any other.
    EXPECT_TRUE(WinDestroyHelpInstance(help));
  }
}

TEST_F(HelpManagerTest, InvalidRequestGivesNoInstance) {
  EXPECT_EQ(WinCreateHelpInstance(hab_, nullptr), 0u);
  HELPINIT init = programHelpInit();
  // A size field four bytes short makes the request itself invalid. Then there is no instance at
  // all, in contrast to a sound request that names a bad library.
  init.cb = HELPINIT_CB - 4;
  EXPECT_EQ(WinCreateHelpInstance(hab_, &init), 0u);
}

}  // namespace

namespace {

// The help viewer is the backend's: it learns the instance and the frame of
// each panel, follows links and reports its close through the input, and is
// told to close when the instance goes or the frame is disassociated.
TEST_F(HelpManagerTest, TheBackendsViewerShowsPanelsFollowsLinksAndIsClosed) {
  window_test::RecordingBackend backend;
  namespace hl = platform::headless;
  using window_test::Call;
  HELPINIT init = programHelpInit();
  HWND help = WinCreateHelpInstance(hab_, &init);
  HWND frame = createMainFrame();
  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  // Focus on the client, F1, and the queue run until idle, so that the viewer's calls are on
  // record when this returns. It is used three times, since each way of closing needs a panel open
  // first.
  auto askForHelp = [&] {
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(frame, FID_CLIENT));
    hl::pressKey(VK_F1);
    hl::runUntilIdle();
  };
  askForHelp();
  // Stands for the user following a link in the viewer: the input names the instance and the
  // target panel, and the manager answers by having the backend show that panel.
  platform::inputHelpLink(help, 10);
  hl::runUntilIdle();
  auto panels = backend.of(Call::HelpPanel, help);
  ASSERT_EQ(panels.size(), 2u);
  EXPECT_EQ(panels[0].panel, 2501);
  EXPECT_EQ(panels[0].owner2, frame);
  EXPECT_EQ(panels[1].panel, 10) << "the link followed";

  // The viewer reports that the user closed it. Ending the association afterwards must not send a
  // close for something no longer open.
  platform::inputHelpClosed(help);
  hl::runUntilIdle();
  ASSERT_TRUE(WinAssociateHelpInstance(0, frame));
  EXPECT_TRUE(backend.of(Call::CloseHelp).empty()) << "the user closed it already";

  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  askForHelp();
  ASSERT_TRUE(WinAssociateHelpInstance(0, frame));
  EXPECT_EQ(backend.of(Call::CloseHelp, help).size(), 1u) << "disassociated";

  ASSERT_TRUE(WinAssociateHelpInstance(help, frame));
  askForHelp();
  ASSERT_TRUE(WinDestroyHelpInstance(help));
  // The recorder keeps its calls, so the count includes the close from the disassociation above:
  // one then, two now, which makes exactly one for the destruction.
  EXPECT_EQ(backend.of(Call::CloseHelp, help).size(), 2u) << "destroyed";
}

}  // namespace
