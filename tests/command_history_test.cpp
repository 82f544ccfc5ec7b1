// The command history's file, and the index of programs that completion
// reads along PATH.
#include "launch/command_history.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "launch/command_completion.h"
#include "tests/scoped_environment.h"
#include "tests/temp_dir.h"

namespace {

using Commands = std::vector<std::string>;

TEST(CommandHistoryFileTest, ADamagedOrForeignFileGivesTheLinesThatFitTheField) {
  std::string sixHundred;
  for (int i = 1; i <= 600; ++i) sixHundred += std::to_string(i) + "\n";
  Commands lastFiveHundred;
  for (int i = 101; i <= 600; ++i) lastFiveHundred.push_back(std::to_string(i));
  struct Row {
    const char* name;
    std::string bytes;
    Commands commands;
  };
  const Row rows[] = {
      {"no line break at the end", "one\ntwo", {"one", "two"}},
      {"a NUL byte", std::string("o\0ne\ntwo\n", 9), {"two"}},
      {"a line longer than the field",
       std::string(51, 'x') + "\n" + std::string(50, 'y') + "\n",
       {std::string(50, 'y')}},
      {"not UTF-8", "caf\xE9\ncaf\xC3\xA9\n", {"caf\xC3\xA9"}},
      {"control characters", "a\tb\n\x1B[0m\nok\n", {"ok"}},
      {"CR LF line breaks", "one\r\ntwo\r\n", {"one", "two"}},
      {"empty lines", "\n\n\none\n\n", {"one"}},
      {"a command twice", "a\nb\na\n", {"b", "a"}},
      {"more than 500", sixHundred, lastFiveHundred},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parseCommandHistory(row.bytes, 50), row.commands);
  }
  EXPECT_EQ(formatCommandHistory({"one", "two words"}), "one\ntwo words\n");
}

class CommandHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.set("XDG_STATE_HOME", dir.file("state"));
    commandHistory = initialCommandHistory();
    std::filesystem::create_directories(dir.file("state/tarvo"));
  }
  void TearDown() override { commandHistory = initialCommandHistory(); }
  std::string path() const { return dir.file("state/tarvo/history"); }

  testing_files::TempDir dir;
  ScopedEnvironment environment;
};

TEST_F(CommandHistoryTest, ThePlaceFollowsTheBaseDirectoryConvention) {
  EXPECT_EQ(commandHistoryPath(), path());
  environment.set("XDG_STATE_HOME", "relative/state");
  environment.set("HOME", dir.path());
  EXPECT_EQ(commandHistoryPath(), dir.file(".local/state/tarvo/history"));
}

TEST_F(CommandHistoryTest, AFileThatCannotBeReadGivesNothingAndIsNeverReplaced) {
  struct Row {
    const char* name;
    std::function<void()> make;
  };
  const Row rows[] = {
      {"a directory", [this] { std::filesystem::create_directory(path()); }},
      {"unreadable",
       [this] {
         std::ofstream(path()) << "secret\n";
         chmod(path().c_str(), 0200);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(path());
    row.make();
    // Whoever may read every file has nothing to show here.
    if (geteuid() == 0 && std::filesystem::is_regular_file(path())) continue;
    commandHistory = initialCommandHistory();
    rememberCommand("started", 50);
    finishCommandHistoryWrites();
    EXPECT_EQ(commandHistory.commands, Commands{"started"});
    if (std::filesystem::is_regular_file(path())) {
      chmod(path().c_str(), 0600);
      std::ifstream in(path());
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "secret\n");
    }
  }
}

// It holds what the user typed: whatever mode the old file had, group or
// others may not read the new one.
TEST_F(CommandHistoryTest, AReplacedFileIsTheOwnersAloneWhateverTheOldMode) {
  for (mode_t mode : {0640, 0644, 0666, 0700}) {
    SCOPED_TRACE(mode);
    commandHistory = initialCommandHistory();
    std::ofstream(path(), std::ios::trunc) << "old\n";
    ASSERT_EQ(chmod(path().c_str(), mode), 0);
    rememberCommand("new", 50);
    finishCommandHistoryWrites();
    struct stat status {};
    ASSERT_EQ(stat(path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    std::ifstream in(path());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old\nnew\n");
  }
}

// A file over the read limit (1 MiB), which another program wrote: its end
// is read, where the newest commands are, and it is replaced by them.
TEST_F(CommandHistoryTest, AFileOverTheLimitIsReadFromItsEnd) {
  std::string bytes;
  for (int i = 0; bytes.size() < 1900 * 1024; ++i) bytes += "old command " + std::to_string(i) + "\n";
  bytes += "the newest";  // no line break at the end
  std::ofstream(path(), std::ios::binary) << bytes;
  ASSERT_EQ(chmod(path().c_str(), 0644), 0);
  rememberCommand("started", 50);
  finishCommandHistoryWrites();
  ASSERT_EQ(commandHistory.commands.size(), commandHistoryLimit);
  EXPECT_EQ(commandHistory.commands[commandHistoryLimit - 2], "the newest");
  std::ifstream in(path());
  const std::string written(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(written, formatCommandHistory(commandHistory.commands));
  EXPECT_NE(written.find("the newest\nstarted\n"), std::string::npos);
  struct stat status {};
  ASSERT_EQ(stat(path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// --- Programs on PATH ---------------------------------------------------------

TEST(ProgramNameIndexTest, ADirectoryIsReadAgainOnlyWhenItsTimeChanges) {
  testing_files::TempDir dir;
  const std::string bin = dir.file("bin"), home = dir.file("home");
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(home + "/rel");
  auto program = [](const std::string& path) {
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), 0755);
  };
  // The directory's time set by hand, so that a change shows whatever the
  // file system's clock granularity.
  auto setTime = [&bin](long seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, bin.c_str(), times, 0), 0);
  };
  program(bin + "/aa1");
  program(home + "/rel/relative");
  setTime(1000);
  // An empty entry is no current directory; a relative one is taken from home.
  const std::string searchPath = bin + "::rel";
  ProgramNameIndex index;
  updateProgramNames(index, searchPath, home);
  EXPECT_EQ(index.names, (Commands{"aa1", "relative"}));

  // A change inside a file leaves the directory's time alone: the names are
  // not read again.
  chmod((bin + "/aa1").c_str(), 0644);
  updateProgramNames(index, searchPath, home);
  EXPECT_EQ(index.names, (Commands{"aa1", "relative"}));

  program(bin + "/aa2");
  setTime(2000);
  updateProgramNames(index, searchPath, home);
  EXPECT_EQ(index.names, (Commands{"aa2", "relative"}));

  std::filesystem::remove_all(bin);
  updateProgramNames(index, searchPath, home);
  EXPECT_EQ(index.names, (Commands{"relative"}));
}

}  // namespace
