// Replacing a file's contents: whatever fails, the old file stays as it was
// and no temporary file is left; what succeeds keeps the file's permission
// bits and writes through a symbolic link.
#include "platform/filesys/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "platform/filesys/home_directory.h"
#include "tests/faulty_file_system.h"
#include "tests/scoped_environment.h"
#include "tests/temp_dir.h"

namespace {

using testing_files::Bytes;
using testing_files::FaultyFileSystem;
using testing_files::readBytes;
using testing_files::TempDir;
using testing_files::writeBytes;

const Bytes oldContents = testing_files::bytesOf({'o', 'l', 'd', 0x0D, 0x0A, 0x00, 0xFF});
const Bytes newContents(10000, 'n');

APIRET replace(const std::string& path, const Bytes& data) {
  return platform::replaceFileContents(path.c_str(), data.data(), static_cast<ULONG>(data.size()));
}

mode_t permissionsOf(const std::string& path) {
  struct stat status;
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// Both ways of making the temporary file: unnamed where the file system has
// them, named where it has not.
const bool temporaryKinds[] = {false, true};

std::string kindName(bool noUnnamedFiles) {
  return noUnnamedFiles ? "named temporary" : "unnamed temporary";
}

TEST(FileReplacementTest, AnyFailureLeavesTheOldFile) {
  const struct {
    testing_files::DiskFault fault;
    APIRET rc;
  } rows[] = {
      {{"faccessat", 1, EACCES}, ERROR_ACCESS_DENIED},  // the file is read-only to us
      {{"create", 1, EACCES}, ERROR_ACCESS_DENIED},
      {{"create", 1, EROFS}, ERROR_ACCESS_DENIED},
      {{"create", 1, ENOSPC}, ERROR_DISK_FULL},
      {{"fchmod", 1, EPERM}, ERROR_ACCESS_DENIED},
      {{"write", 1, ENOSPC}, ERROR_DISK_FULL},
      {{"write", 3, ENOSPC}, ERROR_DISK_FULL},  // after part of the contents went out
      {{"write", 1, EDQUOT}, ERROR_DISK_FULL},
      {{"write", 2, EIO}, ERROR_WRITE_FAULT},
      {{"fsync", 1, EIO}, ERROR_WRITE_FAULT},
      {{"fsync", 1, ENOSPC}, ERROR_DISK_FULL},
      {{"linkat", 1, ENOSPC}, ERROR_DISK_FULL},
      {{"linkat", 1, EMLINK}, ERROR_GEN_FAILURE},
      {{"close", 1, EIO}, ERROR_WRITE_FAULT},
      {{"rename", 1, EACCES}, ERROR_ACCESS_DENIED},
      {{"rename", 1, EXDEV}, ERROR_GEN_FAILURE},
  };
  for (bool noUnnamedFiles : temporaryKinds) {
    for (const auto& row : rows) {
      // A named temporary file is never linked.
      if (noUnnamedFiles && row.fault.call == "linkat") continue;
      SCOPED_TRACE(kindName(noUnnamedFiles) + ": " + row.fault.call + " #" + std::to_string(row.fault.nth) +
                   " errno " + std::to_string(row.fault.error));
      TempDir dir;
      const std::string target = dir.file("target");
      writeBytes(target, oldContents);
      FaultyFileSystem disk(row.fault);
      disk.noUnnamedFiles = noUnnamedFiles;
      disk.writeLimit = 4096;
      EXPECT_EQ(replace(target, newContents), row.rc);
      EXPECT_EQ(readBytes(target), oldContents);
      EXPECT_EQ(testing_files::entriesIn(dir.path()), 1u);
    }
  }
}

TEST(FileReplacementTest, ShortAndInterruptedWritesStillWriteEverything) {
  TempDir dir;
  const std::string target = dir.file("target");
  writeBytes(target, oldContents);
  FaultyFileSystem disk({"write", 1, EINTR});
  disk.writeLimit = 7;
  EXPECT_EQ(replace(target, newContents), NO_ERROR);
  EXPECT_EQ(readBytes(target), newContents);
  EXPECT_EQ(testing_files::entriesIn(dir.path()), 1u);
}

TEST(FileReplacementTest, TheTargetIsTouchedOnlyByTheFinalRename) {
  for (bool noUnnamedFiles : temporaryKinds) {
    SCOPED_TRACE(kindName(noUnnamedFiles));
    TempDir dir;
    const std::string target = dir.file("target");
    writeBytes(target, oldContents);
    FaultyFileSystem disk;
    disk.noUnnamedFiles = noUnnamedFiles;
    ASSERT_EQ(replace(target, newContents), NO_ERROR);

    EXPECT_TRUE(disk.positionsOf("open-write " + target).empty());
    const auto renames = disk.positionsOf("rename " + target);
    ASSERT_EQ(renames.size(), 1u);
    const auto writes = disk.positionsOf("write");
    const auto syncs = disk.positionsOf("fsync");
    ASSERT_FALSE(writes.empty());
    ASSERT_EQ(syncs.size(), 2u);  // the file, then its directory
    const auto created = disk.positionsOf(noUnnamedFiles ? "mkostemp" : "tmpfile " + dir.path());
    ASSERT_EQ(created.size(), 1u);
    EXPECT_LT(created[0], writes.front());
    EXPECT_LT(writes.back(), syncs[0]);
    // The unnamed file gets its name only when all of it is on the disk.
    const auto links = disk.positionsOf("linkat");
    ASSERT_EQ(links.size(), noUnnamedFiles ? 0u : 1u);
    if (!links.empty()) {
      EXPECT_LT(syncs[0], links[0]);
      EXPECT_LT(links[0], renames[0]);
    }
    EXPECT_LT(syncs[0], renames[0]);
    EXPECT_LT(renames[0], syncs[1]);
    EXPECT_EQ(readBytes(target), newContents);
    EXPECT_EQ(testing_files::entriesIn(dir.path()), 1u);
  }
}

// What a save killed on the way left: only our own, and only once no save
// still running can own it.
TEST(FileReplacementTest, StaleTemporaryFilesOfOursGoAtTheNextSave) {
  TempDir dir;
  const std::string target = dir.file("target");
  writeBytes(target, oldContents);
  const struct {
    const char* name;
    int ageSeconds;
    mode_t mode;  // 0: a directory; 1: a symbolic link
    bool removed;
  } rows[] = {
      {".tarvo-Ab3xYz", 120, 0600, true},    // a killed save's
      {".tarvo-Q0q0Q0", 600, 0644, true},    // with the target's bits
      {".tarvo-fresh1", 10, 0600, false},    // a save may still be writing it
      {".tarvo-abc", 120, 0600, false},      // not a name of ours
      {".tarvo-Ab3xY!", 120, 0600, false},   // nor this
      {".tarvo-Ab3xYzz", 120, 0600, false},  // nor this
      {"tarvo-Ab3xYz", 120, 0600, false},    // nor this
      {".tarvo-SetUid", 120, 04755, false},  // bits ours never have
      {".tarvo-Direct", 120, 0, false},      // a directory
      {".tarvo-Linked", 120, 1, false},      // a link
  };
  const timespec now{time(nullptr), 0};
  for (const auto& row : rows) {
    const std::string path = dir.file(row.name);
    if (row.mode == 0) {
      ASSERT_TRUE(std::filesystem::create_directory(path));
    } else if (row.mode == 1) {
      ASSERT_EQ(symlink("target", path.c_str()), 0);
    } else {
      writeBytes(path, oldContents);
      ASSERT_EQ(chmod(path.c_str(), row.mode), 0);
    }
    const timespec times[2] = {{now.tv_sec - row.ageSeconds, 0}, {now.tv_sec - row.ageSeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
  }
  // A stale one with a second link is someone's file, not a lost temporary.
  writeBytes(dir.file(".tarvo-TwoLnk"), oldContents);
  ASSERT_EQ(link(dir.file(".tarvo-TwoLnk").c_str(), dir.file("other-name").c_str()), 0);
  const timespec old[2] = {{now.tv_sec - 120, 0}, {now.tv_sec - 120, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.file(".tarvo-TwoLnk").c_str(), old, 0), 0);

  ASSERT_EQ(replace(target, newContents), NO_ERROR);
  EXPECT_EQ(readBytes(target), newContents);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(dir.file(row.name))), row.removed);
  }
  EXPECT_TRUE(std::filesystem::exists(dir.file(".tarvo-TwoLnk")));
}

TEST(FileReplacementTest, KeepsPermissionBitsAndNewFilesAreOrdinary) {
  TempDir dir;
  const std::string kept = dir.file("kept");
  writeBytes(kept, oldContents);
  ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
  ASSERT_EQ(replace(kept, newContents), NO_ERROR);
  EXPECT_EQ(permissionsOf(kept), 0640u);

  const mode_t oldMask = umask(027);
  const std::string created = dir.file("created");
  EXPECT_EQ(replace(created, newContents), NO_ERROR);
  umask(oldMask);
  EXPECT_EQ(permissionsOf(created), 0640u);
  EXPECT_EQ(readBytes(created), newContents);
}

TEST(FileReplacementTest, WritesThroughSymbolicLinks) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("real"));
  const std::string target = dir.file("real/target");
  writeBytes(target, oldContents);
  // A relative link to a link: each is followed from its own directory.
  ASSERT_EQ(symlink("real/target", dir.file("first").c_str()), 0);
  ASSERT_EQ(symlink(dir.file("first").c_str(), dir.file("second").c_str()), 0);
  ASSERT_EQ(replace(dir.file("second"), newContents), NO_ERROR);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("second")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("first")));
  EXPECT_EQ(readBytes(target), newContents);
  EXPECT_EQ(testing_files::entriesIn(dir.file("real")), 1u);
}

