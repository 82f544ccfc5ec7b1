// The File menu: Open rewrites the QuickPick items from the file read, Save
// as writes the table and leaves the menu alone.
#include <sys/stat.h>

#include "tests/ui_test_support.h"

namespace ui_test {
namespace {

using testing_files::readBytes;

class UiFileMenuTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    writeSettingsFile(0, 30, 0);
    QuickPickTable table{};
    table.entries[0] = makeEntry("Default one", "/bin/one", "", 0);
    writeQuickPickFile(table);
  }
};

TEST_F(UiFileMenuTest, OpenRewritesAllFiveItemsAndCancelNone) {
  QuickPickTable other{};
  for (int k = 1; k <= 5; ++k)
    other.entries[k - 1] = makeEntry(("Other " + std::to_string(k)).c_str(), "x", "", 0);
  writeProgramFile("OTHER.QP", &other, sizeof other);

  std::vector<std::string> afterCancel, afterOpen;
  hl::scheduleOutsideModals([] { hl::chooseMenuItem(IDM_OPEN); });  // no answer queued: Cancel
  hl::scheduleOutsideModals([&] {
    afterCancel = quickPickItemTexts();
    platform::queueFileDialogAnswer({true, true, programFile("OTHER.QP")});
    hl::chooseMenuItem(IDM_OPEN);
  });
  hl::scheduleOutsideModals([&] { afterOpen = quickPickItemTexts(); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(afterCancel, (std::vector<std::string>{"#1 - Default one", "#2 - ", "#3 - ", "#4 - ", "#5 - "}));
  EXPECT_EQ(afterOpen, (std::vector<std::string>{"#1 - Other 1", "#2 - Other 2", "#3 - Other 3",
                                                 "#4 - Other 4", "#5 - Other 5"}));
  ASSERT_EQ(platform::shownFileDialogs().size(), 2u);
  EXPECT_EQ(platform::shownFileDialogs()[0].owner, appState.frameWindow);
  EXPECT_EQ(platform::shownFileDialogs()[0].title, "Open QuickPick File");
}

TEST_F(UiFileMenuTest, SaveAsWritesTheTableAndOnlySaveAsDoes) {
  std::vector<std::string> before, after;
  hl::scheduleOutsideModals([&] {
    quickPickEntry(2).caption[0] = 'Z';  // as if edited
    before = quickPickItemTexts();
    platform::queueFileDialogAnswer({true, true, programFile("SAVED.QP")});
    hl::chooseMenuItem(IDM_SAVEAS);
  });
  hl::scheduleOutsideModals([&] { after = quickPickItemTexts(); });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(after, before);
  EXPECT_EQ(readBytes(programFile("SAVED.QP")), testing_files::textModeForm(tableImage()));
  ASSERT_EQ(platform::shownFileDialogs().size(), 1u);
  EXPECT_EQ(platform::shownFileDialogs()[0].title, "Save QuickPick File");
  // Ending the program does not write the table.
  QuickPickTable stored{};
  stored.entries[0] = makeEntry("Default one", "/bin/one", "", 0);
  EXPECT_EQ(readBytes(programFile("DEFAULT.QP")), testing_files::textModeForm(tableImage(stored)));
}

// A link that another user put in a directory open to all (as in /tmp),
// leading to a file of the user's: Save as onto it says the file was not
// saved, and the file it leads to keeps its bytes.  Only root can give the
// link to another user.
TEST_F(UiFileMenuTest, SaveAsOntoAnotherUsersLinkInASharedDirectoryLeavesItsTarget) {
  if (geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to be made";
  const std::string shared = programFile("shared"), link = shared + "/LINK.QP", victim = programFile("MINE");
  ASSERT_TRUE(std::filesystem::create_directory(shared));
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  const Bytes mine = testing_files::bytesOf({'m', 'i', 'n', 'e'});
  testing_files::writeBytes(victim, mine);
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  hl::scheduleOutsideModals([&] {
    platform::queueFileDialogAnswer({true, true, link});
    hl::chooseMenuItem(IDM_SAVEAS);
  });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(readBytes(victim), mine);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(boxes(), (std::vector<Box>{{"Error saving QuickPick file '" + link + "'. The file was not saved.",
                                        "Save QuickPick File", 0, MB_OK | MB_ERROR}}));
}

}  // namespace
}  // namespace ui_test
