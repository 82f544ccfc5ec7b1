// The real session manager, against real processes: helper programs of the
// tests record how they were started, and a fake terminal emulator records
// how it was called before it runs the program it was given.
#include "platform/api/session_manager.h"

#include <elf.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "launch/typed_command.h"
#include "platform/backends/headless/modal_log.h"
#include "platform/session/argument_words.h"
#include "platform/session/desktop_entries.h"
#include "platform/session/elf_reader.h"
#include "platform/session/process_spawn.h"
#include "platform/session/program_kind.h"
#include "platform/session/registered_formats.h"
#include "platform/session/session_errors.h"
#include "platform/session/session_starter.h"
#include "tests/elf_image.h"
#include "tests/helpers/helper_record.h"
#include "tests/scoped_environment.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using helper_record::helperPath;
using helper_record::Record;
using helper_record::waitForRecord;

// The zombie children of this process.
int countZombieChildren() {
  // Reads /proc instead of calling waitpid(), so that counting reaps nothing and a zombie left by
  // a start is still there to be seen.
  int zombies = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    // /proc also holds entries that are no processes, and a process can end between the listing
    // and the read; opening or reading its stat then fails, and the entry is skipped rather than
    // counted.
    if (!stat || !std::getline(stat, text)) continue;
    // pid (comm) state ppid ...; comm may hold spaces, so read after the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    // For "77 (a) b) Z 4100 ..." the text after the last ')' is " Z 4100 ...", which gives the
    // state Z and the parent 4100. A search for the first ')' would have read 'b' as the state.
    std::istringstream rest(text.substr(close + 1));
    char state = 0;
    long parent = 0;
    rest >> state >> parent;
    if (state == 'Z' && parent == getpid()) ++zombies;
  }
  return zombies;
}

// Gives each test its own directory tree and an environment that points into it, so that the
// terminals, programs and desktop entries installed on the machine cannot decide a result. A test
// puts helpers into bin, calls start(), and then waits for the record files that the started
// processes write.
class SessionStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() writes the chosen name over the X's, so the pattern has to be a writable array,
    // and root can be taken from it only after the call.
    char pattern[] = "/tmp/tarvo-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    home = root + "/home";
    bin = root + "/bin";
    dataHome = root + "/data";
    recordPath = root + "/record";
    terminalRecordPath = root + "/terminal-record";
    for (const std::string& directory : {home, bin, dataHome + "/applications", root + "/nodata"})
      fs::create_directories(directory);
    // The session manager reads its surroundings from these variables. The search path holds
    // nothing but bin, and the system data directory stays empty, so a program, terminal or entry
    // is found by name only if the test put it there.
    environment.set("HOME", home);
    environment.set("PATH", bin);
    environment.unset("TERMINAL");
    environment.set("SHELL", "/bin/sh");
    environment.set("XDG_DATA_HOME", dataHome);
    environment.set("XDG_DATA_DIRS", root + "/nodata");
    // The helpers are started by the session manager and not by the test, so the place for their
    // records has to reach them through the environment they inherit. The terminal and the program
    // write to different files, which lets a test tell which of them ran.
    environment.set("TARVO_RECORD", recordPath);
    environment.set("TARVO_TERMINAL_RECORD", terminalRecordPath);
    environment.unset("DESKTOP_STARTUP_ID");
    environment.unset("XDG_ACTIVATION_TOKEN");
    // The session starter and the log of message boxes belong to the process and outlive a
    // fixture. Both are put back here, since these tests need real starts and one of them counts
    // the boxes exactly.
    platform::setSessionStarter(nullptr);
    platform::forgetShownMessageBoxes();
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave a standby process waiting. It would hold a
    // descriptor and take the first start of the next test, which would upset that test's counts.
    platform::letStandbyProcessGo();
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not turn a passed test into a failed one.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Puts a helper on the search path under the given name.
  std::string install(const std::string& helper, const std::string& name) {
    // The path returned is that of the link in bin, which is what the tests compare with argv[0]
    // and with the terminal chosen. Creating a link over an existing name throws, so a test that
    // uses a name twice has to remove it first.
    const std::string path = bin + "/" + name;
    fs::create_symlink(helperPath(helper), path);
    return path;
  }
  void writeFile(const std::string& path, const std::string& text, fs::perms permissions) {
    // The temporary stream closes the file at the end of this statement. That matters for
    // programs, because exec refuses a file that is still open for writing with ETXTBSY. The
    // permissions are set afterwards so that the umask has no part in them.
    std::ofstream(path) << text;
    fs::permissions(path, permissions);
  }
  // Has to run before each further start in a test: a record left by the start before would
  // satisfy waitForRecord() at once, and would make it look as if a terminal had run.
  void forgetRecords() {
    (void)unlink(recordPath.c_str());  // absent after a failed start
    (void)unlink(terminalRecordPath.c_str());
  }

  // Makes a full-length request and hands back the code of DosStartSession() unchanged. The casts
  // are there because the request's fields are not const. A caller that passes no processId gets
  // none, and the detail of a failure lands in objectBuffer.
  APIRET start(const char* name, const char* inputs, USHORT type, PID* processId = nullptr,
               const char* title = "Tarvo Launch") {
    STARTDATA request{};
    request.Length = STARTDATA_FULL_LENGTH;
    request.PgmTitle = const_cast<PSZ>(title);
    request.PgmName = const_cast<PSZ>(name);
    request.PgmInputs = reinterpret_cast<PBYTE>(const_cast<char*>(inputs));
    request.SessionType = type;
    // Each start made through here asks for a maximized window. This is why the terminal test
    // expects options such as "-maximized" for windowed sessions, while its full-screen sessions
    // get the full-screen option instead.
    request.PgmControl = SSF_CONTROL_MAXIMIZE;
    request.ObjectBuffer = objectBuffer;
    request.ObjectBuffLen = sizeof objectBuffer;
    ULONG sessionId = 0;
    return DosStartSession(&request, &sessionId, processId);
  }

  // Destroyed after TearDown() has run, which puts back the values from before the test, however
  // often the test has set the same name in between.
  ScopedEnvironment environment;
  std::string root, home, bin, dataHome, recordPath, terminalRecordPath;
  // Shared by the starts of one test and not cleared between them; a test that looks at the detail
  // has to fill it with something known first.
  char objectBuffer[100] = {};
};

// Used twice: on the splitter alone, and on a real start, where the same kind of words must arrive
// in the argv of a process.
struct WordsRow {
  std::string inputs;
  std::vector<std::string> words;
};

