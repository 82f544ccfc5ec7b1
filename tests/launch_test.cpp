// Starting programs: the split rule, the session types and the request that
// reaches the session manager, for typed commands and QuickPick entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "launch/quick_pick.h"
#include "launch/session_request.h"
#include "launch/typed_command.h"
#include "platform/api/pm_win.h"
#include "platform/api/session_manager.h"
#include "platform/backends/headless/modal_log.h"
#include "tests/recording_session_starter.h"

namespace {

// Launches go to a recorder put in the session manager's place, and the tests then read back the
// request each launch handed over. SetUp installs the recorder, forgets the boxes shown earlier
// and zeroes the quick-pick table; a test then types a command or fills table entries, launches,
// and looks at the recorded starts in call order. The recorder keeps collecting until it is
// cleared, so tests that loop over rows clear it before each row. The split table needs none of
// this and calls splitCommand directly.
class LaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setSessionStarter(&recorder);
    platform::forgetShownMessageBoxes();
    // The table is global: entries filled by one test would still be there for the next, and the
    // all-zero test relies on finding it empty.
    std::memset(&quickPickTable, 0, sizeof quickPickTable);
  }
  // The recorder is a member and dies with the fixture, so the pointer to it has to be dropped
  // here.
  void TearDown() override { platform::setSessionStarter(nullptr); }

  platform::RecordingSessionStarter recorder;
};

// Holds what a typed command and a quick-pick entry must send alike. Title, name, inputs and
// session type differ between the two and are checked by the caller. EXPECT rather than ASSERT
// lets one run report every wrong field.
void expectFixedFields(const platform::RecordedStart& s) {
  EXPECT_EQ(s.Length, 60);
  EXPECT_EQ(s.Related, SSF_RELATED_INDEPENDENT);
  EXPECT_EQ(s.FgBg, SSF_FGBG_FORE);
  EXPECT_EQ(s.TraceOpt, SSF_TRACEOPT_NONE);
  // Title and name must be passed as strings even when they are empty, as for an all-zero entry;
  // the flag tells an empty text from an absent one.
  EXPECT_FALSE(s.titleIsNull);
  EXPECT_FALSE(s.nameIsNull);
  EXPECT_TRUE(s.termQIsNull);
  EXPECT_TRUE(s.environmentIsNull);
  EXPECT_EQ(s.InheritOpt, SSF_INHERTOPT_SHELL);
  EXPECT_TRUE(s.iconFileIsNull);
  EXPECT_EQ(s.PgmHandle, 0u);
  EXPECT_EQ(s.PgmControl, SSF_CONTROL_MAXIMIZE);
  EXPECT_EQ(s.InitXPos, 30);
  EXPECT_EQ(s.InitYPos, 40);
  EXPECT_EQ(s.InitXSize, 200);
  EXPECT_EQ(s.InitYSize, 140);
  EXPECT_EQ(s.Reserved, 0);
  EXPECT_FALSE(s.objectBufferIsNull);
  EXPECT_EQ(s.ObjectBuffLen, 100u);
}

// An absent inputs part and an empty one are different results: "dir" has none, while " x" has one
// of length zero. The inputs field counts only where hasInputs is true.
struct SplitRow {
  std::string command;
  std::string name;
  bool hasInputs;
  std::string inputs;
};

// A command without a space is all name. Otherwise the name takes the first character, whatever it
// is, and runs up to the next space, which stays with the inputs. So "  x" gives the name " " and
// the inputs " x", and " x" gives the name " x" with empty inputs. A tab does not split, and bytes
// above 0x7F pass unchanged, valid UTF-8 or not.
TEST(SplitCommandTest, WorkedExamples) {
  const SplitRow rows[] = {
      {"e foo.txt", "e", true, " foo.txt"},
      {"dir", "dir", false, ""},
      {"dir ", "dir", true, " "},
      {"a  b", "a", true, "  b"},
      {"prog.exe -x y", "prog.exe", true, " -x y"},
      {"", "", false, ""},
      {" x", " x", true, ""},
      {"  x", " ", true, " x"},
      {" x y", " x", true, " y"},
      {"a \xE9", "a", true, " \xE9"},
      {"gedit \xC3\xA9lan.txt", "gedit", true, " \xC3\xA9lan.txt"},
      {"\xC3\xA9 \xC3\x84", "\xC3\xA9", true, " \xC3\x84"},
      {"a \xE9 b", "a", true, " \xE9 b"},
      {" ", " ", true, ""},
      {"a\tb", "a\tb", false, ""},
  };
  for (const SplitRow& row : rows) {
    // The brackets make leading and trailing spaces visible in a failure message.
    SCOPED_TRACE("command [" + row.command + "]");
    SplitCommand split = splitCommand(row.command.c_str());
    EXPECT_EQ(split.programName, row.name);
    // This must be an ASSERT, because reading an optional without a value below would be
    // undefined.
    ASSERT_EQ(split.inputs.has_value(), row.hasInputs);
    if (row.hasInputs) {
      EXPECT_EQ(*split.inputs, row.inputs);
    }
  }
}

