// Startup notification: the protocol's messages as text and as the pieces
// the display carries, and which starts of the real session manager get a
// sequence, recorded by the headless backend's notifier.
#include "platform/session/startup_notification.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/api/session_manager.h"
#include "platform/backends/headless/headless_driver.h"
#include "platform/backends/headless/startup_record.h"
#include "platform/session/process_spawn.h"
#include "platform/session/session_starter.h"
#include "platform/session/startup_messages.h"
#include "tests/helpers/helper_record.h"
#include "tests/scoped_environment.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using helper_record::helperPath;
using helper_record::waitForRecord;
using platform::headless::StartupRequest;
using Keys = std::vector<std::pair<std::string, std::string>>;

TEST(StartupMessageTest, ValuesAreQuotedAndEscapedWhereTheyMustBe) {
  // A space, quote or backslash in a value forces quotes, and so does an empty value; a tab or an
  // equals sign does not. Inside quotes, a quote and a backslash each get a backslash in front. A
  // byte that is not UTF-8 becomes U+FFFD (EF BF BD), and a NUL is left out.
  const struct {
    Keys keys;
    std::string text;
  } rows[] = {
      {{}, "remove:"},
      {{{"ID", "a-1_TIME5"}}, "remove: ID=a-1_TIME5"},
      {{{"NAME", "Hello World"}, {"SCREEN", "0"}}, "remove: NAME=\"Hello World\" SCREEN=0"},
      {{{"NAME", "say \"hi\" \\ bye"}}, "remove: NAME=\"say \\\"hi\\\" \\\\ bye\""},
      {{{"ICON", ""}}, "remove: ICON=\"\""},
      {{{"NAME", "tab\tand=equals"}}, "remove: NAME=tab\tand=equals"},
      {{{"BIN", "caf\xC3\xA9"}}, "remove: BIN=caf\xC3\xA9"},
      {{{"BIN",
         "bad\xFF"
         "byte"}},
       "remove: BIN=bad\xEF\xBF\xBD"
       "byte"},
      {{{"BIN", std::string("nul\0cut", 7)}}, "remove: BIN=nulcut"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string text = platform::startupMessageText("remove", row.keys);
    EXPECT_EQ(text, row.text);
    // Whatever was written reads back as it was meant.
    std::optional<platform::StartupMessage> parsed = platform::parseStartupMessage(text);
    // The lines below dereference the result, so a text that fails to parse has to end the test
    // here.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->type, "remove");
    // The count of keys is compared, not their values: the rows with a bad byte or a NUL read back
    // as the repaired value, which differs from the one passed in.
    EXPECT_EQ(parsed->keys.size(), row.keys.size());
  }
}

TEST(StartupMessageTest, TextGoesInPiecesOfTwentyBytesEndedByANul) {
  // The lengths sit on both sides of the piece boundaries. 19 characters and the NUL just fill one
  // piece, while 20 characters need a second piece that holds nothing but NULs.
  for (size_t length : {0, 1, 19, 20, 21, 39, 40, 100}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'x');
    const std::vector<std::string> pieces = platform::startupMessagePieces(text);
    ASSERT_EQ(pieces.size(), length / 20 + 1);  // room for the ending NUL
    std::string joined;
    for (const std::string& piece : pieces) {
      EXPECT_EQ(piece.size(), 20u);
      joined += piece;
    }
    EXPECT_EQ(joined.substr(0, length), text);
    // Whatever follows the text up to the end of the last piece must be NUL: for length 21 that is
    // 19 bytes of padding.
    EXPECT_EQ(joined.find_first_not_of('\0', length), std::string::npos);
  }
}