// The home directory is passed in as "/h", so the results do not depend on HOME. Single quotes
// keep a backslash as it is; in double quotes it goes before a quote or '$' but stays before 'n'.
// A '~' is expanded only when it is unquoted, starts a word, and stands alone or before '/': "a~",
// "~user" and "\~/x" keep theirs.
TEST(ArgumentWordsTest, ShellLikeQuotingAndNothingElse) {
  const WordsRow rows[] = {
      {"", {}},
      {"  \t ", {}},
      {" a  b\tc ", {"a", "b", "c"}},
      {"'a b' \"c d\"", {"a b", "c d"}},
      {"x'y z'w", {"xy zw"}},
      {"'' \"\"", {"", ""}},
      {"a\\ b \\'c \\\\", {"a b", "'c", "\\"}},
      {"'it''s' \"\\\"q\\\" \\$x \\n\"", {"its", "\"q\" $x \\n"}},
      {"'\\' \"'\"", {"\\", "'"}},
      {"$HOME *.txt `ls` a;b", {"$HOME", "*.txt", "`ls`", "a;b"}},
      {"~ ~/doc a~ ~user '~' \\~/x \"~\"/y", {"/h", "/h/doc", "a~", "~user", "~", "~/x", "~/y"}},
      {"\"tab\there\"", {"tab\there"}},
  };
  for (const WordsRow& row : rows) {
    SCOPED_TRACE("inputs [" + row.inputs + "]");
    std::optional<std::vector<std::string>> words = platform::splitArgumentWords(row.inputs, "/h");
    // An empty list and a failure are different answers: blank inputs give a list with no words,
    // and inputs that cannot be split give no list at all.
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(*words, row.words);
  }
  // Each of these ends inside something unfinished: an open quote, or a backslash with nothing
  // after it. In the fourth the last quote is escaped, so it belongs to the word and the quotation
  // stays open.
  for (const char* bad : {"'open", "\"open", "a\\", "ok \"a\\\"", "\"\\"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(platform::splitArgumentWords(bad, "/h").has_value());
  }
}

// Several errno values share one code, and a value with no code of its own, such as EDOM, 0, -1 or
// 100000, gives 31, so a caller gets a nonzero code even for an error nobody foresaw.
TEST(SessionErrorTest, EveryErrnoBecomesAPlatformCode) {
  const struct {
    int error;
    APIRET code;
  } rows[] = {{ENOENT, 2}, {ENOTDIR, 3},  {ELOOP, 3},     {EMFILE, 4},  {EACCES, 5},
              {EPERM, 5},  {EISDIR, 5},   {ETXTBSY, 5},   {ENOMEM, 8},  {EAGAIN, 8},
              {E2BIG, 8},  {ELIBBAD, 11}, {ENOEXEC, 193}, {EINVAL, 87}, {ENAMETOOLONG, 206},
              {EDOM, 31},  {0, 31},       {-1, 31},       {100000, 31}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(platform::sessionErrorFromErrno(row.error), row.code);
  }
}

// The near misses matter as much as the hits: libQt5Core is not a display library though libQt5Gui
// is, and "libX" and the empty name must not pass as the beginning of a longer one. A wrong hit
// would start a text program without a terminal.
TEST(ProgramKindTest, DisplayLibraries) {
  const struct {
    const char* soname;
    bool display;
  } rows[] = {{"libX11.so.6", true},     {"libxcb.so.1", true},
              {"libxcb-shm.so.0", true}, {"libwayland-client.so.0", true},
              {"libgtk-3.so.0", true},   {"libgtk-x11-2.0.so.0", true},
              {"libQt5Gui.so.5", true},  {"libQt6Widgets.so.6", true},
              {"libfltk.so.1.3", true},  {"libQt5Core.so.5", false},
              {"libc.so.6", false},      {"libncursesw.so.6", false},
              {"libX", false},           {"", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.soname);
    EXPECT_EQ(platform::isDisplayLibrary(row.soname), row.display);
  }
}

// A damaged program file is read no further than it goes, and says nothing.
TEST_F(SessionStartTest, DamagedElfFilesAreReadSafely) {
  // The extra parentheses around the first iterator below keep the compiler from reading the
  // definition of the image as a function declaration.
  std::ifstream in(helperPath("graphical_recorder"), std::ios::binary);
  const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(image.size(), sizeof(Elf64_Ehdr));
  // The intact file is read first. Its names are the measure for the cut files, and finding libX11
  // in it shows that an empty answer for a broken file comes from the damage and not from a reader
  // that finds nothing anywhere.
  const std::vector<std::string> needed = platform::neededLibraries(helperPath("graphical_recorder"));
  EXPECT_NE(std::find(needed.begin(), needed.end(), "libX11.so.6"), needed.end());

  Elf64_Ehdr header;
  std::memcpy(&header, image.data(), sizeof header);
  size_t dynamicAt = 0;  // offset of the PT_DYNAMIC program header in the image
  for (size_t i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr segment;
    // Copied out instead of read through a cast pointer, because nothing promises that this offset
    // in the string's bytes is aligned for the structure.
    std::memcpy(&segment, image.data() + header.e_phoff + i * sizeof segment, sizeof segment);
    if (segment.p_type == PT_DYNAMIC) dynamicAt = header.e_phoff + i * sizeof segment;
  }
  // Zero can stand for "not found", since the start of the file is taken by the ELF header and no
  // program header can lie there.
  ASSERT_NE(dynamicAt, 0u);
  // Gives a fresh copy for each damage, so that no two of them add up. The first bytes of the
  // value are copied, which on a little-endian machine are its low ones: 0xFFFF with a width of 2
  // changes two bytes and leaves their neighbours alone.
  auto patched = [&](size_t offset, uint64_t value, size_t width) {
    std::string copy = image;
    std::memcpy(copy.data() + offset, &value, width);
    return copy;
  };
  // Cut short: whatever is still read must be what the whole file says.
  const std::vector<std::string> truncated = {
      image.substr(0, 4), image.substr(0, sizeof(Elf64_Ehdr) - 1), image.substr(0, header.e_phoff + 10),
      image.substr(0, image.size() / 4), image.substr(0, image.size() - 1)};
  // Sizes and offsets that point outside the file or past any sane limit.
  const std::vector<std::string> broken = {
      patched(offsetof(Elf64_Ehdr, e_phoff), ~uint64_t{0} - 8, 8),
      patched(offsetof(Elf64_Ehdr, e_phnum), 0xFFFF, 2),
      patched(offsetof(Elf64_Ehdr, e_phentsize), 1, 2),
      patched(dynamicAt + offsetof(Elf64_Phdr, p_offset), uint64_t{1} << 62, 8),
      patched(dynamicAt + offsetof(Elf64_Phdr, p_filesz), ~uint64_t{0}, 8),
      patched(dynamicAt + offsetof(Elf64_Phdr, p_filesz), 3, 8),
      patched(EI_CLASS, 7, 1),
      patched(EI_DATA, ELFDATA2MSB, 1),
  };
  const std::string path = root + "/damaged";
  // One index runs through both lists, so the number in a failure's trace names the image: 0 to 4
  // are the cut ones, and 7 is broken[2], the one with the changed e_phentsize.
  for (size_t i = 0; i < truncated.size() + broken.size(); ++i) {
    SCOPED_TRACE(i);
    const bool isTruncated = i < truncated.size();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << (isTruncated ? truncated[i] : broken[i - truncated.size()]);
    const std::vector<std::string> found = platform::neededLibraries(path);
    // A cut file may still hold the whole list of libraries, for instance when only its last byte
    // is gone, so names are allowed there as long as the intact file has them too. A broken one
    // must give none.
    if (!isTruncated) {
      EXPECT_TRUE(found.empty());
    }
    for (const std::string& name : found)
      EXPECT_NE(std::find(needed.begin(), needed.end(), name), needed.end());
  }
}

// Takes the splitting through a whole start and looks at what the process received. argv[0] is the
// name as it was typed, not the path found for it, and '~' becomes the fixture's home.
TEST_F(SessionStartTest, ArgvFromQuotedInputs) {
  install("argv_recorder", "argv_recorder");
  const WordsRow rows[] = {
      {" plain words", {"plain", "words"}},
      {" 'single quoted' \"double quoted\"", {"single quoted", "double quoted"}},
      {" a\\ b\t\"tab\there\"", {"a b", "tab\there"}},
      {" ~ ~/notes.txt '~'", {home, home + "/notes.txt", "~"}},
      {"", {}},
  };
  for (const WordsRow& row : rows) {
    SCOPED_TRACE("inputs [" + row.inputs + "]");
    forgetRecords();
    ASSERT_EQ(start("argv_recorder", row.inputs.c_str(), SSF_TYPE_PM), NO_ERROR);
    // The program writes its record in its own time after the start has returned, so the test has
    // to wait for the file instead of opening it straight away.
    std::optional<Record> record = waitForRecord(recordPath);
    ASSERT_TRUE(record.has_value());
    std::vector<std::string> expected = {"argv_recorder"};
    expected.insert(expected.end(), row.words.begin(), row.words.end());
    EXPECT_EQ(record->argv, expected);
  }
  // A null pointer cannot be put in the table, whose inputs are strings. It has to mean the same
  // as empty inputs: an argv that holds the program's name alone.
  forgetRecords();
  ASSERT_EQ(start("argv_recorder", nullptr, SSF_TYPE_PM), NO_ERROR);
  std::optional<Record> record = waitForRecord(recordPath);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->argv, std::vector<std::string>{"argv_recorder"});
}

TEST_F(SessionStartTest, ProgramNameFromHomeAndPath) {
  fs::create_directories(home + "/tools");
  fs::create_symlink(helperPath("argv_recorder"), home + "/tools/rec");
  // Later on the search path, and first: the first one found is started.
  fs::create_directories(root + "/later");
  // /bin/false writes no record, so if the later directory won, the wait for the record below
  // would fail.
  fs::create_symlink("/bin/false", root + "/later/rec");
  environment.set("PATH", home + "/tools:" + root + "/later");
  // Three ways to the same helper: by the search path, by '~', and by a relative path with a
  // slash, which is taken from the home directory and not from the directory the test runs in.
  const char* names[] = {"rec", "~/tools/rec", "tools/rec"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    forgetRecords();
    ASSERT_EQ(start(name, " x", SSF_TYPE_PM), NO_ERROR);
    std::optional<Record> record = waitForRecord(recordPath);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->argv.at(1), "x");
  }
}

TEST_F(SessionStartTest, EmptyPathEntriesAreNotTheCurrentDirectory) {
  fs::create_symlink(helperPath("argv_recorder"), root + "/here");
  const fs::path previous = fs::current_path();
  // Makes the current directory one that does hold "here", so a lookup that took an empty entry
  // for the current directory would succeed. The search path then has an empty entry at both ends.
  fs::current_path(root);
  environment.set("PATH", ":" + bin + ":");
  // An EXPECT rather than an ASSERT, so that the line after it still runs on a failure; the
  // current directory belongs to the whole test process.
  EXPECT_EQ(start("here", nullptr, SSF_TYPE_PM), static_cast<APIRET>(ERROR_FILE_NOT_FOUND));
  fs::current_path(previous);
}