TEST_F(LaunchTest, TypedCommandFillsEveryField) {
  launchTypedCommand("prog.exe -x y", 0);
  // Stops the test before starts()[0] is read from an empty list.
  ASSERT_EQ(recorder.starts().size(), 1u);
  const platform::RecordedStart& s = recorder.starts()[0];
  expectFixedFields(s);
  EXPECT_EQ(s.PgmTitle, "Tarvo Launch");
  EXPECT_EQ(s.PgmName, "prog.exe");
  EXPECT_FALSE(s.inputsIsNull);
  EXPECT_EQ(s.PgmInputs, " -x y");
  EXPECT_EQ(s.SessionType, SSF_TYPE_WINDOWEDVDM);
  EXPECT_TRUE(platform::shownMessageBoxes().empty());
}

TEST_F(LaunchTest, CommandsAsLongAsTheEntryFieldHoldsPassWhole) {
  // 50 is all the entry field holds; 49 is one less.
  for (size_t length : {49u, 50u}) {
    SCOPED_TRACE(length);
    recorder.clear();
    // Built by appending: GCC 12 warns falsely (-Wrestrict) about the
    // concatenation of temporaries at -O2.
    std::string oneLetterFirst = "e ";
    // "e " already takes two bytes, so 48 more make 50.
    oneLetterFirst.append(length - 2, 'x');
    ASSERT_EQ(oneLetterFirst.size(), length);
    launchTypedCommand(oneLetterFirst.c_str(), 1);
    const std::string noSpace(length, 'p');
    launchTypedCommand(noSpace.c_str(), 1);

    ASSERT_EQ(recorder.starts().size(), 2u);
    EXPECT_EQ(recorder.starts()[0].PgmName, "e");
    // Only the "e" is cut off: of 50 bytes, 49 arrive as inputs, beginning with the space.
    EXPECT_EQ(recorder.starts()[0].PgmInputs, oneLetterFirst.substr(1));
    EXPECT_EQ(recorder.starts()[0].PgmInputs.size(), length - 1);
    EXPECT_EQ(recorder.starts()[1].PgmName, noSpace);
    // With no space in the command the inputs pointer is null, not an empty string.
    EXPECT_TRUE(recorder.starts()[1].inputsIsNull);
  }
}

// Option 0 alone asks for a windowed session; every other value tried, the negative one included,
// falls to the default type.
TEST_F(LaunchTest, SessionOptionChoosesTheType) {
  const struct {
    LONG option;
    USHORT type;
  } rows[] = {
      {0, SSF_TYPE_WINDOWEDVDM}, {1, SSF_TYPE_DEFAULT}, {2, SSF_TYPE_DEFAULT}, {-1, SSF_TYPE_DEFAULT}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.option);
    recorder.clear();
    launchTypedCommand("dir ", row.option);
    ASSERT_EQ(recorder.starts().size(), 1u);
    EXPECT_EQ(recorder.starts()[0].SessionType, row.type);
    EXPECT_EQ(recorder.starts()[0].PgmName, "dir");
    // A trailing space with nothing after it is still passed on as inputs.
    EXPECT_EQ(recorder.starts()[0].PgmInputs, " ");
  }
}

TEST_F(LaunchTest, EmptyCommandStillReachesTheSessionManager) {
  // The answer has to be set before the launch that is to receive it.
  recorder.answerNext(ERROR_FILE_NOT_FOUND);
  launchTypedCommand("", 0);
  ASSERT_EQ(recorder.starts().size(), 1u);
  EXPECT_EQ(recorder.starts()[0].PgmName, "");
  EXPECT_TRUE(recorder.starts()[0].inputsIsNull);
  ASSERT_EQ(platform::shownMessageBoxes().size(), 1u);
  // The box shows the return code in decimal; ERROR_FILE_NOT_FOUND is 2.
  EXPECT_EQ(platform::shownMessageBoxes()[0].text, "TarvoDosStartSession ERROR 2");
}

// Each launch uses up one answer and shows one box, so the boxes stand in launch order. The text
// tells the callers apart: typed commands begin with "TarvoDosStartSession", entries with
// "DosStartSession".
TEST_F(LaunchTest, FailureBoxesForBothCallers) {
  recorder.answerNext(ERROR_FILE_NOT_FOUND);
  launchTypedCommand("nosuchprogram", 0);
  recorder.answerNext(ERROR_BAD_EXE_FORMAT);
  launchQuickPickEntry(3);
  // The code is printed as a signed number, so all bits set reads as -1.
  recorder.answerNext(0xFFFFFFFFu);
  launchQuickPickEntry(1);

  const auto& boxes = platform::shownMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  const char* texts[] = {"TarvoDosStartSession ERROR 2", "DosStartSession ERROR 193",
                         "DosStartSession ERROR -1"};
  for (size_t i = 0; i < boxes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(boxes[i].text, texts[i]);
    EXPECT_EQ(boxes[i].caption, "Fatal Error!");
    EXPECT_EQ(boxes[i].style, 0x4040u);
    EXPECT_EQ(boxes[i].id, 0u);
    EXPECT_EQ(boxes[i].parent, HWND_DESKTOP);
    EXPECT_EQ(boxes[i].owner, HWND_DESKTOP);
  }
}