TEST(StartupMessageTest, ReadingFollowsTheProtocolsRules) {
  // A backslash makes the next character literal, so \n reads as the letter n and not as a line
  // break. Quotes may open and close within one value: "x\"y"z reads as x"yz. Spaces separate
  // keys, however many there are, but a tab belongs to the value. An unclosed quote, a trailing
  // backslash, a missing colon or bytes that are not UTF-8 (C0 AF is an overlong form) make the
  // whole message invalid.
  const struct {
    std::string text;
    bool valid;
    std::string type;
    std::map<std::string, std::string> keys;
  } rows[] = {
      {"new: NAME=\"Hello World\" PID=252", true, "new", {{"NAME", "Hello World"}, {"PID", "252"}}},
      {"remove:ID=x", true, "remove", {{"ID", "x"}}},
      {"new: FOO= NAME=Hello", true, "new", {{"FOO", ""}, {"NAME", "Hello"}}},
      {"new: BAR=\"\" NAME=Hello", true, "new", {{"BAR", ""}, {"NAME", "Hello"}}},
      {"new: A=one\\ two B=\"x\\\"y\"z", true, "new", {{"A", "one two"}, {"B", "x\"yz"}}},
      {"new: A=\\n", true, "new", {{"A", "n"}}},
      {"new:   A=1    B=2  ", true, "new", {{"A", "1"}, {"B", "2"}}},
      {"change: A=\ttab", true, "change", {{"A", "\ttab"}}},
      {"no colon here", false, "", {}},
      {"new: A=\"unclosed", false, "", {}},
      {"new: A=trailing\\", false, "", {}},
      {"new: A=bad\xC0\xAF", false, "", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    std::optional<platform::StartupMessage> message = platform::parseStartupMessage(row.text);
    ASSERT_EQ(message.has_value(), row.valid);
    // A rejected text has no type or keys to compare; its row ends here.
    if (!message) continue;
    EXPECT_EQ(message->type, row.type);
    EXPECT_EQ(message->keys, row.keys);
  }
}

// add takes the sender's window, whether the piece begins a message, and the piece itself. It
// returns the text once a piece brings the ending NUL, and nothing until then.
TEST(StartupMessageTest, PiecesFromSeveralSendersAreKeptApart) {
  platform::StartupMessageAssembler assembler;
  const std::vector<std::string> a = platform::startupMessagePieces("remove: ID=first-of-two-long-ids");
  const std::vector<std::string> b = platform::startupMessagePieces("remove: ID=second-one");
  // The texts have 32 and 21 characters, so each takes two pieces, and the calls below can
  // interleave them. The second piece of b holds one letter and 19 NULs.
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_FALSE(assembler.add(1, true, a[0]));
  EXPECT_FALSE(assembler.add(2, true, b[0]));
  // Window 2 finishes first although window 1 began first; the pieces are joined by window, not by
  // order of arrival.
  EXPECT_EQ(assembler.add(2, false, b[1]), std::optional<std::string>("remove: ID=second-one"));
  EXPECT_EQ(assembler.add(1, false, a[1]), std::optional<std::string>("remove: ID=first-of-two-long-ids"));
  // A piece that continues nothing is dropped, and so is a message too long
  // to be meant.
  EXPECT_FALSE(assembler.add(3, false, b[1]));
  // This piece and the loop's kMaxMessageBytes / 20 further ones together exceed the limit, even
  // if the division rounds down. The closing piece after the loop then returns nothing, because
  // the message has already been dropped.
  EXPECT_FALSE(assembler.add(4, true, std::string(20, 'x')));
  for (size_t i = 0; i < platform::StartupMessageAssembler::kMaxMessageBytes / 20; ++i)
    EXPECT_FALSE(assembler.add(4, false, std::string(20, 'x')));
  EXPECT_FALSE(assembler.add(4, false, b[1]));
  // Senders that never finish do not crowd out one that does.
  for (unsigned long window = 100; window < 300; ++window) EXPECT_FALSE(assembler.add(window, true, a[0]));
  // By now 200 windows, 100 to 299, have each begun a message without ending it; a new sender must
  // still get its two pieces joined.
  EXPECT_FALSE(assembler.add(5, true, b[0]));
  EXPECT_EQ(assembler.add(5, false, b[1]), std::optional<std::string>("remove: ID=second-one"));
}

// A launcher's id is outside input: taken only where a message and a window
// property carry it unchanged.
TEST(StartupIdTest, AnIdGivenToTarvoIsTakenOnlyWhenItCanBeCarried) {
  // The length limit is inclusive: kMaxStartupIdBytes bytes pass and one more fails. Being valid
  // UTF-8 is not enough, since C2 85 encodes the control character U+0085 and is refused like the
  // ASCII controls. The last row ends in a lead byte whose continuation is missing.
  struct Row {
    std::string id;
    bool usable;
  } const rows[] = {
      {"some-id_TIME123", true},
      {"openbox/xterm-3 \"quoted\" \\ é_TIME0", true},  // the message quotes these
      {std::string(platform::kMaxStartupIdBytes, 'a'), true},
      {"", false},
      {std::string(platform::kMaxStartupIdBytes + 1, 'a'), false},
      {"line\nbreak", false},
      {"escape\x1b[2J", false},
      {"delete\x7f", false},
      {"c1\xc2\x85next-line", false},
      {"not utf-8 \xff", false},
      {"cut \xc3", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(platform::isUsableStartupId(row.id), row.usable);
  }
}

TEST(StartupIdTest, IdsAreUniqueAndCarryTheTimeOnly) {
  // The program name itself contains _TIME and a space, so copying it unchanged into the id would
  // break the checks on the time and on the characters below.
  const std::string first = platform::makeStartupId("/usr/bin/my_TIME prog", 1234);
  const std::string second = platform::makeStartupId("/usr/bin/my_TIME prog", 1234);
  // Same program and same time, yet the ids differ: uniqueness cannot rest on the arguments.
  EXPECT_NE(first, second);
  // Receivers read the time after the first "_TIME".
  EXPECT_EQ(first.find("_TIME"), first.size() - 9);
  // The suffix is nine characters, five for _TIME and four for 1234. As the first _TIME is found
  // exactly there, the one in the program's name did not survive.
  EXPECT_EQ(first.substr(first.size() - 9), "_TIME1234");
  EXPECT_EQ(first.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_"),
            std::string::npos);
  EXPECT_EQ(first.rfind("tarvo-", 0), 0u);
  // No time known: no time said.
  EXPECT_EQ(platform::makeStartupId("prog", 0).find("_TIME"), std::string::npos);
}

// Starts of the real session manager, with desktop entries of the test's own
// and the headless backend's notifier recording what it is asked.
class StartupSequenceTest : public ::testing::Test {
 protected:
  // Cuts the test off from the machine it runs on: programs are looked up in the test's own bin
  // directory, and desktop entries under its own data directory. The derived tests add helpers and
  // entries on top of this.
  void SetUp() override {
    platform::headless::reset();
    platform::setSessionStarter(nullptr);
    // These must exist before install and writeEntry are used, as neither creates its parent
    // directory.
    for (const std::string& directory : {home(), bin(), applications(), dir.file("nodata")})
      fs::create_directories(directory);
    environment.set("HOME", home());
    environment.set("PATH", bin());
    environment.unset("TERMINAL");
    environment.set("XDG_DATA_HOME", dir.file("data"));
    // Points at an empty directory; if it were unset, the XDG default would bring in the desktop
    // entries installed on the machine.
    environment.set("XDG_DATA_DIRS", dir.file("nodata"));
    environment.set("TARVO_RECORD", dir.file("record"));
    environment.set("TARVO_TERMINAL_RECORD", dir.file("terminal-record"));
    // The launcher's own, which is never passed on.
    environment.set("DESKTOP_STARTUP_ID", "launcher-own_TIME1");
  }

  std::string home() const { return dir.file("home"); }
  std::string bin() const { return dir.file("bin"); }
  std::string applications() const { return dir.file("data/applications"); }
  // Makes a test helper available on PATH under another name and returns its full path.
  // create_symlink throws if the name is taken, so a test can install each name once.
  std::string install(const std::string& helper, const std::string& name) {
    fs::create_symlink(helperPath(helper), bin() + "/" + name);
    return bin() + "/" + name;
  }
  // Writes name.desktop with the header filled in, replacing an earlier file of that name. Each of
  // the given lines needs its own line break.
  void writeEntry(const std::string& name, const std::string& lines) {
    std::ofstream(applications() + "/" + name + ".desktop") << "[Desktop Entry]\nType=Application\n" << lines;
  }
  // Starts name and gives the variable the program found, "" for none.
  std::string startAndRead(const char* name, USHORT type, PID* processId) {
    (void)unlink(dir.file("record").c_str());  // absent before the first start
    // A record left from an earlier start would be read as this one's, which is why it is removed
    // before the request is made.
    STARTDATA request{};
    request.Length = STARTDATA_FULL_LENGTH;
    request.PgmName = const_cast<PSZ>(name);
    request.SessionType = type;
    ULONG sessionId = 0;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a string.
    EXPECT_EQ(DosStartSession(&request, &sessionId, processId), NO_ERROR);
    std::optional<helper_record::Record> record = waitForRecord(dir.file("record"));
    EXPECT_TRUE(record.has_value());
    // A missing record also gives "", but the check above has then already failed the test.
    return record ? record->variable("DESKTOP_STARTUP_ID").value_or("") : "";
  }

  // Declared before environment, so it is destroyed after it, and the directory outlasts the
  // variables that point into it.
  testing_files::TempDir dir;
  ScopedEnvironment environment;
};

TEST_F(StartupSequenceTest, OnlyProgramsWhoseEntryTakesPartGetASequence) {
  const std::string program = install("graphical_recorder", "graphical-program");
  // StartupNotify=true or a StartupWMClass is enough for a sequence, but StartupNotify=false
  // overrides the class, and a Hidden entry counts as none. An entry matches by bare name or by
  // full path with a field code such as %u. Without a Name, the program's name stands in.
  const struct {
    std::string entry;  // "" for none
    bool sequence;
    std::string name, icon, wmClass;
  } rows[] = {
      {"", false, "", "", ""},
      {"Name=Plain\nExec=graphical-program\n", false, "", "", ""},
      {"Name=Notify\nExec=graphical-program\nStartupNotify=true\n", true, "Notify", "", ""},
      {"Name=Class\nExec=" + program + " %u\nIcon=class-icon\nStartupWMClass=Klass\n", true, "Class",
       "class-icon", "Klass"},
      {"Exec=graphical-program\nStartupNotify=true\nIcon=/icons/a b.png\n", true, "graphical-program",
       "/icons/a b.png", ""},
      // A program that breaks with a sequence gets none, whatever else is said.
      {"Name=Refuses\nExec=graphical-program\nStartupNotify=false\nStartupWMClass=Klass\n", false, "", "",
       ""},
      {"Name=Hidden\nExec=graphical-program\nStartupNotify=true\nHidden=true\n", false, "", "", ""},
  };
  // Grows by 1000 per row, so each row has a time of its own: the third row's id must end in
  // _TIME3000. It is never zero at a start, since an id made at time 0 carries no _TIME.
  uint64_t clock = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.entry);
    std::error_code ignored;
    // The previous row's entry must not answer for this one; the first row relies on there being
    // no entry.
    fs::remove_all(applications(), ignored);
    fs::create_directories(applications());
    if (!row.entry.empty()) writeEntry("program", row.entry);
    platform::headless::reset();
    platform::headless::advanceClock(clock += 1000);
    PID pid = 0;
    const std::string variable = startAndRead("graphical-program", SSF_TYPE_PM, &pid);
    const std::vector<StartupRequest>& requests = platform::headless::startupRequests();
    if (!row.sequence) {
      // Without a sequence nothing is asked of the notifier, and the program does not see the
      // launcher's own id from SetUp either.
      EXPECT_TRUE(requests.empty());
      EXPECT_EQ(variable, "");
      continue;
    }
    // Guards the two indexed accesses below.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].kind, StartupRequest::Begin);
    const platform::StartupSequence& s = requests[0].sequence;
    EXPECT_EQ(variable, s.id);
    EXPECT_EQ(s.id.substr(s.id.find("_TIME")), "_TIME" + std::to_string(clock));
    EXPECT_EQ(s.name, row.name);
    EXPECT_EQ(s.binary, "graphical-program");
    EXPECT_EQ(s.icon, row.icon);
    EXPECT_EQ(s.wmClass, row.wmClass);
    // The watch comes after the begin and ties the sequence's id to the process that
    // DosStartSession reported.
    EXPECT_EQ(requests[1].kind, StartupRequest::Watch);
    EXPECT_EQ(requests[1].id, s.id);
    EXPECT_EQ(requests[1].processId, pid);
  }
}

