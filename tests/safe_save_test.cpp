// Saving never loses the old file: whatever fails on the way, "TARVO.CFG"
// and the QuickPick file keep every byte, no temporary file is left, and the
// user is told that nothing was saved.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "files/quick_pick_files.h"
#include "files/settings.h"
#include "tests/faulty_file_system.h"
#include "tests/program_files_fixture.h"
#include "tests/scoped_environment.h"

namespace {

using testing_files::Boxes;
using testing_files::Bytes;
using testing_files::DiskFault;
using testing_files::readBytes;
using testing_files::TempDir;
using testing_files::writeBytes;

const Bytes oldSettingsFile = testing_files::bytesOf({0, 0, 0, 0, 0x0D, 0x0A, 0, 0, 0, 1, 0, 0, 0});
const Bytes oldQuickPickFile(1620, 'o');

// A small file system of its own, for a real full disk or a real read-only
// directory; only root may mount one.
class ScratchFileSystem {
 public:
  ScratchFileSystem() {
    if (geteuid() == 0 && mount("tarvo-test", base_.path().c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0)
      mounted_ = true;
  }
  ~ScratchFileSystem() {
    if (mounted_) (void)umount2(base_.path().c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  const std::string& path() const { return base_.path(); }
  bool makeReadOnly() {
    return mount("tarvo-test", base_.path().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }
  // Takes every free block.
  void fill() {
    std::ofstream filler(base_.path() + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }

 private:
  TempDir base_;
  bool mounted_ = false;
};

class SafeSaveTest : public testing_files::ProgramFilesTest {
 protected:
  std::string quickPickPath() const { return programFile("MENU.QP"); }

  void writeOldFiles() {
    writeBytes(programFile("TARVO.CFG"), oldSettingsFile);
    writeBytes(quickPickPath(), oldQuickPickFile);
  }

  // Both savers, with content that differs from the old files, each on a
  // disk with the given fault; each must leave its file as it was and show
  // its box.
  void expectBothSavesFailSafely(const std::string& directory, const DiskFault& fault = {}) {
    const size_t entries = testing_files::entriesIn(directory);
    platform::forgetShownMessageBoxes();
    settings = {1, 13, 1};
    {
      testing_files::FaultyFileSystem disk(fault);
      saveSettings();
    }
    EXPECT_EQ(readBytes(programFile("TARVO.CFG")), oldSettingsFile);
    EXPECT_EQ(shownBoxes(), Boxes{testing_files::SETTINGS_NOT_SAVED_BOX});

    platform::forgetShownMessageBoxes();
    std::memset(&quickPickTable, 0x0A, sizeof quickPickTable);
    platform::queueFileDialogAnswer({true, true, quickPickPath()});
    {
      testing_files::FaultyFileSystem disk(fault);
      saveQuickPickFile(HWND_DESKTOP);
    }
    EXPECT_EQ(readBytes(quickPickPath()), oldQuickPickFile);
    EXPECT_EQ(shownBoxes(),
              (Boxes{{"Error saving QuickPick file '" + quickPickPath() + "'. The file was not saved.",
                      "Save QuickPick File"}}));
    EXPECT_EQ(testing_files::entriesIn(directory), entries);
  }
};

TEST_F(SafeSaveTest, EveryFailureOnTheWayKeepsTheOldFiles) {
  const DiskFault faults[] = {
      {"create", 1, EROFS},  {"create", 1, ENOSPC}, {"fchmod", 1, EPERM}, {"linkat", 1, ENOSPC},
      {"write", 1, ENOSPC},  {"write", 1, EIO},     {"fsync", 1, EIO},    {"close", 1, ENOSPC},
      {"rename", 1, EACCES}, {"rename", 1, EBUSY},
  };
  for (const DiskFault& fault : faults) {
    SCOPED_TRACE(fault.call + " errno " + std::to_string(fault.error));
    writeOldFiles();
    expectBothSavesFailSafely(dir.path(), fault);
  }
}

TEST_F(SafeSaveTest, AReadOnlyDirectory) {
  ScratchFileSystem scratch;
  // The settings would go to the user's configuration directory instead;
  // one inside the read-only directory cannot be made either.
  const std::string configHome = (scratch.mounted() ? scratch.path() : dir.path()) + "/config";
  ScopedEnvironment environment;
  environment.set("XDG_CONFIG_HOME", configHome);
  if (scratch.mounted()) {
    placeProgramIn(scratch.path());
    writeOldFiles();
    ASSERT_TRUE(scratch.makeReadOnly());
  } else {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into any directory, and no file system could be mounted";
    writeOldFiles();
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  }
  expectBothSavesFailSafely(scratch.mounted() ? scratch.path() : dir.path());
}

TEST_F(SafeSaveTest, AFullDisk) {
  ScratchFileSystem scratch;
  if (!scratch.mounted())
    GTEST_SKIP() << "a full disk needs a small file system of its own, which only root mounts";
  placeProgramIn(scratch.path());
  writeOldFiles();
  scratch.fill();
  expectBothSavesFailSafely(scratch.path());
}

}  // namespace
