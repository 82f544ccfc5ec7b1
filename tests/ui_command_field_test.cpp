// Up, Down, Tab and Shift+Tab in the command field, as the user presses them:
// the history of started commands, kept from one run to the next, and the
// completion of program and file names.
#include <sys/stat.h>

#include <fstream>

#include "tests/ui_test_support.h"

namespace ui_test {
namespace {

using testing_files::readBytes;

class UiCommandFieldTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    writeSettingsFile(0, 30, 0);
    writeQuickPickFile(QuickPickTable{});
    std::filesystem::create_directories(home());
    std::filesystem::create_directories(bin());
    environment.set("HOME", home());
    environment.set("PATH", bin());
  }

  std::string home() const { return dir.file("home"); }
  std::string bin() const { return dir.file("bin"); }
  std::string historyFile() const { return dir.file("state/tarvo/history"); }

  static void makeFile(const std::string& path, mode_t mode) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  void makeProgram(const std::string& name) const { makeFile(bin() + "/" + name, 0755); }

  // What the user sees after a step: the field's text, where its cursor is,
  // and how many beeps he has heard in this run.
  struct Seen {
    std::string text;
    size_t cursor;
    size_t beeps;
    bool operator==(const Seen&) const = default;
  };
  friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{\"" << s.text << "\", " << s.cursor << ", " << s.beeps << "}";
  }

  static Seen seenNow() {
    const ULONG selection = LONGFROMMR(WinSendMsg(appState.entryField, EM_QUERYSEL, MPVOID, MPVOID));
    return {hl::windowText(appState.entryField), selection >> 16, hl::beeps().size()};
  }

  // One run of the program: the user clicks into the field and takes the
  // steps one after the other; what he saw after each comes back.
  std::vector<Seen> runSteps(const std::vector<std::function<void()>>& steps) {
    std::vector<Seen> seen;
    hl::scheduleOutsideModals([] { hl::click(appState.entryField); });
    for (const auto& step : steps) {
      hl::scheduleOutsideModals(step);
      hl::scheduleOutsideModals([&seen] { seen.push_back(seenNow()); });
    }
    EXPECT_EQ(runProgram(), 0);
    return seen;
  }

  static std::function<void()> type(const std::string& text) {
    return [text] { hl::typeText(text); };
  }
  static std::function<void()> key(USHORT vk, USHORT flags = 0) {
    return [vk, flags] { hl::pressKey(vk, flags); };
  }
  // Ctrl+A and Backspace: the field is empty.
  static std::function<void()> clear() {
    return [] {
      hl::pressChar('a', KC_CTRL);
      hl::pressKey(VK_BACKSPACE);
    };
  }
  static Seen at(const std::string& text, size_t beeps) { return {text, text.size(), beeps}; }

  std::string historyBytes() const {
    const testing_files::Bytes bytes = readBytes(historyFile()).value_or(testing_files::Bytes());
    return std::string(bytes.begin(), bytes.end());
  }
  void writeHistory(const std::string& bytes) const {
    std::filesystem::create_directories(dir.file("state/tarvo"));
    std::ofstream(historyFile(), std::ios::binary) << bytes;
  }
};

