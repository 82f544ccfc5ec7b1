// Replacing a file's contents: whatever fails, the old file stays as it was
// and no temporary file is left; what succeeds keeps the file's permission
// bits and writes through a symbolic link.
#include "platform/filesys/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/faulty_file_system.h"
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

TEST(FileReplacementTest, AnyFailureLeavesTheOldFile) {
  const struct {
    testing_files::DiskFault fault;
    APIRET rc;
  } rows[] = {
      {{"faccessat", 1, EACCES}, ERROR_ACCESS_DENIED},  // the file is read-only to us
      {{"mkostemp", 1, EACCES}, ERROR_ACCESS_DENIED},  {{"mkostemp", 1, EROFS}, ERROR_ACCESS_DENIED},
      {{"fchmod", 1, EPERM}, ERROR_ACCESS_DENIED},     {{"write", 1, ENOSPC}, ERROR_DISK_FULL},
      {{"write", 3, ENOSPC}, ERROR_DISK_FULL},  // after part of the contents went out
      {{"write", 1, EDQUOT}, ERROR_DISK_FULL},         {{"write", 2, EIO}, ERROR_WRITE_FAULT},
      {{"fsync", 1, EIO}, ERROR_WRITE_FAULT},          {{"fsync", 1, ENOSPC}, ERROR_DISK_FULL},
      {{"close", 1, EIO}, ERROR_WRITE_FAULT},          {{"rename", 1, EACCES}, ERROR_ACCESS_DENIED},
      {{"rename", 1, EXDEV}, ERROR_GEN_FAILURE},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fault.call + " #" + std::to_string(row.fault.nth) + " errno " +
                 std::to_string(row.fault.error));
    TempDir dir;
    const std::string target = dir.file("target");
    writeBytes(target, oldContents);
    FaultyFileSystem disk(row.fault);
    disk.writeLimit = 4096;
    EXPECT_EQ(replace(target, newContents), row.rc);
    EXPECT_EQ(readBytes(target), oldContents);
    EXPECT_EQ(testing_files::entriesIn(dir.path()), 1u);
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
  TempDir dir;
  const std::string target = dir.file("target");
  writeBytes(target, oldContents);
  FaultyFileSystem disk;
  ASSERT_EQ(replace(target, newContents), NO_ERROR);

  EXPECT_TRUE(disk.positionsOf("open-write " + target).empty());
  const auto renames = disk.positionsOf("rename " + target);
  ASSERT_EQ(renames.size(), 1u);
  const auto writes = disk.positionsOf("write");
  const auto syncs = disk.positionsOf("fsync");
  ASSERT_FALSE(writes.empty());
  ASSERT_EQ(syncs.size(), 2u);  // the file, then its directory
  EXPECT_LT(disk.positionsOf("mkostemp")[0], writes.front());
  EXPECT_LT(writes.back(), syncs[0]);
  EXPECT_LT(syncs[0], renames[0]);
  EXPECT_LT(renames[0], syncs[1]);
  EXPECT_EQ(readBytes(target), newContents);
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

}  // namespace