// A link as the final name is followed only when it is the user's own in a
// directory that is neither writable by all nor sticky; elsewhere (a link
// another user put in /tmp) the save is refused and the link and its target
// stay.  The other user's links need root to be made.
TEST(FileReplacementTest, FollowsOnlyTheUsersOwnLinksInADirectoryOfHisOwn) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("shared"));
  std::filesystem::create_directory(dir.file("private"));
  ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
  const std::string target = dir.file("target");
  const uid_t other = geteuid() == 0 ? 65534 : geteuid();
  const struct {
    const char* what;
    const char* link;  // made to lead to target (or, dangling, to "new" beside it)
    bool othersLink;
    bool dangling;
    APIRET rc;
  } rows[] = {
      {"another user's link in a sticky directory open to all", "shared/link", true, false,
       ERROR_ACCESS_DENIED},
      {"the user's own link there", "shared/own", false, false, ERROR_ACCESS_DENIED},
      {"another user's link in the user's own directory", "private/theirs", true, false, ERROR_ACCESS_DENIED},
      {"the user's own link in his own directory", "private/own", false, false, NO_ERROR},
      {"the user's own dangling link in his own directory", "private/dangling", false, true, NO_ERROR},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.othersLink && geteuid() != 0) continue;  // only root can give a link away
    writeBytes(target, oldContents);
    const std::string link = dir.file(row.link), leadsTo = row.dangling ? dir.file("new") : target;
    ASSERT_EQ(symlink(leadsTo.c_str(), link.c_str()), 0);
    if (row.othersLink) {
      ASSERT_EQ(lchown(link.c_str(), other, other), 0);
    }
    std::string resolved;
    EXPECT_EQ(platform::resolveSaveTarget(link.c_str(), &resolved), row.rc);
    EXPECT_EQ(replace(link, newContents), row.rc);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    if (row.rc == NO_ERROR) {
      EXPECT_EQ(resolved, leadsTo);
      EXPECT_EQ(readBytes(leadsTo), newContents);
    } else {
      EXPECT_EQ(readBytes(target), oldContents);
    }
  }
  EXPECT_EQ(testing_files::entriesIn(dir.file("shared")), geteuid() == 0 ? 2u : 1u);
}