// The start leaves the program nothing of Tarvo's: descriptors, signal mask
// and dispositions, working directory and its PWD, session, launch token and
// the desktop entry and terminal window Tarvo itself was started from, and
// what its toolkit put into its environment.
TEST_F(SessionStartTest, NothingIsInheritedFromTheLauncher) {
  install("argv_recorder", "argv_recorder");
  install("fake_terminal", "xterm");
  const char* const launcherOnly[] = {"DESKTOP_STARTUP_ID",
                                      "XDG_ACTIVATION_TOKEN",
                                      "GIO_LAUNCHED_DESKTOP_FILE",
                                      "GIO_LAUNCHED_DESKTOP_FILE_PID",
                                      "BAMF_DESKTOP_FILE_HINT",
                                      "WINDOWID",
                                      "FLTK_SCHEME"};
  for (const char* name : launcherOnly) environment.set(name, "tarvo-own");
  // Set to something other than the home directory, so that a PWD passed on unchanged would differ
  // from what is expected of the started processes.
  environment.set("PWD", root);
  // The counterpart to the names above: this variable must arrive. Without it, a start that handed
  // over an empty environment would pass the checks for the missing ones.
  environment.set("TARVO_PASSED_ON", "yes");

  const int leaked = open("/dev/zero", O_RDONLY);  // deliberately without O_CLOEXEC
  // Descriptors 0 to 2 are /dev/null in the started program, so a leak of one of those would not
  // show. From 3 on, it would appear as one more line in the record.
  ASSERT_GE(leaked, 3);
  sigset_t blocked, previousMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  // A blocked signal and an ignored one both survive exec, unlike a handler, so the start has to
  // clear them itself. Each would show as a bit set in the masks that the program records.
  ASSERT_EQ(sigprocmask(SIG_BLOCK, &blocked, &previousMask), 0);
  struct sigaction ignore {
  }, previousPipe{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previousPipe), 0);
  // Signal 32 is the C library's own, out of reach of sigaction(); a launcher
  // started by a careless parent can have it ignored.
  struct {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    uint64_t mask;
  } ignoreRaw{SIG_IGN, 0, nullptr, 0}, previousRaw{};
  // The system call is made directly, with a structure laid out for the kernel and not for the C
  // library. Its last argument is the size of the signal mask, 8 bytes here, and the kernel
  // refuses any other size.
  ASSERT_EQ(syscall(SYS_rt_sigaction, 32, &ignoreRaw, &previousRaw, sizeof(uint64_t)), 0);

  // The CPUs the launcher may use: a standby is kept to one of them until
  // its start's exec, and the program must have them all.
  std::string ownCpus;
  for (std::ifstream status("/proc/self/status"); std::getline(status, ownCpus);)
    if (ownCpus.rfind("Cpus_allowed_list:", 0) == 0) break;
  // Keeps what follows the colon and the white space: "Cpus_allowed_list:" with a tab and "0-3"
  // after it becomes "0-3", the form to compare with the record.
  ownCpus = ownCpus.substr(ownCpus.find_first_not_of(" \t", ownCpus.find(':') + 1));
  ASSERT_FALSE(ownCpus.empty());

  // Each start the long way and in a standby process, made with all of the
  // above in place.
  const struct {
    USHORT type;
    const std::string* firstRecord;  // the process Tarvo started itself
    bool standby;
  } rows[] = {{SSF_TYPE_PM, &recordPath, false},
              {SSF_TYPE_WINDOWEDVDM, &terminalRecordPath, false},
              {SSF_TYPE_PM, &recordPath, true},
              {SSF_TYPE_WINDOWEDVDM, &terminalRecordPath, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.type << (row.standby ? " in a standby" : " the long way"));
    forgetRecords();
    pid_t standby = 0;
    if (row.standby) {
      ASSERT_TRUE(platform::makeStandbyProcess());
      standby = platform::standbyProcessId();
      ASSERT_GT(standby, 0);
    }
    PID processId = 0;
    ASSERT_EQ(start("argv_recorder", nullptr, row.type, &processId), NO_ERROR);
    // exec keeps the process id, so a start made in the standby has to report the id the standby
    // already had. Any other id would mean that the standby was passed over.
    if (row.standby) {
      EXPECT_EQ(static_cast<pid_t>(processId), standby);
    }
    EXPECT_EQ(platform::standbyProcessId(), 0);
    // In a direct start both records are the same file. In a terminal session the first is the
    // terminal's and the second that of the program it ran, and both processes have to be free of
    // what the launcher holds.
    std::optional<Record> started = waitForRecord(*row.firstRecord);
    std::optional<Record> program = waitForRecord(recordPath);
    ASSERT_TRUE(started.has_value());
    ASSERT_TRUE(program.has_value());
    // The id given to the caller has to be that of the process that runs the program or the
    // terminal, not that of a helper process on the way. Its parent must not be this process, so
    // that the launcher is not left with a child to reap when the session ends.
    EXPECT_EQ(started->pid, static_cast<long>(processId));
    EXPECT_TRUE(started->sessionLeader);
    EXPECT_NE(started->parentPid, static_cast<long>(getpid()));
    for (const Record* record : {&*started, &*program}) {
      EXPECT_EQ(record->cwd, home);
      EXPECT_EQ(record->descriptors, (std::vector<std::string>{"0 /dev/null", "1 /dev/null", "2 /dev/null"}));
      EXPECT_EQ(record->blockedSignals, "0000000000000000");
      EXPECT_EQ(record->ignoredSignals, "0000000000000000");
      EXPECT_EQ(record->cpus, ownCpus);
      for (const char* name : launcherOnly) EXPECT_FALSE(record->hasVariable(name)) << name;
      EXPECT_EQ(record->variable("PWD"), home);
      EXPECT_TRUE(record->hasVariable("TARVO_PASSED_ON"));
    }
  }

  // The mask and the dispositions belong to the whole test process. Left as they are, they would
  // reach the tests that run after this one and the processes those start.
  ASSERT_EQ(syscall(SYS_rt_sigaction, 32, &previousRaw, nullptr, sizeof(uint64_t)), 0);
  ASSERT_EQ(sigaction(SIGPIPE, &previousPipe, nullptr), 0);
  ASSERT_EQ(sigprocmask(SIG_SETMASK, &previousMask, nullptr), 0);
  (void)close(leaked);
}

TEST_F(SessionStartTest, WithoutAUsableHomeTheSessionStartsInTheRoot) {
  install("argv_recorder", "argv_recorder");
  // HOME is set but names a directory that does not exist, so the start cannot change to it and
  // has to fall back instead of failing. PWD must follow the directory really used, not the one
  // that was asked for.
  environment.set("HOME", root + "/no-such-home");
  environment.set("PWD", root);
  ASSERT_EQ(start("argv_recorder", nullptr, SSF_TYPE_PM), NO_ERROR);
  std::optional<Record> record = waitForRecord(recordPath);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->cwd, "/");
  EXPECT_EQ(record->variable("PWD"), "/");
}

