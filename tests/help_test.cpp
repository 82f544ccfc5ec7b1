// The help library reader, its lookup, and the help manager as the program
// uses it: General Help, F1 on a menu item and F1 elsewhere.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/help_library.h"

namespace fs = std::filesystem;
using platform::HelpLibrary;
using platform::HelpLibraryResult;

namespace {

// A fresh temporary directory, with the current directory and HELP put back
// afterwards.
class HelpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tarvo-help-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    savedCwd_ = fs::current_path();
    if (const char* help = std::getenv("HELP")) savedHelp_ = help;
    ::unsetenv("HELP");
  }
  void TearDown() override {
    fs::current_path(savedCwd_);
    if (savedHelp_)
      ::setenv("HELP", savedHelp_->c_str(), 1);
    else
      ::unsetenv("HELP");
    std::error_code ignored;  // a leftover temporary directory is no failure of the code under test
    fs::remove_all(root_, ignored);
  }
  fs::path dir(const std::string& name) {
    fs::path p = root_ / name;
    fs::create_directories(p);
    return p;
  }
  static void write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }

  fs::path root_;
  fs::path savedCwd_;
  std::optional<std::string> savedHelp_;
};

TEST(HelpLibraryFormat, ParsesPanelsAndRefusesDamage) {
  struct Case {
    const char* name;
    std::string text;
    HelpLibraryResult expected;
  };
  const std::string magic = "@help-library 1\n";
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
  EXPECT_EQ(library.panels[0].text, "line 1\n@at sign\n\n#not a comment");
  EXPECT_EQ(library.panels[1].id, 65535);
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
  EXPECT_EQ(ids, (std::vector<USHORT>{10, 11, 12, 13, 14, 15, 16, 17, 18, 2501}));
  // The extended help explains every return code the start-up error boxes show.
  const std::string& extended = platform::findHelpPanel(library, 2501)->text;
  for (const char* code : {"\n2 ", "\n3 ", "\n5 ", "\n8 ", "\n11 ", "\n193 ", "\n87 ", "\n206 "})
    EXPECT_NE(extended.find(code), std::string::npos) << code;
}

TEST_F(HelpFiles, LookupOrderIsCurrentDirectoryThenHelpThenExecutableDirectory) {
  fs::path cwd = dir("cwd"), helpA = dir("helpA"), helpB = dir("helpB"), exe = dir("exe");
  fs::current_path(cwd);
  ::setenv("HELP", (helpA.string() + ";" + helpB.string() + ":" + root_.string() + "/none").c_str(), 1);
  const std::string name = "LIB.HLP";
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
  EXPECT_EQ(platform::findHelpLibrary(name, exe.string()), "");
  for (const Step& step : steps) {
    SCOPED_TRACE(step.placeIn.string());
    write(step.placeIn / name, "@help-library 1\n");
    EXPECT_EQ(platform::findHelpLibrary(name, exe.string()), step.expected.string());
  }
  // A directory of that name is no library.
  fs::remove(cwd / name);
  fs::create_directory(cwd / name);
  EXPECT_EQ(platform::findHelpLibrary(name, exe.string()), (helpA / name).string());
}

TEST(HelpLibraryLookup, ExecutableDirectoryIsThisTestsDirectory) {
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  EXPECT_EQ(platform::executableDirectory(), fs::path(self).parent_path().string());
}

}  // namespace