TEST(FileReplacementTest, RefusesWhatCannotBeReplacedAsAFile) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("directory"));
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
  const struct {
    std::string name;
    APIRET rc;
  } rows[] = {
      {"directory", ERROR_ACCESS_DENIED}, {"pipe", ERROR_ACCESS_DENIED},
      {"loop", ERROR_PATH_NOT_FOUND},     {"no/such/dir/file", ERROR_FILE_NOT_FOUND},
      {"", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(replace(row.name.empty() ? "" : dir.file(row.name), newContents), row.rc);
  }
  EXPECT_EQ(testing_files::entriesIn(dir.path()), 3u);
}

TEST(FileReplacementTest, AFileMadeReadOnlyIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  TempDir dir;
  const std::string target = dir.file("target");
  writeBytes(target, oldContents);
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  EXPECT_EQ(replace(target, newContents), ERROR_ACCESS_DENIED);
  EXPECT_EQ(readBytes(target), oldContents);
}

TEST(ReadingFilesTest, OnlyOrdinaryFilesAreOpened) {
  TempDir dir;
  writeBytes(dir.file("file"), oldContents);
  std::filesystem::create_directory(dir.file("directory"));
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  const struct {
    std::string name;
    APIRET rc;
  } rows[] = {
      {"file", NO_ERROR},
      {"directory", ERROR_ACCESS_DENIED},
      {"pipe", ERROR_ACCESS_DENIED},  // and it does not wait for a writer
      {"missing", ERROR_FILE_NOT_FOUND},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    platform::FileHandle file = platform::NO_FILE;
    EXPECT_EQ(platform::openFileForReading(dir.file(row.name).c_str(), &file), row.rc);
    EXPECT_EQ(file != platform::NO_FILE, row.rc == NO_ERROR);
    if (file != platform::NO_FILE) {
      EXPECT_EQ(platform::closeFile(file), NO_ERROR);
    }
  }
}

TEST(HomeDirectoryTest, ALeadingTildeIsTheHome) {
  const struct {
    const char* home;
    const char* typed;
    const char* expanded;
  } rows[] = {
      {"/home/ann", "~", "/home/ann"},
      {"/home/ann", "~/", "/home/ann/"},
      {"/home/ann", "~/MENU.QP", "/home/ann/MENU.QP"},
      {"/home/ann/", "~/MENU.QP", "/home/ann/MENU.QP"},
      {"/", "~/MENU.QP", "/MENU.QP"},
      {"/home/ann", "~bob/MENU.QP", "~bob/MENU.QP"},  // another user's: as typed
      {"/home/ann", "a~/MENU.QP", "a~/MENU.QP"},
      {"/home/ann", "/tmp/~/x", "/tmp/~/x"},
      {"/home/ann", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.home) + " " + row.typed);
    ScopedEnvironment environment;
    environment.set("HOME", row.home);
    EXPECT_EQ(platform::withHomeExpanded(row.typed), row.expanded);
  }
}

}  // namespace