int countOwnDescriptors() {
  // The iterator opens a descriptor of its own while it reads the directory, so the count is one
  // too high each time. That cancels out because the tests compare counts and do not use one by
  // itself.
  int count = 0;
  for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(SessionStartTest, ManyLaunchesLeaveNoZombieAndNoDescriptor) {
  const int descriptors = countOwnDescriptors();
  // Enough starts for a descriptor or a child left behind by each one to stand out clearly against
  // the count taken before.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(start("/bin/true", nullptr, SSF_TYPE_PM), NO_ERROR) << i;
  // Counted at once and without waiting: whatever child a start makes on its way must have been
  // reaped by the time the start returns.
  EXPECT_EQ(countZombieChildren(), 0);
  EXPECT_EQ(countOwnDescriptors(), descriptors);
  struct sigaction current {};
  ASSERT_EQ(sigaction(SIGCHLD, nullptr, &current), 0);
  // Ignoring SIGCHLD would also keep zombies away, but for the whole process, and would leave
  // waitpid() elsewhere without a status to collect. The absence of zombies has to come from
  // reaping.
  EXPECT_NE(current.sa_handler, SIG_IGN);
}

// Whether the process is gone: reaped, or a zombie that init has yet to reap.
bool processGone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  // No stat file to read means that the process has been reaped and its entry in /proc is gone.
  if (!stat || !std::getline(stat, text)) return true;
  const size_t close = text.rfind(')');
  // After the last ')' come a space and then the state, so in "812 (true) Z 1" the letter lies two
  // places past the parenthesis. The length is checked first, so that a short line is not read
  // beyond its end.
  return close != std::string::npos && close + 2 < text.size() &&
         (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

bool becomesGone(pid_t pid) {
  // Looks up to 500 times, 10 ms apart, so it gives up after about five seconds. The check is made
  // once more for the result, which lets a process that ended during the last sleep still count.
  for (int i = 0; i < 500 && !processGone(pid); ++i) usleep(10000);
  return processGone(pid);
}

TEST_F(SessionStartTest, AStandbyProcessTakesOneStartAndGoesWhenLetGoOrItsLauncherEnds) {
  const int descriptors = countOwnDescriptors();

  // Failures of exec and of the directory come back from it as from the
  // long way; either way it is used up.
  const std::string plain = root + "/plain";
  // Has no execute permission, so exec refuses it with EACCES before its contents matter.
  writeFile(plain, "not a program\n", fs::perms::owner_read | fs::perms::owner_write);
  const struct {
    const char* what;
    std::string path, directory;
    int error;
  } rows[] = {{"no such program", root + "/no-such-program", "/", ENOENT},
              {"no such directory", "/bin/true", root + "/no-such-directory", ENOENT},
              {"not executable", plain, "/", EACCES},
              {"started", "/bin/true", "/", 0}};
  for (const auto& row : rows) {
    for (bool standby : {false, true}) {
      SCOPED_TRACE(testing::Message() << row.what << (standby ? " in a standby" : " the long way"));
      if (standby) {
        ASSERT_TRUE(platform::makeStandbyProcess());
      }
      pid_t started = 0;
      // Calls the spawning function below DosStartSession(), which gives back the plain errno, so
      // the two ways can be compared before the value becomes a platform code.
      EXPECT_EQ(platform::spawnIndependentProcess(row.path, {row.path}, row.directory, {}, &started),
                row.error);
      // Holds after a failed start as well: a standby serves one attempt and is not kept for
      // another, and its descriptor is closed with it, as the count on the next line shows.
      EXPECT_EQ(platform::standbyProcessId(), 0);
      EXPECT_EQ(countOwnDescriptors(), descriptors);
    }
  }

  // Let go, it ends; one that was killed is passed over for the long way.
  ASSERT_TRUE(platform::makeStandbyProcess());
  // Kept before letting it go, because afterwards standbyProcessId() no longer knows it and there
  // would be nothing to look for in /proc.
  const pid_t letGo = platform::standbyProcessId();
  std::string name;
  std::getline(std::ifstream("/proc/" + std::to_string(letGo) + "/comm"), name);
  EXPECT_EQ(name, "tarvo-standby");
  // A waiting standby costs the launcher one descriptor, which has to be given back whether the
  // standby is used, let go or found dead.
  EXPECT_EQ(countOwnDescriptors(), descriptors + 1);
  platform::letStandbyProcessGo();
  EXPECT_TRUE(becomesGone(letGo));
  EXPECT_EQ(countOwnDescriptors(), descriptors);
  ASSERT_TRUE(platform::makeStandbyProcess());
  const pid_t killed = platform::standbyProcessId();
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  // The signal only asks for the end. Starting before the process has really gone could still find
  // it alive, and the test would then depend on timing.
  ASSERT_TRUE(becomesGone(killed));
  PID processId = 0;
  EXPECT_EQ(start("/bin/true", nullptr, SSF_TYPE_PM, &processId), NO_ERROR);
  EXPECT_NE(static_cast<pid_t>(processId), killed);
  EXPECT_GT(processId, 0u);
  EXPECT_EQ(countOwnDescriptors(), descriptors);

  // One that cannot be made leaves nothing behind.
  platform::processCalls().cloneProcess = [](int (*)(void*), void*, int, void*) {
    // The comma expression sets errno and then yields -1, as a failing clone() would. The lambda
    // captures nothing, so it can stand in for a plain function pointer.
    return errno = EAGAIN, pid_t{-1};
  };
  EXPECT_FALSE(platform::makeStandbyProcess());
  // The table of calls is shared by the whole process, so the real clone has to be back before the
  // next part makes a standby again.
  platform::restoreProcessCalls();
  EXPECT_EQ(countOwnDescriptors(), descriptors);

  // Its launcher's end ends it too.
  int report[2];
  // The standby made in the forked launcher is known only there. The pipe brings its process id
  // back, so that this process can watch for its end.
  ASSERT_EQ(pipe(report), 0);
  const pid_t launcher = fork();
  ASSERT_GE(launcher, 0);
  if (launcher == 0) {
    const pid_t made = platform::makeStandbyProcess() ? platform::standbyProcessId() : 0;
    (void)!write(report[1], &made, sizeof made);
    // _exit() leaves without running the clean-up of the test program, which belongs to the
    // parent; an ordinary return would carry on with the tests in a second process and remove the
    // shared directory.
    _exit(0);
  }
  (void)close(report[1]);
  pid_t orphan = 0;
  // With the write end closed above, a launcher that dies without writing gives an end of file
  // here and fails the comparison, where otherwise the read would block for good.
  ASSERT_EQ(read(report[0], &orphan, sizeof orphan), static_cast<ssize_t>(sizeof orphan));
  (void)close(report[0]);
  int status = 0;
  // Reaps the launcher, which would else be counted as a zombie child at the end of the test.
  ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
  ASSERT_GT(orphan, 0);
  // The standby is not a child of this process, so waitpid() cannot be used for it and its end has
  // to be looked up in /proc.
  EXPECT_TRUE(becomesGone(orphan));
  EXPECT_EQ(countZombieChildren(), 0);
}

TEST_F(SessionStartTest, RefusedStartsGiveTheirCodes) {
  // A terminal is available, so a refused text session is refused because of its program and not
  // for want of a terminal.
  install("fake_terminal", "xterm");
  // Without an execute permission the answer is "access denied". The files below have one, so they
  // get as far as their format: garbage, a script that names no interpreter and an empty file are
  // bad formats, while a script whose interpreter is missing gives "file not found".
  writeFile(bin + "/plain-text", "echo hello\n", fs::perms::owner_read | fs::perms::owner_write);
  writeFile(bin + "/garbage", std::string("\x01\x02garbage bytes\xff", 16), fs::perms::owner_all);
  writeFile(bin + "/script", "#!/bin/sh\nexit 0\n", fs::perms::owner_all);
  fs::create_directories(bin + "/adirectory");
  writeFile(bin + "/orphan-script", "#!/no/such/interpreter -x\n", fs::perms::owner_all);
  writeFile(bin + "/empty-script", "#!\n", fs::perms::owner_all);
  writeFile(bin + "/empty-file", "", fs::perms::owner_all);
  // Two different limits with one code: the length of the whole path, and the length of a single
  // name inside a path that is otherwise short.
  const std::string tooLong(PATH_MAX + 10, 'p');
  const std::string longComponent = "/tmp/" + std::string(NAME_MAX + 1, 'c');

  const struct {
    std::string name;
    const char* inputs;
    USHORT type;
    APIRET code;
  } rows[] = {
      {"no-such-program", nullptr, SSF_TYPE_PM, ERROR_FILE_NOT_FOUND},
      {"no-such-program", nullptr, SSF_TYPE_WINDOWEDVDM, ERROR_FILE_NOT_FOUND},
      {root + "/no-such-program", nullptr, SSF_TYPE_DEFAULT, ERROR_FILE_NOT_FOUND},
      {root + "/no-such-dir/program", nullptr, SSF_TYPE_PM, ERROR_PATH_NOT_FOUND},
      {bin + "/script/below-a-file", nullptr, SSF_TYPE_PM, ERROR_PATH_NOT_FOUND},
      {"plain-text", nullptr, SSF_TYPE_PM, ERROR_ACCESS_DENIED},
      {bin + "/plain-text", nullptr, SSF_TYPE_WINDOWEDVDM, ERROR_ACCESS_DENIED},
      {bin + "/adirectory", nullptr, SSF_TYPE_PM, ERROR_ACCESS_DENIED},
      {"garbage", nullptr, SSF_TYPE_PM, ERROR_BAD_EXE_FORMAT},
      {"garbage", nullptr, SSF_TYPE_DEFAULT, ERROR_BAD_EXE_FORMAT},
      {"garbage", nullptr, SSF_TYPE_VDM, ERROR_BAD_EXE_FORMAT},
      {"empty-script", nullptr, SSF_TYPE_WINDOWEDVDM, ERROR_BAD_EXE_FORMAT},
      {"empty-file", nullptr, SSF_TYPE_DEFAULT, ERROR_BAD_EXE_FORMAT},
      {"orphan-script", nullptr, SSF_TYPE_PM, ERROR_FILE_NOT_FOUND},
      {"orphan-script", nullptr, SSF_TYPE_WINDOWEDVDM, ERROR_FILE_NOT_FOUND},
      {tooLong, nullptr, SSF_TYPE_PM, ERROR_FILENAME_EXCED_RANGE},
      {longComponent, nullptr, SSF_TYPE_PM, ERROR_FILENAME_EXCED_RANGE},
      {"script", " 'unclosed", SSF_TYPE_PM, ERROR_INVALID_PARAMETER},
      {"script", " \"unclosed", SSF_TYPE_WINDOWEDVDM, ERROR_INVALID_PARAMETER},
      {"script", " trailing\\", SSF_TYPE_PM, ERROR_INVALID_PARAMETER},
      {"", nullptr, SSF_TYPE_PM, ERROR_INVALID_PARAMETER},
      {"script", nullptr, 5, ERROR_INVALID_PARAMETER},
      {"script", nullptr, 0xFFFF, ERROR_INVALID_PARAMETER},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name.substr(0, 80) + " type " + std::to_string(row.type));
    // Filled with a letter and no terminator, so that a detail that was not written, or was not
    // ended, shows up in the checks below.
    std::memset(objectBuffer, 'x', sizeof objectBuffer);
    PID processId = 12345;
    EXPECT_EQ(start(row.name.c_str(), row.inputs, row.type, &processId), row.code);
    // A refused start must leave the caller's variable alone, so a caller cannot take an id from
    // it after an error; the value set above has to come back unchanged.
    EXPECT_EQ(processId, 12345u);
    // The failure detail names what failed, cut to the buffer and ended.
    const std::string detail(objectBuffer, strnlen(objectBuffer, sizeof objectBuffer));
    EXPECT_LT(detail.size(), sizeof objectBuffer);
    // The detail is the name as it was asked for, not the path it was resolved to. The buffer
    // holds 100 characters, so the overlong name comes back as its first 99 with the terminator
    // behind them, and the empty name as an empty text.
    EXPECT_EQ(detail, row.name.substr(0, sizeof objectBuffer - 1));
  }
  // Nothing was started for any of them: the fake terminal never ran.
  EXPECT_NE(access(terminalRecordPath.c_str(), F_OK), 0);
}

// A program this machine cannot run is refused before anything starts, in
// every session type: an ELF file for another machine or class (a big-endian
// machine's among them), or one that is no program (an object file).
TEST_F(SessionStartTest, ProgramsForAnotherMachineAreABadFormat) {
  install("fake_terminal", "xterm");
  const std::string aarch64 = elf_image::elfProgram(EM_AARCH64);
  const unsigned char* head = reinterpret_cast<const unsigned char*>(aarch64.data());
  // A kernel with an emulator registered for such files really can run them, and then a refusal
  // would be wrong, so there is nothing to test on such a machine.
  if (platform::registeredFormatTakes(bin + "/aarch64", head, aarch64.size()))
    GTEST_SKIP() << "this kernel runs aarch64 programs through a registered emulator";
  // The big-endian row moves its machine number up a byte because the image is written in
  // little-endian order: 22 becomes 0x1600, stored as the bytes 00 16, which a big-endian reader
  // takes as 22. The object file is of type ET_REL, so even the right machine does not make it a
  // program.
  const struct {
    std::string name, image;
  } files[] = {
      {"aarch64", aarch64},
      {"other-class", elf_image::elfProgram(EM_386, ELFCLASS64)},
      {"big-endian", elf_image::elfProgram(EM_S390 << 8, ELFCLASS64, ET_EXEC, ELFDATA2MSB)},
      {"object-file", elf_image::elfProgram(EM_X86_64, ELFCLASS64, ET_REL)},
  };
  for (const auto& file : files) {
    writeFile(bin + "/" + file.name, file.image, fs::perms::owner_all);
    for (USHORT type : {SSF_TYPE_PM, SSF_TYPE_DEFAULT, SSF_TYPE_WINDOWEDVDM, SSF_TYPE_VDM}) {
      SCOPED_TRACE(file.name + " type " + std::to_string(type));
      forgetRecords();
      EXPECT_EQ(start(file.name.c_str(), " x", type), static_cast<APIRET>(ERROR_BAD_EXE_FORMAT));
      // The refusal has to come before the terminal, or the user would see a window open and close
      // again where a message belongs.
      EXPECT_NE(access(terminalRecordPath.c_str(), F_OK), 0) << "a terminal was started";
    }
  }
}

// What the kernel's table of registered formats takes: magic bytes under a
// mask at an offset, or a file name extension; never a disabled entry, and
// nothing while the whole table is disabled.
TEST(RegisteredFormatsTest, EnabledEntriesTakeTheirFiles) {
  // Stands in for the kernel's own directory of registered formats, so that the result does not
  // depend on what this machine has registered.
  testing_files::TempDir table;
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(table.file(name)) << text;
  };
  // "status" and "register" lie beside the entries but are no formats themselves: the first
  // switches the whole table, and neither may be taken for an entry.
  write("status", "enabled\n");
  write("register", "");
  write("qemu-aarch64",
        "enabled\ninterpreter /usr/bin/qemu-aarch64\nflags: F\noffset 0\n"
        "magic 7f454c460201010000000000000000000200b700\nmask ffffffffffffff00fffffffffffffffffeffffff\n");
  write("wine", "enabled\ninterpreter /usr/bin/wine\nflags: \nextension .exe\n");
  write("jar", "disabled\ninterpreter /usr/bin/jexec\nflags: \noffset 0\nmagic 504b0304\n");
  // Enabled, but its magic is not valid hexadecimal. Such an entry takes no file, and it must not
  // keep the others from being read.
  write("damaged", "enabled\noffset 0\nmagic 7f45zz\n");
  const std::string aarch64 = elf_image::elfProgram(EM_AARCH64);
  const std::string riscv = elf_image::elfProgram(EM_RISCV);
  const std::string zip = "PK\x03\x04rest";
  // The extension counts only at the end of the file's own name: "/x.exe/setup" has it in a
  // directory and "setup.exe.txt" has another one behind it. The zip head fits an entry that is
  // disabled, and a head of one byte is too short to be compared with the magic.
  const struct {
    std::string path, head;
    bool taken;
  } rows[] = {
      {"/x/program", aarch64, true}, {"/x/program", riscv, false},      {"/x/setup.exe", "MZ", true},
      {"/x.exe/setup", "MZ", false}, {"/x/setup.exe.txt", "MZ", false}, {"/x/app.jar", zip, false},
      {"/x/short", "\x7f", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const unsigned char* head = reinterpret_cast<const unsigned char*>(row.head.data());
    EXPECT_EQ(platform::registeredFormatTakes(row.path, head, row.head.size(), table.path()), row.taken);
  }
  const unsigned char* head = reinterpret_cast<const unsigned char*>(aarch64.data());
  // The entries still say "enabled" themselves, so this shows that the switch for the whole table
  // outranks them, and that it is looked at again on each call.
  write("status", "disabled\n");
  EXPECT_FALSE(platform::registeredFormatTakes("/x/program", head, aarch64.size(), table.path()));
  // A directory that is not there means that nothing is registered, as on a kernel without this
  // feature, and is not an error.
  EXPECT_FALSE(platform::registeredFormatTakes("/x/program", head, aarch64.size(), table.file("none")));
}

// Failures of the launcher's own system calls come back as codes, and leave
// no descriptor behind.
TEST_F(SessionStartTest, FailingSystemCallsGiveTheirCodes) {
  // Each row holds a whole set of calls in which one is made to fail and the other is the real
  // one, taken from the current set. The pipe has to succeed for the rows in which the clone
  // fails.
  const struct {
    const char* what;
    platform::ProcessCalls calls;
    APIRET code;
  } rows[] = {
      {"pipe, descriptors used up",
       {[](int*, int) { return errno = EMFILE, -1; }, platform::processCalls().cloneProcess},
       ERROR_TOO_MANY_OPEN_FILES},
      {"clone, no processes left",
       {platform::processCalls().createPipe,
        [](int (*)(void*), void*, int, void*) { return errno = EAGAIN, pid_t{-1}; }},
       ERROR_NOT_ENOUGH_MEMORY},
      {"clone, no memory",
       {platform::processCalls().createPipe,
        [](int (*)(void*), void*, int, void*) { return errno = ENOMEM, pid_t{-1}; }},
       ERROR_NOT_ENOUGH_MEMORY},
  };
  const int descriptors = countOwnDescriptors();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    platform::processCalls() = row.calls;
    // An EXPECT, so that a wrong code does not keep the real calls from being put back on the next
    // line.
    EXPECT_EQ(start("/bin/true", nullptr, SSF_TYPE_PM), row.code);
    platform::restoreProcessCalls();
    // Matters most when the clone fails: the pipe has been made by then, and both of its ends have
    // to be closed on the way out.
    EXPECT_EQ(countOwnDescriptors(), descriptors);
  }
  // With the real calls back the same start succeeds, so a failure leaves nothing behind that
  // spoils the next one.
  EXPECT_EQ(start("/bin/true", nullptr, SSF_TYPE_PM), static_cast<APIRET>(NO_ERROR));
}