// Unlike a typed command without a space, an entry with no arguments passes an empty string and
// not a null pointer.
TEST_F(LaunchTest, AllZeroEntryStartsWithEmptyTexts) {
  launchQuickPickEntry(1);
  ASSERT_EQ(recorder.starts().size(), 1u);
  const platform::RecordedStart& s = recorder.starts()[0];
  expectFixedFields(s);
  EXPECT_EQ(s.PgmTitle, "");
  EXPECT_EQ(s.PgmName, "");
  EXPECT_FALSE(s.inputsIsNull);
  EXPECT_EQ(s.PgmInputs, "");
  EXPECT_EQ(s.SessionType, SSF_TYPE_PM);
}

// Types 0 to 2 each have a session type of their own; the larger and negative values tried fall to
// the default.
TEST_F(LaunchTest, AppTypeChoosesTheType) {
  const struct {
    LONG appType;
    USHORT type;
  } rows[] = {{0, SSF_TYPE_PM},      {1, SSF_TYPE_VDM},     {2, SSF_TYPE_WINDOWEDVDM}, {3, SSF_TYPE_DEFAULT},
              {4, SSF_TYPE_DEFAULT}, {7, SSF_TYPE_DEFAULT}, {-5, SSF_TYPE_DEFAULT}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.appType);
    recorder.clear();
    quickPickEntry(2).appType = row.appType;
    launchQuickPickEntry(2);
    ASSERT_EQ(recorder.starts().size(), 1u);
    EXPECT_EQ(recorder.starts()[0].SessionType, row.type);
  }
}

TEST_F(LaunchTest, EachEntryIsItsOwnRecordAndFullFieldsStayInside) {
  // Writing through raw bytes pins the layout of the table as well as its use: entries are 324
  // bytes apart, with the caption at 0, the path at 30 and the arguments at 290. The widths add
  // up: 30 + 260 + 30 = 320, which leaves 4 for appType.
  unsigned char* image = reinterpret_cast<unsigned char*>(&quickPickTable);
  for (int k = 1; k <= 5; ++k) {
    // Entries count from 1, so entry 3 begins at byte 648.
    unsigned char* entry = image + (k - 1) * 324;
    std::string caption = "Entry " + std::to_string(k);
    std::memcpy(entry, caption.c_str(), caption.size() + 1);
    // Nine characters and the NUL.
    std::memcpy(entry + 30, "/bin/true", 10);
    std::memcpy(entry + 290, " -k", 4);
  }
  // Entry 4: every text field filled to its last byte, no NUL anywhere.
  QuickPickEntry& full = quickPickEntry(4);
  // Each field gets its own letter, so a read that runs past its end shows up as the next field's
  // letter in the recorded text.
  std::memset(full.caption, 'C', sizeof full.caption);
  std::memset(full.pathName, 'P', sizeof full.pathName);
  std::memset(full.arguments, 'A', sizeof full.arguments);
  full.appType = 0x41414141;  // would run on into the next entry's caption if read as text
  // Entry 5: a 259-byte path and a 28-byte caption, as the dialog can store them.
  QuickPickEntry& longest = quickPickEntry(5);
  std::memset(longest.pathName, 'q', 259);
  longest.pathName[259] = '\0';
  std::memset(longest.caption, 'c', 28);
  longest.caption[28] = '\0';

  // Launched only after all five are filled, so each entry is read with its neighbours in place.
  for (int k = 1; k <= 5; ++k) launchQuickPickEntry(k);
  ASSERT_EQ(recorder.starts().size(), 5u);
  // Entries 4 and 5 were overwritten above and have their own checks below.
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(recorder.starts()[k - 1].PgmTitle, "Entry " + std::to_string(k));
    EXPECT_EQ(recorder.starts()[k - 1].PgmName, "/bin/true");
    EXPECT_EQ(recorder.starts()[k - 1].PgmInputs, " -k");
  }
  // Exactly the width of the field: the read stops there although no NUL ends the text.
  EXPECT_EQ(recorder.starts()[3].PgmTitle, std::string(30, 'C'));
  EXPECT_EQ(recorder.starts()[3].PgmName, std::string(260, 'P'));
  EXPECT_EQ(recorder.starts()[3].PgmInputs, std::string(30, 'A'));
  EXPECT_EQ(recorder.starts()[4].PgmName, std::string(259, 'q'));
  EXPECT_EQ(recorder.starts()[4].PgmTitle, std::string(28, 'c'));
}

// The second command has no inputs and another option, so anything left over from the first would
// show as inputs that are not null or as the windowed type.
TEST_F(LaunchTest, TwoLaunchesShareNothing) {
  launchTypedCommand("first --with args", 0);
  launchTypedCommand("second", 1);
  ASSERT_EQ(recorder.starts().size(), 2u);
  const platform::RecordedStart& s = recorder.starts()[1];
  expectFixedFields(s);
  EXPECT_EQ(s.PgmName, "second");
  EXPECT_TRUE(s.inputsIsNull);
  EXPECT_EQ(s.SessionType, SSF_TYPE_DEFAULT);
}

}  // namespace