// Under a Wayland compositor with XWayland, a Wayland program learns the
// sequence from XDG_ACTIVATION_TOKEN: the same id, and only with a sequence;
// the launcher's own token is never passed on, and the session's variables
// reach the program as they are.
TEST_F(StartupSequenceTest, OnAWaylandDesktopTheActivationTokenIsTheSequencesId) {
  install("graphical_recorder", "graphical-program");
  // Set in the test's own environment so that the rows without a token show it being removed and
  // not merely absent.
  environment.set("XDG_ACTIVATION_TOKEN", "launcher-own-token");
  environment.set("XDG_SESSION_TYPE", "wayland");
  // The token needs both a sequence and a non-empty WAYLAND_DISPLAY; each of the last three rows
  // lacks one of them.
  const struct {
    const char* waylandDisplay;  // nullptr: unset
    bool notify;
    bool token;
  } rows[] = {
      {"wayland-1", true, true},
      {"wayland-1", false, false},
      {"", true, false},
      {nullptr, true, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << (row.waylandDisplay ? row.waylandDisplay : "(unset)") << ", notify "
                                    << row.notify);
    if (row.waylandDisplay)
      environment.set("WAYLAND_DISPLAY", row.waylandDisplay);
    else
      environment.unset("WAYLAND_DISPLAY");
    writeEntry("program", std::string("Name=P\nExec=graphical-program\nStartupNotify=") +
                              (row.notify ? "true" : "false") + "\n");
    platform::headless::reset();
    platform::headless::advanceClock(5000);
    (void)unlink(dir.file("record").c_str());
    // The start is written out instead of going through startAndRead, because several variables of
    // the record are checked and not just the id.
    STARTDATA request{};
    request.Length = STARTDATA_FULL_LENGTH;
    request.PgmName = const_cast<PSZ>("graphical-program");
    request.SessionType = SSF_TYPE_PM;
    ULONG sessionId = 0;
    PID pid = 0;
    ASSERT_EQ(DosStartSession(&request, &sessionId, &pid), NO_ERROR);
    std::optional<helper_record::Record> record = waitForRecord(dir.file("record"));
    ASSERT_TRUE(record.has_value());
    const std::optional<std::string> id = record->variable("DESKTOP_STARTUP_ID");
    // Without notify the variable is absent altogether, neither empty nor the launcher's.
    EXPECT_EQ(id.has_value(), row.notify);
    if (row.token) {
      // Without this, two absent variables would compare equal in the next line and pass.
      ASSERT_TRUE(id.has_value());
      EXPECT_EQ(record->variable("XDG_ACTIVATION_TOKEN"), id);
    } else {
      EXPECT_FALSE(record->hasVariable("XDG_ACTIVATION_TOKEN"));
    }
    EXPECT_EQ(record->variable("XDG_SESSION_TYPE"), std::optional<std::string>("wayland"));
    // Tests the pointer, not the text: an empty WAYLAND_DISPLAY must arrive as empty, and an unset
    // one must stay unset.
    if (row.waylandDisplay)
      EXPECT_EQ(record->variable("WAYLAND_DISPLAY"), std::optional<std::string>(row.waylandDisplay));
    else
      EXPECT_FALSE(record->hasVariable("WAYLAND_DISPLAY"));
  }
}