TEST_F(SessionStartTest, MalformedRequestsAreRefused) {
  STARTDATA request{};
  // One byte below the shortest length allowed. The name and type set next are good ones, so it is
  // the length alone that gets the request refused.
  request.Length = STARTDATA_MIN_LENGTH - 1;
  request.PgmName = const_cast<PSZ>("/bin/true");
  request.SessionType = SSF_TYPE_PM;
  EXPECT_EQ(DosStartSession(&request, nullptr, nullptr), static_cast<APIRET>(ERROR_INVALID_PARAMETER));
  request.Length = STARTDATA_FULL_LENGTH;
  request.PgmName = nullptr;
  EXPECT_EQ(DosStartSession(&request, nullptr, nullptr), static_cast<APIRET>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(DosStartSession(nullptr, nullptr, nullptr), static_cast<APIRET>(ERROR_INVALID_PARAMETER));
  // The shortest record still starts, and its missing fields are not read.
  request.Length = STARTDATA_MIN_LENGTH;
  request.PgmName = const_cast<PSZ>("/bin/true");
  request.ObjectBuffer = reinterpret_cast<PSZ>(uintptr_t{1});  // would crash if used
  request.ObjectBuffLen = 100;
  EXPECT_EQ(DosStartSession(&request, nullptr, nullptr), static_cast<APIRET>(NO_ERROR));
  // The start above succeeded and had no detail to report. A failing one is the real trial of the
  // buffer, since the detail would be written through that address if the length were not
  // respected. The directory is missing as well as the file, hence "path not found".
  request.PgmName = const_cast<PSZ>("/no/such/program");
  EXPECT_EQ(DosStartSession(&request, nullptr, nullptr), static_cast<APIRET>(ERROR_PATH_NOT_FOUND));
}

// A program that may be run but not read (mode 0111) is still a program: only
// exec can judge its format, so its text session opens like any other.  Root
// reads every file, so the start is made as an ordinary user.
TEST_F(SessionStartTest, ExecuteOnlyProgramStartsInATerminal) {
  const std::string program = bin + "/execute-only";
  // A copy and not a link as install() makes: changing permissions follows a link and would take
  // the read permission from the helper itself.
  fs::copy_file(helperPath("argv_recorder"), program);
  fs::permissions(program, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec);
  fs::copy_file(helperPath("fake_terminal"), bin + "/xterm");
  fs::permissions(bin + "/xterm", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // mkdtemp() lets only the owner in. The ordinary user the child turns into has to reach the
  // programs and write the records here.
  for (const std::string& directory : {root, home}) fs::permissions(directory, fs::perms::all);

  for (USHORT type : {SSF_TYPE_WINDOWEDVDM, SSF_TYPE_DEFAULT}) {
    SCOPED_TRACE(type);
    forgetRecords();
    // Giving up root cannot be undone, so it happens in a child, and the test process keeps the
    // rights it needs for the clean-up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The order is fixed: once the user id is changed, the process may no longer change its
      // groups. When the tests do not run as root, the first condition already fails and nothing
      // is changed.
      if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(100);
      if (open(program.c_str(), O_RDONLY) >= 0) _exit(101);  // the file must really be unreadable
      // The code travels as the exit status, which keeps eight bits. The codes compared in this
      // way lie below 256, and 100 and 101 tell a failed preparation from a failed start.
      _exit(static_cast<int>(start("execute-only", " x", type)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), static_cast<int>(NO_ERROR));
    ASSERT_TRUE(waitForRecord(terminalRecordPath).has_value());
    std::optional<Record> started = waitForRecord(recordPath);
    ASSERT_TRUE(started.has_value());
    // In a terminal session argv[0] is the full path of the program, because the terminal is
    // handed the resolved file. A direct start passes the name as it was typed.
    EXPECT_EQ(started->argv, (std::vector<std::string>{program, "x"}));
  }
}

// A script that may be run but not read passes exec, and then its
// interpreter cannot read it: it is refused before anything opens, and so is
// a file exec would refuse.  The binary beside them, as unreadable, still
// starts.
TEST_F(SessionStartTest, ExecuteOnlyScriptIsRefused) {
  const std::string binary = bin + "/execute-only";
  fs::copy_file(helperPath("argv_recorder"), binary);
  const std::string script = bin + "/execute-only-script";
  std::ofstream(script) << "#!/bin/sh\nexec " << binary << " \"$@\"\n";
  const std::string garbage = bin + "/execute-only-garbage";
  std::ofstream(garbage) << std::string("\x01\x02garbage bytes\xff", 16);
  const fs::perms executeOnly = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  // Done after the contents are written, because a user other than root could not open the files
  // for writing any more.
  for (const std::string& program : {binary, script, garbage}) fs::permissions(program, executeOnly);
  fs::copy_file(helperPath("fake_terminal"), bin + "/xterm");
  fs::permissions(bin + "/xterm", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  for (const std::string& directory : {root, home}) fs::permissions(directory, fs::perms::all);

  // The unreadable script is refused in a direct session too, although exec itself would accept
  // it. The unreadable garbage is still known as a bad format, and the binary is the proof that
  // being unreadable alone is no reason to refuse.
  const struct {
    const char* name;
    USHORT type;
    APIRET code;
  } rows[] = {
      {"execute-only-script", SSF_TYPE_WINDOWEDVDM, ERROR_ACCESS_DENIED},
      {"execute-only-script", SSF_TYPE_DEFAULT, ERROR_ACCESS_DENIED},
      {"execute-only-script", SSF_TYPE_PM, ERROR_ACCESS_DENIED},
      {"execute-only-garbage", SSF_TYPE_WINDOWEDVDM, ERROR_BAD_EXE_FORMAT},
      {"execute-only", SSF_TYPE_PM, NO_ERROR},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " type " + std::to_string(row.type));
    forgetRecords();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (getuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        _exit(100);
      if (open(script.c_str(), O_RDONLY) >= 0) _exit(101);  // the file must really be unreadable
      _exit(static_cast<int>(start(row.name, " x", row.type)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), static_cast<int>(row.code));
    if (row.code == NO_ERROR) {
      std::optional<Record> started = waitForRecord(recordPath);
      ASSERT_TRUE(started.has_value());
      EXPECT_EQ(started->argv, (std::vector<std::string>{"execute-only", "x"}));
    } else {
      // Neither file exists, so nothing ran at all: no terminal that would have closed again at
      // once, and no interpreter that stumbled over the script.
      EXPECT_EQ(access(terminalRecordPath.c_str(), F_OK), -1);
      EXPECT_EQ(access(recordPath.c_str(), F_OK), -1);
    }
  }
}

TEST_F(SessionStartTest, NoTerminalIsFileNotFound) {
  install("argv_recorder", "argv_recorder");
  // The program is there, but no terminal is on the search path. That gives the same code as a
  // missing program, and a TERMINAL that names nothing to be found does not change it.
  EXPECT_EQ(start("argv_recorder", nullptr, SSF_TYPE_WINDOWEDVDM), static_cast<APIRET>(ERROR_FILE_NOT_FOUND));
  environment.set("TERMINAL", "no-such-terminal");
  EXPECT_EQ(start("argv_recorder", nullptr, SSF_TYPE_DEFAULT), static_cast<APIRET>(ERROR_FILE_NOT_FOUND));
}

// How each kind of terminal is called, and that the program's argv arrives
// word for word through it.
TEST_F(SessionStartTest, TerminalSessionsCallEachTerminalItsWay) {
  const std::string program = install("argv_recorder", "argv_recorder");
  const std::vector<std::string> programArgv = {program, "a b", "c"};
  // Takes the options by value and adds the program's argv: {"-e"} becomes "-e", the path, "a b"
  // and "c". The argument with a space stays one word, so a terminal that joined and split the
  // words again would be noticed.
  auto withProgram = [&](std::vector<std::string> options) {
    options.insert(options.end(), programArgv.begin(), programArgv.end());
    return options;
  };
  fs::create_directories(root + "/elsewhere");
  // Lies outside the search path, so it can be reached only through a TERMINAL that holds a full
  // path.
  fs::create_symlink(helperPath("fake_terminal"), root + "/elsewhere/xterm");

  // The options follow the last part of the terminal's path, so the xterm elsewhere is called like
  // the one on the search path. An unknown name gets "-T" and "-e" with no option for its size. An
  // empty title drops the title option as well, and konsole and xdg-terminal-exec are given no
  // title in any case.
  const struct {
    std::string terminal;  // installed on the search path under this name
    std::string variable;  // $TERMINAL
    USHORT type;
    const char* title;
    std::vector<std::string> expected;  // the terminal's argv after its name
  } rows[] = {
      {"xterm", "", SSF_TYPE_WINDOWEDVDM, "Tarvo Launch",
       withProgram({"-T", "Tarvo Launch", "-maximized", "-e"})},
      {"xterm", "", SSF_TYPE_VDM, "Full", withProgram({"-T", "Full", "-fullscreen", "-e"})},
      {"xterm", "", SSF_TYPE_WINDOWEDVDM, "", withProgram({"-maximized", "-e"})},
      {"gnome-terminal", "", SSF_TYPE_WINDOWEDVDM, "T", withProgram({"--title", "T", "--maximize", "--"})},
      {"xfce4-terminal", "", SSF_TYPE_WINDOWEDVDM, "T", withProgram({"-T", "T", "--maximize", "-x"})},
      {"terminator", "", SSF_TYPE_VDM, "T", withProgram({"-T", "T", "-f", "-u", "-x"})},
      {"kitty", "", SSF_TYPE_WINDOWEDVDM, "T", withProgram({"-T", "T", "--start-as=maximized", "--"})},
      {"foot", "", SSF_TYPE_WINDOWEDVDM, "T", withProgram({"-T", "T", "--maximized"})},
      {"lxterminal", "", SSF_TYPE_VDM, "T", withProgram({"-t", "T", "-e"})},
      {"tilix", "", SSF_TYPE_VDM, "T", withProgram({"-t", "T", "--full-screen", "-e"})},
      {"konsole", "", SSF_TYPE_WINDOWEDVDM, "T", withProgram({"-e"})},
      {"x-terminal-emulator", "", SSF_TYPE_WINDOWEDVDM, "T", withProgram({"-T", "T", "-e"})},
      {"xdg-terminal-exec", "", SSF_TYPE_WINDOWEDVDM, "T", programArgv},
      {"my-terminal", "my-terminal", SSF_TYPE_WINDOWEDVDM, "T", withProgram({"-T", "T", "-e"})},
      {"", root + "/elsewhere/xterm", SSF_TYPE_WINDOWEDVDM, "T",
       withProgram({"-T", "T", "-maximized", "-e"})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.terminal + " " + row.variable + " type " + std::to_string(row.type));
    forgetRecords();
    std::string terminalPath = row.variable;
    // The winner's path is what argv[0] must show. Without a terminal to install, it is the path
    // in the variable.
    if (!row.terminal.empty()) terminalPath = install("fake_terminal", row.terminal);
    if (row.variable.empty())
      environment.unset("TERMINAL");
    else
      environment.set("TERMINAL", row.variable);

    PID processId = 0;
    ASSERT_EQ(start("argv_recorder", " 'a b' c", row.type, &processId, row.title), NO_ERROR);
    std::optional<Record> terminal = waitForRecord(terminalRecordPath);
    std::optional<Record> started = waitForRecord(recordPath);
    ASSERT_TRUE(terminal.has_value());
    ASSERT_TRUE(started.has_value());
    std::vector<std::string> expected = {terminalPath};
    expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    EXPECT_EQ(terminal->argv, expected);
    // The caller gets the id of the terminal, the process that was started for it; the program
    // inside has another one.
    EXPECT_EQ(terminal->pid, static_cast<long>(processId));
    EXPECT_EQ(started->argv, programArgv);
    // Leaves the search path free for the next row, so that only its own terminal can be found
    // there. Installing xterm a second time would also throw if the link were still in place.
    if (!row.terminal.empty()) fs::remove(terminalPath);
  }
}

TEST_F(SessionStartTest, TerminalPreferenceOrder) {
  install("argv_recorder", "argv_recorder");
  const std::string fallback = install("fake_terminal", "xterm");
  const std::string debian = install("fake_terminal", "x-terminal-emulator");
  const std::string chosen = install("fake_terminal", "chosen-terminal");
  const std::string convention = install("fake_terminal", "xdg-terminal-exec");
  // Stays set after the chosen terminal has been removed, so the third round also shows that a
  // TERMINAL that cannot be found is passed over and the search goes on.
  environment.set("TERMINAL", "chosen-terminal");
  // Each row removes the winner of the row before.
  for (const std::string& expected : {convention, chosen, debian, fallback}) {
    SCOPED_TRACE(expected);
    forgetRecords();
    ASSERT_EQ(start("argv_recorder", nullptr, SSF_TYPE_WINDOWEDVDM), NO_ERROR);
    std::optional<Record> terminal = waitForRecord(terminalRecordPath);
    ASSERT_TRUE(terminal.has_value());
    EXPECT_EQ(terminal->argv.at(0), expected);
    // Waits for the program as well, though only the terminal is of interest; otherwise its record
    // could be written late and land after forgetRecords() has cleared the way for the next round.
    ASSERT_TRUE(waitForRecord(recordPath).has_value());
    fs::remove(expected);
  }
}

TEST_F(SessionStartTest, EmptyNameStartsTheCommandInterpreterInATerminal) {
  const std::string shell = install("argv_recorder", "my-shell");
  install("fake_terminal", "xterm");
  environment.set("SHELL", shell);
  for (USHORT type : {SSF_TYPE_DEFAULT, SSF_TYPE_WINDOWEDVDM}) {
    SCOPED_TRACE(type);
    forgetRecords();
    // The inputs are handed to the shell as its arguments, quotes resolved, so "echo hi" arrives
    // as one word. A direct session with an empty name is refused instead, as the table of
    // refusals shows.
    ASSERT_EQ(start("", " -c 'echo hi'", type), NO_ERROR);
    std::optional<Record> terminal = waitForRecord(terminalRecordPath);
    std::optional<Record> started = waitForRecord(recordPath);
    ASSERT_TRUE(terminal.has_value());
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->argv, (std::vector<std::string>{shell, "-c", "echo hi"}));
  }
}

// The default session type looks at the program: desktop entries first, then
// the libraries it links.
TEST_F(SessionStartTest, DefaultTypeChoosesTerminalOrDirect) {
  const std::string text = install("argv_recorder", "text-program");
  const std::string graphical = install("graphical_recorder", "graphical-program");
  // The script runs the text helper, so its start leaves a record in the same file as the others
  // do.
  writeFile(bin + "/script", "#!/bin/sh\nexec " + text + " \"$@\"\n", fs::perms::owner_all);
  install("fake_terminal", "xterm");
  const std::string applications = dataHome + "/applications";

  // An entry decides when its Exec names the program: by name, by quoted path, or behind "env" and
  // its assignments. It does not count when it is hidden, is not an application, runs "sh" with
  // the program as a mere argument, or has the matching Exec in another group. The libraries
  // decide then, and a script, which has none, gets a terminal.
  const struct {
    std::string program;
    std::string desktopEntry;  // written to applications/ when not empty
    bool inTerminal;
  } rows[] = {
      {"text-program", "", true},
      {"graphical-program", "", false},
      {"script", "", true},
      {"text-program", "Exec=text-program %f\nTerminal=false\n", false},
      {"text-program", "Exec=\"" + text + "\" --flag\nTerminal=false\n", false},
      {"text-program", "Exec=env LANG=C text-program\nTerminal=false\n", false},
      {"graphical-program", "Exec=graphical-program\nTerminal=true\n", true},
      {"graphical-program", "Exec=graphical-program\nTerminal=true\nHidden=true\n", false},
      {"graphical-program", "Exec=graphical-program\nTerminal=true\nType=Link\n", false},
      {"script", "Exec=sh -c script\nTerminal=false\n", true},
      {"script", "[Other Group]\nExec=script\nTerminal=false\n", true},
  };
  int entryNumber = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program + " [" + row.desktopEntry + "]");
    forgetRecords();
    std::error_code ignored;
    fs::remove_all(applications, ignored);
    fs::create_directories(applications);
    if (!row.desktopEntry.empty()) {
      // The row gives only the lines that matter and the rest is filled in here.
      // "Type=Application" is left out when the row brings its own type, and a row that opens
      // another group gets an unrelated Exec in the main group, so that the entry is complete but
      // does not name the program.
      const bool hasType = row.desktopEntry.find("Type=") != std::string::npos;
      const bool ownGroup = row.desktopEntry[0] == '[';
      std::ofstream(applications + "/entry" + std::to_string(++entryNumber) + ".desktop")
          << "[Desktop Entry]\nName=Entry\n"
          << (hasType ? "" : "Type=Application\n") << (ownGroup ? "Exec=unrelated\n" : "")
          << row.desktopEntry;
    }
    ASSERT_EQ(start(row.program.c_str(), " x", SSF_TYPE_DEFAULT), NO_ERROR);
    std::optional<Record> started = waitForRecord(recordPath);
    ASSERT_TRUE(started.has_value());
    // The terminal records itself before it runs the program.
    EXPECT_EQ(access(terminalRecordPath.c_str(), F_OK) == 0, row.inTerminal);
    // The inputs have to arrive last whichever way was chosen, also through the script and when
    // the entry's Exec has options of its own.
    EXPECT_EQ(started->argv.back(), "x");
  }
}