TEST_F(UiCommandFieldTest, UpUpEnterStartsTheFirstCommandOfTheRunBefore) {
  runSteps({type("first one"), key(VK_NEWLINE), clear(), type("second"), key(VK_NEWLINE)});
  ASSERT_EQ(starter.starts().size(), 2u);
  EXPECT_EQ(historyBytes(), "first one\nsecond\n");
  struct stat status {};
  ASSERT_EQ(stat(historyFile().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);

  resetForAnotherRun();
  starter.clear();
  const std::vector<Seen> seen = runSteps({key(VK_UP), key(VK_UP), key(VK_UP), key(VK_DOWN), key(VK_DOWN),
                                           key(VK_DOWN), key(VK_UP), key(VK_UP), key(VK_NEWLINE)});
  EXPECT_EQ(seen, (std::vector<Seen>{at("second", 0), at("first one", 0), at("first one", 1), at("second", 1),
                                     at("", 1), at("", 2), at("second", 2), at("first one", 2),
                                     at("first one", 2)}));
  ASSERT_EQ(starter.starts().size(), 1u);
  EXPECT_EQ(starter.starts()[0].PgmName, "first");
  EXPECT_EQ(starter.starts()[0].PgmInputs, " one");
  EXPECT_EQ(historyBytes(), "second\nfirst one\n");
}

// The first edit reads the file, so the start that follows does not: a file
// changed after it is not read again.  Only edits do that; the field's
// first click reads nothing.
TEST_F(UiCommandFieldTest, TheFirstEditReadsTheHistoryAndTheStartUsesWhatItRead) {
  writeHistory("alpha\n");
  runSteps({[this] { writeHistory("before the edit\n"); }, type("b"), [this] { writeHistory("after it\n"); },
            key(VK_NEWLINE)});
  ASSERT_EQ(starter.starts().size(), 1u);
  EXPECT_EQ(historyBytes(), "before the edit\nb\n");
}

TEST_F(UiCommandFieldTest, EditingARecalledCommandEditsTheFieldAndDownGivesBackWhatWasTyped) {
  writeHistory("alpha\nbeta\n");
  const std::vector<Seen> seen =
      runSteps({type("gam"), key(VK_UP), type("X"), key(VK_UP), key(VK_DOWN), key(VK_DOWN), key(VK_NEWLINE)});
  EXPECT_EQ(seen, (std::vector<Seen>{at("gam", 0), at("beta", 0), at("betaX", 0), at("alpha", 0),
                                     at("beta", 0), at("gam", 0), at("gam", 0)}));
  EXPECT_EQ(historyBytes(), "alpha\nbeta\ngam\n");
}

TEST_F(UiCommandFieldTest, WhatEntersTheHistory) {
  auto numbered = [](int from, int to) {
    std::string bytes;
    for (int i = from; i <= to; ++i) {
      bytes += 'c';
      bytes += std::to_string(i);
      bytes += '\n';
    }
    return bytes;
  };
  struct Row {
    const char* name;
    std::string before;  // the file's bytes before the run; "-" for none
    bool startFails;
    std::vector<std::function<void()>> steps;
    std::string after;  // "-": no file
  };
  const Row rows[] = {
      {"a start that fails", "-", true, {type("nothing"), key(VK_NEWLINE)}, "-"},
      {"a command started again moves to the newest place",
       "a\nb\nc\n",
       false,
       {type("a"), key(VK_NEWLINE)},
       "b\nc\na\n"},
      {"the newest started again changes nothing",
       "a\nb\n",
       false,
       {type("b"), key(VK_NEWLINE), key(VK_NEWLINE)},
       "a\nb\n"},
      {"a QuickPick start", "-", false, {[] { hl::chooseMenuItem(IDM_QUICKPICK1); }}, "-"},
      {"the oldest of 500 goes",
       numbered(1, 500),
       false,
       {type("new"), key(VK_NEWLINE)},
       numbered(2, 500) + "new\n"},
      // Over the 1 MiB read limit: its end is what is read.
      {"a file of 2 MiB, another program's",
       numbered(1, 280000),
       false,
       {type("new"), key(VK_NEWLINE)},
       numbered(279502, 280000) + "new\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(dir.file("state"));
    if (row.before != "-") writeHistory(row.before);
    resetForAnotherRun();
    starter.clear();
    if (row.startFails) starter.answerNext(2);
    runSteps(row.steps);
    EXPECT_EQ(std::filesystem::exists(historyFile()) ? historyBytes() : "-", row.after);
    struct stat status {};
    if (row.after != "-" && row.after != row.before && stat(historyFile().c_str(), &status) == 0) {
      EXPECT_EQ(status.st_mode & 07777, 0600u);
    }
  }
}

TEST_F(UiCommandFieldTest, UpSkipsTheNewestCommandWhenTheFieldShowsIt) {
  writeHistory("older\nnewest\n");
  const std::vector<Seen> seen = runSteps({type("newest"), key(VK_UP), key(VK_DOWN)});
  EXPECT_EQ(seen, (std::vector<Seen>{at("newest", 0), at("older", 0), at("newest", 0)}));
}

TEST_F(UiCommandFieldTest, AStateDirectoryThatCannotBeMadeKeepsTheHistoryInMemoryWithoutABox) {
  std::ofstream(dir.file("not-a-directory")) << "x";
  environment.set("XDG_STATE_HOME", dir.file("not-a-directory"));
  const std::vector<Seen> seen = runSteps({type("one"), key(VK_NEWLINE), clear(), key(VK_UP)});
  EXPECT_EQ(seen.back(), at("one", 0));
  EXPECT_TRUE(boxes().empty());
}

TEST_F(UiCommandFieldTest, TabCompletesProgramsOnThePathAndStepsThroughSeveral) {
  makeProgram("xterm");
  makeProgram("xtest-probe");
  makeFile(bin() + "/xtext", 0644);  // not a program
  std::filesystem::create_directories(bin() + "/xtdir");
  const std::vector<Seen> seen =
      runSteps({type("xte"), key(VK_TAB), key(VK_TAB), key(VK_TAB), key(VK_TAB), key(VK_BACKTAB), clear(),
                type("xtes"), key(VK_TAB), clear(), type("zz"), key(VK_TAB)});
  EXPECT_EQ(seen, (std::vector<Seen>{at("xte", 0), at("xte", 0), at("xterm", 0), at("xtest-probe", 0),
                                     at("xterm", 0), at("xtest-probe", 0), at("", 0), at("xtes", 0),
                                     at("xtest-probe ", 0), at("", 0), at("zz", 0), at("zz", 1)}));
}

TEST_F(UiCommandFieldTest, TabCompletesFileNamesKeepingTheQuotesTyped) {
  std::filesystem::create_directories(home() + "/Documents");
  makeFile(home() + "/Documents/notes.txt", 0644);
  makeFile(home() + "/My File.txt", 0644);
  makeFile(home() + "/it's", 0644);
  makeFile(home() + "/.hidden", 0644);
  makeFile(home() + "/accents/\xC3\xA9t\xC3\xA9", 0644);
  makeFile(home() + "/accents/\xC3\xA8re", 0644);
  makeFile(home() + "/tools/run", 0755);
  makeFile(home() + "/tools/readme", 0644);
  struct Row {
    std::string typed;
    int tabs;
    std::string shown;
    size_t beeps;
  };
  const Row rows[] = {
      {"ls ~/Doc", 1, "ls ~/Documents/", 0},
      {"~/Doc", 1, "~/Documents/", 0},
      {"ls ~", 1, "ls ~/", 0},
      {"cat Documents/n", 1, "cat Documents/notes.txt ", 0},
      {"ls ~/My\\ F", 1, "ls ~/My\\ File.txt ", 0},
      {"ls ~/My", 1, "ls ~/My\\ File.txt ", 0},
      {"ls ~/'My F", 1, "ls ~/'My File.txt' ", 0},
      {"ls \"/nonexistent/dir/x", 1, "ls \"/nonexistent/dir/x", 1},
      {"ls ~/it", 1, "ls ~/it\\'s ", 0},
      {"ls ~/'it", 1, "ls ~/'it'\\''s' ", 0},
      {"ls ~/.h", 1, "ls ~/.hidden ", 0},
      // Several accented names agree on no whole character.
      {"ls ~/accents/", 1, "ls ~/accents/", 0},
      {"ls ~/accents/", 2, "ls ~/accents/\xC3\xA8re", 0},
      // A program is a program file, or a directory on the way to one.
      {"~/tools/r", 1, "~/tools/run ", 0},
      {"ls Doc", 1, "ls Doc", 1},
      // Quotes the completion cannot follow: nothing happens.
      {"ls ~/My\\", 1, "ls ~/My\\", 0},
      {"\"xte", 1, "\"xte", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed + " and " + std::to_string(row.tabs) + " Tab");
    resetForAnotherRun();
    std::vector<std::function<void()>> steps{type(row.typed)};
    for (int i = 0; i < row.tabs; ++i) steps.push_back(key(VK_TAB));
    EXPECT_EQ(runSteps(steps).back(), at(row.shown, row.beeps));
  }
}

TEST_F(UiCommandFieldTest, CompletionPutsNoMoreIntoTheFieldThanItHolds) {
  makeProgram("xterm");
  makeProgram("xtest-probe");
  // 48 bytes with the cursor behind "xte": only "xterm" fits, and the blank
  // already there follows it.
  const std::string rest = " " + std::string(44, 'a');
  const std::vector<Seen> seen =
      runSteps({type("xte" + rest), key(VK_HOME), key(VK_RIGHT), key(VK_RIGHT), key(VK_RIGHT), key(VK_TAB)});
  EXPECT_EQ(seen.back(), (Seen{"xterm" + rest, 5, 0}));

  // Behind 49 bytes a match one byte longer fits, without its blank; one
  // of two is left out.
  resetForAnotherRun();
  makeFile(home() + "/ab", 0644);
  makeFile(home() + "/abc", 0644);
  const std::string long48 = "ls " + std::string(42, 'b') + " ~/";
  ASSERT_EQ(long48.size(), 48u);
  EXPECT_EQ(runSteps({type(long48 + "a"), key(VK_TAB)}).back(), at(long48 + "ab", 0));
}

}  // namespace
}  // namespace ui_test