TEST_F(StartupSequenceTest, TheNameIsTheOneInTheUsersLanguage) {
  install("graphical_recorder", "graphical-program");
  writeEntry("program",
             "Exec=graphical-program\nStartupNotify=true\nName[de]=Deutsch\nName=Plain\n"
             "Name[de_AT]=Österreich\nName[sr@latin]=Latinica\nName[fr_FR]=Français\n");
  // The closest match wins: de_AT has its own name, de_CH falls back to de, and sr_RS with @latin
  // finds sr@latin. fr_BE does not borrow from fr_FR and, as there is no plain fr, gets the
  // unlocalized Name. LC_ALL takes precedence over LANG.
  const struct {
    const char* lcAll;
    const char* lang;
    std::string name;
  } rows[] = {
      {nullptr, "de_AT.UTF-8", "Österreich"},     {nullptr, "de_CH.UTF-8", "Deutsch"},
      {nullptr, "sr_RS.UTF-8@latin", "Latinica"}, {nullptr, "fr_BE", "Plain"},
      {"fr_FR.UTF-8", "de_AT.UTF-8", "Français"}, {nullptr, "C.UTF-8", "Plain"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.lang);
    environment.setOrUnset("LC_ALL", row.lcAll ? std::optional<std::string>(row.lcAll) : std::nullopt);
    // LC_MESSAGES ranks between LC_ALL and LANG, so a value from the machine would hide the row's
    // LANG.
    environment.unset("LC_MESSAGES");
    environment.set("LANG", row.lang);
    // An entry is read again only when its file changes (a running
    // program's locale never does), so the file changes with the locale.
    std::ofstream(applications() + "/program.desktop", std::ios::app) << "\n";
    platform::headless::reset();
    PID pid = 0;
    startAndRead("graphical-program", SSF_TYPE_PM, &pid);
    ASSERT_FALSE(platform::headless::startupRequests().empty());
    EXPECT_EQ(platform::headless::startupRequests()[0].sequence.name, row.name);
  }
}