// A start remembers what the last program's file said; the file written
// anew in place (the same name and inode) is read again.
TEST_F(SessionStartTest, AProgramRewrittenInPlaceIsDecidedAnew) {
  install("fake_terminal", "xterm");
  // A real file and not a link from install(), because writing through the link would overwrite
  // the helper.
  const std::string changing = bin + "/changing";
  // The first two rows are alike, so the second start may answer from memory. The two after it
  // change the contents each way, and a remembered answer would put the program in the wrong kind
  // of session.
  const struct {
    const char* helper;
    bool inTerminal;
  } rows[] = {{"graphical_recorder", false},
              {"graphical_recorder", false},
              {"argv_recorder", true},
              {"graphical_recorder", false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.helper);
    forgetRecords();
    // The program of the row before may still run from the file, which can
    // be written only once it has ended.
    int fd = -1;
    for (int tries = 0; tries < 1000; ++tries) {
      // Truncating keeps the inode, which a new file under the same name would not. O_CLOEXEC
      // matters because a writable descriptor that leaked into another process would keep the file
      // from being started. Any error but ETXTBSY ends the wait at once, and the tries together
      // last about ten seconds.
      fd = open(changing.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0700);
      if (fd >= 0 || errno != ETXTBSY) break;
      usleep(10000);
    }
    ASSERT_GE(fd, 0) << std::strerror(errno);
    std::ifstream from(helperPath(row.helper), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(from)), std::istreambuf_iterator<char>());
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    // Has to be closed before the start, since exec refuses a file that is open for writing.
    ASSERT_EQ(close(fd), 0);
    fs::permissions(changing, fs::perms::owner_all);
    ASSERT_EQ(start("changing", " x", SSF_TYPE_DEFAULT), NO_ERROR);
    ASSERT_TRUE(waitForRecord(recordPath).has_value());
    EXPECT_EQ(access(terminalRecordPath.c_str(), F_OK) == 0, row.inTerminal);
  }
}

