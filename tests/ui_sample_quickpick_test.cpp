// The sample "DEFAULT.QP" the build puts beside the program.
#include <sys/wait.h>

#include <cstdlib>

#include "tests/ui_test_support.h"

namespace ui_test {
namespace {

using testing_files::readBytes;

// Runs the separate program that writes the sample and hands back its exit status, so the tests
// see the file just as that program makes it.
class UiSampleQuickPickTest : public UiTest {
 protected:
  static int writeSample(const std::string& path) {
    // The command goes through the shell, and the quotes keep a path with spaces in one piece.
    const std::string command = std::string("'") + TARVO_DEFAULT_QUICKPICK_WRITER + "' '" + path + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
    // A program ended by a signal gives -1, which no exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(UiSampleQuickPickTest, TheSampleOffersFiveDesktopProgramsInTheMenu) {
  // The next line reads through the optional that readBytes returns, so a failed write has to stop
  // the test here.
  ASSERT_EQ(writeSample(programFile("DEFAULT.QP")), 0);
  EXPECT_EQ(readBytes(programFile("DEFAULT.QP"))->size(), 1620u);
  writeSettingsFile(0, 30, 0);
  std::vector<std::string> items;
  hl::scheduleOutsideModals([&] {
    items = quickPickItemTexts();
    // Starting all five items takes the stored entries through the program itself, which shows
    // that their types lead to the expected sessions.
    for (USHORT id = IDM_QUICKPICK1; id <= IDM_QUICKPICK5; ++id) hl::chooseMenuItem(id);
  });
  EXPECT_EQ(runProgram(), 0);
  EXPECT_EQ(items, (std::vector<std::string>{"#1 - Terminal", "#2 - Text Editor", "#3 - File Manager",
                                             "#4 - Calculator", "#5 - System Monitor"}));
  struct Expected {
    const char* name;
    const char* inputs;
    USHORT type;
  };
  const Expected expected[] = {{"x-terminal-emulator", "", SSF_TYPE_PM},
                               {"editor", "", SSF_TYPE_WINDOWEDVDM},
                               {"mc", "", SSF_TYPE_WINDOWEDVDM},
                               {"xcalc", "", SSF_TYPE_PM},
                               {"top", "", SSF_TYPE_WINDOWEDVDM}};
  // The loop below indexes five starts, so any other number must end the test first.
  ASSERT_EQ(starter.starts().size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(starter.starts()[i].PgmName, expected[i].name);
    EXPECT_EQ(starter.starts()[i].PgmInputs, expected[i].inputs);
    EXPECT_EQ(starter.starts()[i].SessionType, expected[i].type);
  }
  // Every caption is one the Edit dialog keeps whole.
  for (int k = 1; k <= 5; ++k) EXPECT_LE(fieldText(quickPickEntry(k).caption, 30).size(), 28u);
}

TEST_F(UiSampleQuickPickTest, AFileAlreadyThereIsKept) {
  const Bytes users = testing_files::bytesOf({'m', 'i', 'n', 'e'});
  testing_files::writeBytes(programFile("DEFAULT.QP"), users);
  // Finding a file already there counts as success: the status is 0 and the bytes stay as they
  // were.
  EXPECT_EQ(writeSample(programFile("DEFAULT.QP")), 0);
  EXPECT_EQ(readBytes(programFile("DEFAULT.QP")), users);
}

}  // namespace
}  // namespace ui_test