TEST_F(StartupSequenceTest, ATerminalStartFollowsTheTerminalsEntry) {
  install("argv_recorder", "text-program");
  const std::string terminal = install("fake_terminal", "xterm");
  // This entry asks for notification, yet the first start gets no sequence: the process started is
  // the terminal, and xterm has no entry so far.
  writeEntry("text", "Name=Text\nExec=text-program\nTerminal=true\nStartupNotify=true\n");
  PID pid = 0;
  EXPECT_EQ(startAndRead("text-program", SSF_TYPE_WINDOWEDVDM, &pid), "");
  EXPECT_TRUE(platform::headless::startupRequests().empty());

  // Now the terminal has an entry, and the same start gets a sequence with the terminal's name,
  // icon and path, not those of the text program.
  writeEntry("terminal", "Name=Terminal\nExec=xterm\nStartupNotify=true\nIcon=terminal\n");
  const std::string variable = startAndRead("text-program", SSF_TYPE_WINDOWEDVDM, &pid);
  const std::vector<StartupRequest>& requests = platform::headless::startupRequests();
  // Both requests come from the second start; nothing was reset in between, but the first start
  // left none.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].sequence.name, "Terminal");
  EXPECT_EQ(requests[0].sequence.binary, terminal);
  EXPECT_EQ(requests[0].sequence.icon, "terminal");
  // The terminal had it; the program in it too, as the fake terminal passes
  // its environment on.
  EXPECT_EQ(variable, requests[0].sequence.id);
  EXPECT_EQ(requests[1].processId, pid);
}