TEST_F(SessionStartTest, DesktopEntriesAreReadAgainWhenTheyChange) {
  install("argv_recorder", "text-program");
  install("fake_terminal", "xterm");
  const std::string applications = dataHome + "/applications";
  auto startsInTerminal = [&]() {
    forgetRecords();
    EXPECT_EQ(start("text-program", nullptr, SSF_TYPE_DEFAULT), NO_ERROR);
    EXPECT_TRUE(waitForRecord(recordPath).has_value());
    return access(terminalRecordPath.c_str(), F_OK) == 0;
  };
  // With no entry in place the program's libraries decide, and the empty state is now what the
  // index remembers. The entry written next must still be noticed.
  EXPECT_TRUE(startsInTerminal());
  fs::create_directories(applications + "/vendor");
  std::ofstream(applications + "/vendor/text.desktop")
      << "[Desktop Entry]\nType=Application\nExec=text-program\nTerminal=false\n";
  EXPECT_FALSE(startsInTerminal());
  // A user's entry with the same id hides the system's.
  fs::create_directories(root + "/user/applications");
  // A subdirectory becomes part of an entry's id, joined with '-': "vendor/text.desktop" has the
  // id "vendor-text.desktop". This file in the user's directory therefore hides that one, although
  // the names and places differ.
  std::ofstream(root + "/user/applications/vendor-text.desktop")
      << "[Desktop Entry]\nType=Application\nExec=text-program\nTerminal=true\n";
  environment.set("XDG_DATA_DIRS", dataHome);
  environment.set("XDG_DATA_HOME", root + "/user");
  EXPECT_TRUE(startsInTerminal());
  // With the user's entry gone, the system's entry of the same id has to come back into force, so
  // hiding must not have dropped it for good.
  fs::remove(root + "/user/applications/vendor-text.desktop");
  EXPECT_FALSE(startsInTerminal());
}

