// QuickPick files: the default file at start-up, and Open and Save as
// through the file dialog.
#include "files/quick_pick_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "tests/program_files_fixture.h"

namespace {

using testing_files::Boxes;
using testing_files::Bytes;
using testing_files::readBytes;
using testing_files::TempDir;
using testing_files::textModeForm;
using testing_files::writeBytes;

// An arbitrary handle value. It has to reach the dialog record as the owner, while the parent
// stays the desktop.
constexpr HWND OWNER = 0x1234;

// Each helper queues the dialog's answer before it calls the code under test, because that call
// has already used the answer by the time it returns.
class QuickPickFilesTest : public testing_files::ProgramFilesTest {
 protected:
  // The first flag says that the dialog runs, the second that the user pressed OK rather than
  // Cancel. The file name counts only when both are true.
  static void answerDialog(const std::string& fullFile) {
    platform::queueFileDialogAnswer({true, true, fullFile});
  }
  static LONG openFile(const std::string& fullFile) {
    answerDialog(fullFile);
    return openQuickPickFile(OWNER);
  }
  static void saveFile(const std::string& fullFile) {
    answerDialog(fullFile);
    saveQuickPickFile(OWNER);
  }
};

// A table whose every byte is known and none is zero.
Bytes patternImage() {
  // 1620 bytes are five entries of 324, and setTableImage refuses any other size. The values run
  // from 0x30 to 0x57, so text mode has no line feed to expand. As 324 is not a multiple of 40,
  // entry 2 starts with 0x34 instead of 0x30, and data shifted by a whole entry would show.
  Bytes image(1620, 0);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(0x30 + i % 40);
  return image;
}

TEST_F(QuickPickFilesTest, TheDialogsAreAskedAsTheRecordSays) {
  setTableImage(patternImage());
  platform::queueFileDialogAnswer({true, false, {}});  // Cancel
  EXPECT_EQ(openQuickPickFile(OWNER), 0);
  platform::queueFileDialogAnswer({false, false, {}});  // the dialog does not run
  EXPECT_EQ(openQuickPickFile(OWNER), 0);
  // The two opens come first and the two saves after them; the loop below tells them apart by
  // index alone.
  platform::queueFileDialogAnswer({true, false, {}});
  saveQuickPickFile(OWNER);
  platform::queueFileDialogAnswer({false, false, {}});
  saveQuickPickFile(OWNER);

  const auto& dialogs = platform::shownFileDialogs();
  ASSERT_EQ(dialogs.size(), 4u);
  for (size_t i = 0; i < dialogs.size(); ++i) {
    SCOPED_TRACE(i);
    const bool open = i < 2;
    EXPECT_EQ(dialogs[i].parent, HWND_DESKTOP);
    EXPECT_EQ(dialogs[i].owner, OWNER);
    EXPECT_EQ(dialogs[i].cbSize, 328u);
    EXPECT_EQ(dialogs[i].fl, open ? 0x0101u : 0x0201u);
    EXPECT_EQ(dialogs[i].title, open ? "Open QuickPick File" : "Save QuickPick File");
    // Both start where "DEFAULT.QP" is kept.
    EXPECT_EQ(dialogs[i].initialFullFile, programFile(open ? "*.QP" : "DEFAULT.QP"));
    EXPECT_TRUE(dialogs[i].otherFieldsZero);
  }
  // A dialog that is cancelled or does not run must leave no trace: same table, no message box, no
  // file created.
  EXPECT_EQ(tableImage(), patternImage());
  EXPECT_EQ(shownBoxes(), Boxes{});
  EXPECT_EQ(testing_files::entriesIn(dir.path()), 0u);
}

// A short file replaces only as many bytes as it has, so the 324-byte one changes the first entry
// and an empty one changes nothing, yet both return 1. Of the 2000-byte file the last 380 bytes
// are ignored. What cannot be read as a plain file returns 0.
TEST_F(QuickPickFilesTest, OpenFillsTheTableFromItsStart) {
  const Bytes before = patternImage();
  Bytes entry1Replaced = before;
  std::fill(entry1Replaced.begin(), entry1Replaced.begin() + 324, 'A');
  std::filesystem::create_directory(dir.file("directory.QP"));
  // A plain blocking open for reading on a pipe without a writer would wait forever, so this row
  // also checks that the call comes back.
  ASSERT_EQ(mkfifo(dir.file("pipe.QP").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::optional<Bytes> file;
    LONG result;
    Bytes after;
  } rows[] = {
      {"empty.QP", Bytes{}, 1, before},
      {"entry1.QP", Bytes(324, 'A'), 1, entry1Replaced},
      {"long.QP", Bytes(2000, 'B'), 1, Bytes(1620, 'B')},
      {"missing.QP", std::nullopt, 0, before},
      {"directory.QP", std::nullopt, 0, before},
      {"pipe.QP", std::nullopt, 0, before},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows without contents rely on what was made above, or on the name not existing.
    if (row.file) writeBytes(dir.file(row.name), *row.file);
    setTableImage(before);
    EXPECT_EQ(openFile(dir.file(row.name)), row.result);
    EXPECT_EQ(tableImage(), row.after);
  }
  EXPECT_EQ(shownBoxes(), Boxes{});
}

TEST_F(QuickPickFilesTest, OneLineFeedMakesA1621ByteFile) {
  // The rest of the table is zero, so the byte 0x0A set next is its one line feed and adds one
  // byte to the 1620. It also shows that bytes after the caption's NUL are stored.
  std::memcpy(quickPickEntry(1).caption, "Editor", 7);
  quickPickEntry(1).caption[10] = 0x0A;  // behind the caption's NUL
  const Bytes image = tableImage();
  saveFile(dir.file("one.QP"));
  const auto stored = readBytes(dir.file("one.QP"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 1621u);
  EXPECT_EQ(*stored, textModeForm(image));

  // Cleared so that a match can come only from the file.
  std::memset(&quickPickTable, 0, sizeof quickPickTable);
  EXPECT_EQ(openFile(dir.file("one.QP")), 1);
  EXPECT_EQ(tableImage(), image);
  EXPECT_EQ(shownBoxes(), Boxes{});
}

TEST_F(QuickPickFilesTest, EveryTableComesBackByteForByte) {
  std::vector<Bytes> images;
  // The index wraps at 256, so each byte value occurs at least six times, among them 0x0A, 0x0D
  // and 0x1A, which text modes may treat specially.
  Bytes everyValue(1620, 0);
  for (size_t i = 0; i < everyValue.size(); ++i) everyValue[i] = static_cast<unsigned char>(i);
  images.push_back(everyValue);
  // The fixed seed gives the same 20 images on every run, so a failing index can be reproduced.
  std::mt19937 random(324);
  for (int n = 0; n < 20; ++n) {
    Bytes image(1620, 0);
    for (unsigned char& b : image) b = static_cast<unsigned char>(random());
    images.push_back(image);
  }
  for (size_t n = 0; n < images.size(); ++n) {
    SCOPED_TRACE(n);
    setTableImage(images[n]);
    // Each round overwrites the previous file, whose length differs with its number of line feeds;
    // a leftover tail would break the comparison.
    saveFile(dir.file("table.QP"));
    EXPECT_EQ(readBytes(dir.file("table.QP")), textModeForm(images[n]));
    std::memset(&quickPickTable, 0, sizeof quickPickTable);
    EXPECT_EQ(openFile(dir.file("table.QP")), 1);
    EXPECT_EQ(tableImage(), images[n]);
  }
  EXPECT_EQ(shownBoxes(), Boxes{});
}

TEST_F(QuickPickFilesTest, SaveReplacesAnExistingFileWithoutAsking) {
  // Longer than the table, so a save that failed to truncate would leave 'o' bytes at the end.
  writeBytes(dir.file("old.QP"), Bytes(5000, 'o'));
  setTableImage(patternImage());
  saveFile(dir.file("old.QP"));
  EXPECT_EQ(readBytes(dir.file("old.QP")), patternImage());  // no 0x0A in the pattern
  EXPECT_EQ(platform::shownFileDialogs().size(), 1u);
  EXPECT_EQ(shownBoxes(), Boxes{});
  EXPECT_EQ(testing_files::entriesIn(dir.path()), 1u);
}

TEST_F(QuickPickFilesTest, StartUpLoadsTheDefaultFileBesideTheExecutable) {
  writeBytes(programFile("DEFAULT.QP"), patternImage());
  // Each group of four bytes is one number, low byte first. The second is the interval 9, chosen
  // to differ from the 30 that applies without a file.
  writeBytes(programFile("TARVO.CFG"), testing_files::bytesOf({1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(loadStartupFiles(), 1);
  EXPECT_EQ(tableImage(), patternImage());
  EXPECT_EQ(settings.floatInterval, 9);
  EXPECT_EQ(shownBoxes(), Boxes{});
}

TEST_F(QuickPickFilesTest, WithoutFilesBothBoxesShowInOrder) {
  // The current directory holds both files; they are not the program's.
  TempDir current;
  writeBytes(current.file("DEFAULT.QP"), patternImage());
  writeBytes(current.file("TARVO.CFG"), testing_files::bytesOf({1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0}));
  const auto previous = std::filesystem::current_path();
  // A lookup by bare file name would now find both files and load them.
  std::filesystem::current_path(current.path());
  const LONG result = loadStartupFiles();
  // Restored before any check, so that later tests do not inherit the directory and it is no
  // longer current when it is removed.
  std::filesystem::current_path(previous);

  EXPECT_EQ(result, 1);
  EXPECT_EQ(tableImage(), Bytes(1620, 0));
  EXPECT_EQ(settings.sessionOption, 0);
  // The fixture zeroes the settings, so 30 shows that the load itself fills in defaults.
  EXPECT_EQ(settings.floatInterval, 30);
  EXPECT_EQ(settings.floatEnabled, 0);
  EXPECT_EQ(shownBoxes(), (Boxes{testing_files::NO_DEFAULT_QUICKPICK_BOX, testing_files::NO_SETTINGS_BOX}));
}

}  // namespace