// The sequence begins before the process is created, so a failure to create it has to be followed
// by an end, or the display would go on showing a start that never happens.
TEST_F(StartupSequenceTest, AStartThatFailsEndsItsSequence) {
  install("graphical_recorder", "graphical-program");
  writeEntry("program", "Name=Notify\nExec=graphical-program\nStartupNotify=true\n");
  // Makes process creation fail as if the system were out of resources. The program and its entry
  // are in place, so the start gets as far as this call.
  platform::processCalls().cloneProcess = [](int (*)(void*), void*, int, void*) -> pid_t {
    errno = EAGAIN;
    return -1;
  };
  STARTDATA request{};
  request.Length = STARTDATA_FULL_LENGTH;
  request.PgmName = const_cast<PSZ>("graphical-program");
  request.SessionType = SSF_TYPE_PM;
  const APIRET code = DosStartSession(&request, nullptr, nullptr);
  // Put back before the first check, since an ASSERT that fails leaves the test at once and later
  // tests would inherit the failing call.
  platform::restoreProcessCalls();
  EXPECT_NE(code, NO_ERROR);
  const std::vector<StartupRequest>& requests = platform::headless::startupRequests();
  // Exactly a begin and an end: with no process there is nothing to watch.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, StartupRequest::Begin);
  EXPECT_EQ(requests[1].kind, StartupRequest::End);
  // The end must name the id that was begun, as that is how the two are matched.
  EXPECT_EQ(requests[1].id, requests[0].sequence.id);
}

}  // namespace