// The index is made once and kept while its directories keep their times,
// also when a time lies ahead of the clock (a clock set back since): a change
// would give the directory the time of the change, so no change can hide
// behind such a time.  An entry slipped in under the old time shows that the
// directories were not read again.
TEST_F(SessionStartTest, DesktopIndexIsKeptWhileItsDirectoriesKeepTheirTimes) {
  install("argv_recorder", "text-program");
  install("fake_terminal", "xterm");
  const std::string applications = dataHome + "/applications";
  const std::string entry = applications + "/text.desktop";
  auto startsInTerminal = [&]() {
    forgetRecords();
    EXPECT_EQ(start("text-program", nullptr, SSF_TYPE_DEFAULT), NO_ERROR);
    EXPECT_TRUE(waitForRecord(recordPath).has_value());
    return access(terminalRecordPath.c_str(), F_OK) == 0;
  };
  auto setTime = [&](time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // Sets the directory's time itself. Each file made or removed in it moves that time, so this
    // has to be the last step before a start.
    ASSERT_EQ(utimensat(AT_FDCWD, applications.c_str(), times, 0), 0);
  };
  const struct {
    const char* what;
    time_t offset;  // of the directory's time from now
  } rows[] = {{"an hour ago", -3600}, {"a day ahead", 86400}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const time_t directoryTime = time(nullptr) + row.offset;
    fs::remove(entry);
    setTime(directoryTime);
    // Builds the index while there is no entry, so the libraries choose a terminal. The time
    // differs from that of the row before, and the old index cannot answer.
    EXPECT_TRUE(startsInTerminal());
    std::ofstream(entry) << "[Desktop Entry]\nType=Application\nExec=text-program\nTerminal=false\n";
    setTime(directoryTime);
    // The entry asks for a start without a terminal, so a terminal here means that the old index
    // answered. The directory's time was put back after the entry was written.
    EXPECT_TRUE(startsInTerminal());
  }
}

// As the desktop backend has it: the index is built in slices while the
// program is idle.  A start before it is complete, or after a directory
// changed, never builds it: it finds the entry named after its program at
// once, and any other entry once the index is built again.
TEST_F(SessionStartTest, WithTheIndexBuiltWhenIdleAStartLooksUpOnlyItsOwnProgram) {
  struct InBackground {
    // The setting belongs to the process. The destructor switches it off even when the test
    // returns early from a failed check, so later tests build their index at the start again.
    InBackground() { platform::buildDesktopIndexWhenIdle(true); }
    ~InBackground() { platform::buildDesktopIndexWhenIdle(false); }
  } inBackground;
  const std::string applications = dataHome + "/applications";
  auto entry = [&](const std::string& file, const std::string& program) {
    install("graphical_recorder", program);
    std::ofstream(applications + "/" + file)
        << "[Desktop Entry]\nType=Application\nExec=" << program << " %U\nTerminal=true\n";
  };
  auto setTime = [&](time_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, applications.c_str(), times, 0), 0);
  };
  // Graphical by its libraries, so only its entry puts it in a terminal.
  auto startsInTerminal = [&](const char* program) {
    forgetRecords();
    EXPECT_EQ(start(program, nullptr, SSF_TYPE_DEFAULT), NO_ERROR);
    EXPECT_TRUE(waitForRecord(recordPath).has_value());
    return access(terminalRecordPath.c_str(), F_OK) == 0;
  };
  auto buildWhenIdle = [] {
    // The limit on the slices turns an index that never completes into a failed check instead of a
    // test that does not end.
    for (int slices = 0; platform::desktopIndexWorkPending() && slices < 100000; ++slices)
      platform::advanceDesktopIndex(1000);
  };
  install("fake_terminal", "xterm");
  entry("named-program.desktop", "named-program");
  entry("org.example.Other.desktop", "other-program");
  // Set after both entries are in place, because writing each of them moved the directory's time.
  setTime(time(nullptr) - 3600);

  EXPECT_TRUE(platform::desktopIndexWorkPending());
  // Works while the index is still unbuilt, because the entry's file is named after the program
  // and can be looked up directly. The other entry has a file name that does not lead to its
  // program, so until the index is built the libraries decide and no terminal opens.
  EXPECT_TRUE(startsInTerminal("named-program"));
  EXPECT_FALSE(startsInTerminal("other-program"));
  buildWhenIdle();
  EXPECT_FALSE(platform::desktopIndexWorkPending());
  EXPECT_TRUE(startsInTerminal("other-program"));

  entry("org.example.Third.desktop", "third-program");
  // Differs from the time set before, and so the index built above counts as out of date.
  setTime(time(nullptr) - 1800);
  EXPECT_FALSE(startsInTerminal("third-program"));
  EXPECT_TRUE(startsInTerminal("other-program"));  // the last index still answers
  // The two starts have noticed the change but have not done the work themselves; it still waits
  // for idle time.
  EXPECT_TRUE(platform::desktopIndexWorkPending());
  buildWhenIdle();
  EXPECT_TRUE(startsInTerminal("third-program"));
}

// An entry can change without its directory changing: edited in place, or a
// link given a new target.  The entry that answers for the program is checked
// itself, so the next start sees the change; the directory keeps its old time
// throughout to show that the directory did not give it away.
TEST_F(SessionStartTest, AnEntryChangedBehindItsDirectoryIsReadAgain) {
  install("argv_recorder", "text-program");
  install("fake_terminal", "xterm");
  const std::string applications = dataHome + "/applications";
  const std::string entry = applications + "/text.desktop";
  const std::string targets = root + "/targets";
  fs::create_directories(targets);
  // "Terminal=true" with two line ends and "Terminal=false" with one both come to 15 characters,
  // so the whole texts are equally long.
  auto entryText = [](bool inTerminal) {
    // Both the same length, so that the size alone does not tell them apart.
    return std::string("[Desktop Entry]\nType=Application\nExec=text-program\n") +
           (inTerminal ? "Terminal=true\n\n" : "Terminal=false\n");
  };
  auto startsInTerminal = [&]() {
    forgetRecords();
    EXPECT_EQ(start("text-program", nullptr, SSF_TYPE_DEFAULT), NO_ERROR);
    EXPECT_TRUE(waitForRecord(recordPath).has_value());
    return access(terminalRecordPath.c_str(), F_OK) == 0;
  };
  const time_t anHourAgo = time(nullptr) - 3600;
  auto setTime = [&](const std::string& path) {
    const struct timespec times[2] = {{anHourAgo, 0}, {anHourAgo, 0}};
    // Sets the time of a link itself and not that of its target, so a link made anew looks as old
    // as the one it replaces. The times of the targets are set by calls of their own.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  };
  // Each change leaves the size and the modification time as they were. What still differs is the
  // file that answers, or, for the edit in place, its status change time, which utimensat() cannot
  // set back.
  const struct {
    const char* what;
    std::function<void()> install;  // a graphical answer
    std::function<void()> change;   // to a text one
  } rows[] = {
      {"edited in place", [&] { writeFile(entry, entryText(false), fs::perms::owner_all); },
       [&] { std::ofstream(entry, std::ios::trunc) << entryText(true); }},
      {"link given a new target",
       [&] {
         writeFile(targets + "/graphical.desktop", entryText(false), fs::perms::owner_all);
         writeFile(targets + "/text.desktop", entryText(true), fs::perms::owner_all);
         setTime(targets + "/graphical.desktop");
         setTime(targets + "/text.desktop");
         fs::create_symlink(targets + "/graphical.desktop", entry);
       },
       [&] {
         fs::remove(entry);
         fs::create_symlink(targets + "/text.desktop", entry);
       }},
      {"link's target replaced",
       [&] {
         writeFile(targets + "/current.desktop", entryText(false), fs::perms::owner_all);
         setTime(targets + "/current.desktop");
         fs::create_symlink(targets + "/current.desktop", entry);
       },
       [&] {
         writeFile(targets + "/next.desktop", entryText(true), fs::perms::owner_all);
         setTime(targets + "/next.desktop");
         // The link itself is not touched: it keeps its target's name, and only the file behind
         // that name is another one. A check of the link alone would see nothing.
         fs::rename(targets + "/next.desktop", targets + "/current.desktop");
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::error_code ignored;
    fs::remove(entry, ignored);
    row.install();
    setTime(entry);
    // Comes after the entry has been put in place, which moved the directory's time. The same is
    // done after the change, so the directory looks the same before both starts.
    setTime(applications);
    EXPECT_FALSE(startsInTerminal());
    row.change();
    setTime(entry);
    setTime(applications);
    EXPECT_TRUE(startsInTerminal());
  }
}

TEST_F(SessionStartTest, TypedCommandReachesTheProgram) {
  install("argv_recorder", "argv_recorder");
  install("fake_terminal", "xterm");
  launchTypedCommand("argv_recorder 'one two' ~/three", 0);
  std::optional<Record> terminal = waitForRecord(terminalRecordPath);
  std::optional<Record> started = waitForRecord(recordPath);
  ASSERT_TRUE(terminal.has_value());
  ASSERT_TRUE(started.has_value());
  // The path in argv[0] shows that the typed command went through a terminal, and the other words
  // that the quotes and '~' were resolved on the way.
  EXPECT_EQ(started->argv, (std::vector<std::string>{bin + "/argv_recorder", "one two", home + "/three"}));
  // The terminal's argv begins with its own path and "-T", so the title is the third word.
  EXPECT_EQ(terminal->argv.at(2), "Tarvo Launch");
  EXPECT_TRUE(platform::shownMessageBoxes().empty());

  launchTypedCommand("no-such-program", 1);
  ASSERT_EQ(platform::shownMessageBoxes().size(), 1u);
  // The number is the code for a file that was not found, the same one that ENOENT is turned into.
  EXPECT_EQ(platform::shownMessageBoxes()[0].text, "TarvoDosStartSession ERROR 2");
}

}  // namespace
