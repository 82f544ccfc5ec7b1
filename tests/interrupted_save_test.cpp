// A save killed inside fsync, the moment when its temporary file is whole
// but not yet in place: the target keeps its old contents, and no temporary
// file is left once the next save in that directory has run.  strace kills
// the saver on entry to fsync.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/filesys/file_system.h"
#include "tests/helpers/helper_record.h"
#include "tests/temp_dir.h"

namespace {

using testing_files::readBytes;
using testing_files::TempDir;

// The status as waitpid gives it; -1 when it could not run.
int run(std::vector<std::string> argv) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = -1;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return status;
}

std::vector<std::string> temporariesIn(const std::string& directory) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (platform::isTemporaryFileName(entry.path().filename().string())) found.push_back(entry.path());
  return found;
}

TEST(InterruptedSaveTest, AKilledSaveLeavesNoTemporaryOnceTheNextSaveRan) {
  if (run({"strace", "-o", "/dev/null", "true"}) != 0) GTEST_SKIP() << "strace cannot trace here";
  const std::string saver = helper_record::helperPath("replace_file");
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "a file system without unnamed files" : "unnamed temporary files");
    TempDir dir;
    const std::string target = dir.file("TARVO.CFG");
    testing_files::writeBytes(target, testing_files::bytesOf({'o', 'l', 'd'}));

    std::vector<std::string> killed = {
        "strace", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:signal=KILL:when=1", saver};
    if (named) killed.push_back("--named");
    killed.insert(killed.end(), {target, "killed"});
    const int status = run(killed);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_EQ(readBytes(target), testing_files::bytesOf({'o', 'l', 'd'}));

    // An unnamed temporary file went with the process; a named one stays
    // until it is old enough that no running save can own it.
    std::vector<std::string> left = temporariesIn(dir.path());
    ASSERT_EQ(left.size(), named ? 1u : 0u);
    for (const std::string& path : left) {
      const timespec aged[2] = {{time(nullptr) - platform::STALE_TEMPORARY_SECONDS - 1, 0},
                                {time(nullptr) - platform::STALE_TEMPORARY_SECONDS - 1, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), aged, 0), 0);
    }

    std::vector<std::string> next = {saver};
    if (named) next.push_back("--named");
    next.insert(next.end(), {target, "next"});
    ASSERT_EQ(run(next), 0);
    EXPECT_TRUE(temporariesIn(dir.path()).empty());
    EXPECT_EQ(readBytes(target), testing_files::bytesOf({'n', 'e', 'x', 't'}));
    EXPECT_EQ(testing_files::entriesIn(dir.path()), 1u);
  }
}

}  // namespace
