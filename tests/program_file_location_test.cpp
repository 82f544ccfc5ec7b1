// Where "TARVO.CFG" and "DEFAULT.QP" are read and written: beside the
// executable when the user can write its directory, else in his own
// configuration directory, with the program's directory as the place of a
// sample installed for everyone.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "files/program_directory.h"
#include "files/quick_pick_files.h"
#include "files/settings.h"
#include "launch/quick_pick.h"
#include "platform/filesys/file_system_calls.h"
#include "tests/program_files_fixture.h"
#include "tests/scoped_environment.h"

namespace {

using testing_files::Boxes;
using testing_files::Bytes;
using testing_files::bytesOf;
using testing_files::readBytes;
using testing_files::TempDir;
using testing_files::writeBytes;

// The real calls, except that one directory refuses this user what a
// directory without write permission refuses him (root included, whom the
// permission bits would not stop).
class ReadOnlyDirectory : public platform::FileSystemCalls {
 public:
  // Takes the place of the real calls for as long as the object lives, so only one may exist at a
  // time. The directory is compared as text and must be given without a trailing slash.
  explicit ReadOnlyDirectory(std::string directory) : directory_(std::move(directory)) {
    platform::setFileSystemCalls(this);
  }
  ~ReadOnlyDirectory() override { platform::setFileSystemCalls(nullptr); }

  // Only questions about writing are refused. Reading goes through, since a sample in a read-only
  // directory must still load.
  int faccessat(int dirFd, const char* path, int mode, int flags) override {
    if ((mode & W_OK) != 0 && (path == directory_ || inside(path))) return refuse();
    return FileSystemCalls::faccessat(dirFd, path, mode, flags);
  }
  // Refused on the flag alone, whether or not the file exists.
  int open(const char* path, int flags, mode_t mode) override {
    if ((flags & O_CREAT) != 0 && inside(path)) return refuse();
    // An unnamed temporary file is opened by its directory's name, hence the comparison with the
    // directory itself. All bits of O_TMPFILE are compared because it contains O_DIRECTORY, and a
    // plain open of the directory must pass.
    if ((flags & O_TMPFILE) == O_TMPFILE && path == directory_) return refuse();
    return FileSystemCalls::open(path, flags, mode);
  }
  int mkostemp(char* pathTemplate, int flags) override {
    if (inside(pathTemplate)) return refuse();
    return FileSystemCalls::mkostemp(pathTemplate, flags);
  }
  // The destination decides, for that is the directory that would gain the file.
  int rename(const char* from, const char* to) override {
    if (inside(to)) return refuse();
    return FileSystemCalls::rename(from, to);
  }
  int mkdir(const char* path, mode_t mode) override {
    if (inside(path)) return refuse();
    return FileSystemCalls::mkdir(path, mode);
  }

 private:
  // True only for names directly in the directory. With "/t/p" as the directory, "/t/p/TARVO.CFG"
  // is inside; "/t/p2/x" is not, as no slash follows the prefix, nor is "/t/p/sub/x", which has a
  // further slash.
  bool inside(const std::string& path) const {
    return path.size() > directory_.size() && path.compare(0, directory_.size(), directory_) == 0 &&
           path[directory_.size()] == '/' && path.find('/', directory_.size() + 1) == std::string::npos;
  }
  // Fails as a system call does, with -1 and the reason in errno.
  static int refuse() {
    errno = EACCES;
    return -1;
  }
  std::string directory_;
};

class ProgramFileLocationTest : public testing_files::ProgramFilesTest {
 protected:
  // For a test that needs only one home; the tests with rows make a fresh one for each row, so no
  // file carries over.
  TempDir home;
};

// Each of the three holds 32-bit values, lowest byte first, and the middle one is the float
// interval: 5 here, 42 for the user's file and 7 for the saved one. The number found tells which
// file was read.
const Bytes sampleSettings = bytesOf({1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0});
const Bytes userSettings = bytesOf({0, 0, 0, 0, 42, 0, 0, 0, 0, 0, 0, 0});
const Bytes savedSettings = bytesOf({1, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0});

// Each row loads once and saves once. The load shows which file comes first, and the save shows
// where the file is kept and that the other place is left alone.
TEST_F(ProgramFileLocationTest, SettingsAreReadAndSavedWhereTheUserCanKeepThem) {
  const struct {
    const char* what;
    bool programDirectoryWritable;
    std::optional<std::string> xdgConfigHome;  // relative to home; nothing: unset
    std::optional<Bytes> besideProgram;        // nothing: no file
    std::optional<Bytes> inConfig;
    std::string configDirectory;  // relative to home
    std::optional<Bytes> loaded;  // nothing: the missing-file box and defaults
    bool savedInConfig;
  } rows[] = {
      {"writable: beside the program", true, "/xdg", sampleSettings, std::nullopt, "/xdg/tarvo",
       sampleSettings, false},
      {"writable: the configuration directory is not looked at", true, "/xdg", sampleSettings, userSettings,
       "/xdg/tarvo", sampleSettings, false},
      {"writable: a missing file stays missing", true, "/xdg", std::nullopt, userSettings, "/xdg/tarvo",
       std::nullopt, false},
      {"read-only: the sample, then the user's own file", false, "/xdg", sampleSettings, std::nullopt,
       "/xdg/tarvo", sampleSettings, true},
      {"read-only: the user's file comes first", false, "/xdg", sampleSettings, userSettings, "/xdg/tarvo",
       userSettings, true},
      {"read-only: the user's file alone", false, "/xdg", std::nullopt, userSettings, "/xdg/tarvo",
       userSettings, true},
      {"read-only: no file anywhere", false, "/xdg", std::nullopt, std::nullopt, "/xdg/tarvo", std::nullopt,
       true},
      {"read-only: XDG_CONFIG_HOME unset", false, std::nullopt, sampleSettings, userSettings,
       "/.config/tarvo", userSettings, true},
      {"read-only: a relative XDG_CONFIG_HOME is ignored", false, "relative", sampleSettings, std::nullopt,
       "/.config/tarvo", sampleSettings, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir programDirectory;
    TempDir userHome;
    placeProgramIn(programDirectory.path());
    ScopedEnvironment environment;
    environment.set("HOME", userHome.path());
    std::optional<std::string> xdg = row.xdgConfigHome;
    // A value with a leading slash is meant below this row's home. The one without is passed on as
    // it is, to show that a relative setting is not used.
    if (xdg && (*xdg)[0] == '/') xdg = userHome.path() + *xdg;
    environment.setOrUnset("XDG_CONFIG_HOME", xdg);
    const std::string configDirectory = userHome.path() + row.configDirectory;
    if (row.besideProgram) writeBytes(programFile("TARVO.CFG"), *row.besideProgram);
    // The directory is made here only when the user has a file already; in the other rows that
    // save there, saving has to create it.
    if (row.inConfig) {
      std::filesystem::create_directories(configDirectory);
      writeBytes(configDirectory + "/TARVO.CFG", *row.inConfig);
    }
    // Only the read-only rows install the refusing calls. Being declared last, the object goes
    // first at the end of the row, so the real calls are back before the directories are removed.
    std::optional<ReadOnlyDirectory> readOnly;
    if (!row.programDirectoryWritable) readOnly.emplace(programDirectory.path());

    loadSettings();
    if (row.loaded) {
      EXPECT_EQ(shownBoxes(), Boxes{});
      // Compares the structure byte for byte with the file, as the file is its image in memory.
      EXPECT_EQ(Bytes(reinterpret_cast<const unsigned char*>(&settings), sizeof settings), *row.loaded);
    } else {
      EXPECT_EQ(shownBoxes(), Boxes{testing_files::NO_SETTINGS_BOX});
      // 30 is in none of the three files, so it can only be the default.
      EXPECT_EQ(settings.floatInterval, 30);
    }

    // Loading may have shown the missing-file box; forgetting it leaves only what saving shows.
    platform::forgetShownMessageBoxes();
    // The same values as savedSettings: 1, 7 and 0.
    settings = Settings{1, 7, 0};
    saveSettings();
    EXPECT_EQ(shownBoxes(), Boxes{});
    const std::string savedAt = row.savedInConfig ? configDirectory + "/TARVO.CFG" : programFile("TARVO.CFG");
    EXPECT_EQ(readBytes(savedAt), savedSettings);
    // Where the row had no file beside the program, the comparison below expects that there is
    // still none.
    if (row.savedInConfig) {
      // The sample for everyone is left as it was.
      EXPECT_EQ(readBytes(programFile("TARVO.CFG")), row.besideProgram);
      // A directory made for him is his alone.
      if (!row.inConfig) {
        // 0700, whatever the umask. This is checked only where saving made the directory, since
        // one made by the test has the test's own permissions.
        EXPECT_EQ(std::filesystem::status(configDirectory).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_all);
      }
    } else {
      // With a writable program directory the configuration directory is neither written nor
      // created.
      EXPECT_EQ(readBytes(configDirectory + "/TARVO.CFG"), row.inConfig);
      if (!row.inConfig) {
        EXPECT_FALSE(std::filesystem::exists(configDirectory));
      }
    }
  }
}

TEST_F(ProgramFileLocationTest, TheDefaultQuickPickFileComesFromTheUserFirst) {
  // Files of the table's full size that differ only in their first bytes, which become the first
  // entry's caption.
  Bytes sample(sizeof quickPickTable, 0);
  std::memcpy(sample.data(), "Sample", 6);
  Bytes own(sizeof quickPickTable, 0);
  std::memcpy(own.data(), "Own", 3);
  const struct {
    const char* what;
    bool programDirectoryWritable;
    bool ownFile;
    Bytes loaded;
  } rows[] = {
      {"writable: the file beside the program", true, true, sample},
      {"read-only: the sample", false, false, sample},
      {"read-only: the user's own file", false, true, own},
  };
  // The first row has both files and must take the one beside the program; the last has both and
  // must take the user's. Only the write permission differs between them.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir programDirectory;
    TempDir userHome;
    placeProgramIn(programDirectory.path());
    ScopedEnvironment environment;
    // The home itself serves as the configuration root, so the user's files belong in "tarvo"
    // directly below it.
    environment.set("XDG_CONFIG_HOME", userHome.path());
    writeBytes(programFile("DEFAULT.QP"), sample);
    if (row.ownFile) {
      std::filesystem::create_directories(userHome.file("tarvo"));
      writeBytes(userHome.file("tarvo/DEFAULT.QP"), own);
    }
    std::optional<ReadOnlyDirectory> readOnly;
    if (!row.programDirectoryWritable) readOnly.emplace(programDirectory.path());

    loadDefaultQuickPickFile();
    EXPECT_EQ(shownBoxes(), Boxes{});
    EXPECT_EQ(tableImage(), row.loaded);
  }
}

// Save as starts where "DEFAULT.QP" is kept, so accepting the proposed name
// writes the file that the next start reads; Open starts there too.
TEST_F(ProgramFileLocationTest, TheFileDialogsStartWhereTheDefaultFileIsKept) {
  for (bool writable : {true, false}) {
    SCOPED_TRACE(writable ? "writable program directory" : "read-only program directory");
    TempDir programDirectory;
    TempDir userHome;
    placeProgramIn(programDirectory.path());
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", userHome.path());
    // Filled with 's', so that the sample cannot be mistaken for the table of 'n' saved later.
    writeBytes(programFile("DEFAULT.QP"), Bytes(sizeof quickPickTable, 's'));
    std::optional<ReadOnlyDirectory> readOnly;
    if (!writable) readOnly.emplace(programDirectory.path());
    // The place expected for reading, for saving and for both dialogs.
    const std::string kept = writable ? programFile("DEFAULT.QP") : userHome.file("tarvo/DEFAULT.QP");
    const std::string keptDirectory = kept.substr(0, kept.rfind('/') + 1);

    platform::forgetShownFileDialogs();
    // The first answer cancels the Open dialog; the second, queued below, accepts the proposed
    // name in Save as.
    platform::queueFileDialogAnswer({true, false, {}});
    EXPECT_EQ(openQuickPickFile(HWND_DESKTOP), 0);
    // A dialog shown and cancelled changes nothing on the disk.
    EXPECT_FALSE(std::filesystem::exists(userHome.file("tarvo")));
    std::memset(&quickPickTable, 'n', sizeof quickPickTable);
    // In the read-only case the directory of this name does not exist yet, so saving has to create
    // it.
    platform::queueFileDialogAnswer({true, true, kept});
    saveQuickPickFile(HWND_DESKTOP);
    ASSERT_EQ(platform::shownFileDialogs().size(), 2u);
    // Open proposes a pattern in that directory, while Save as proposes the full name of the
    // default file.
    EXPECT_EQ(platform::shownFileDialogs()[0].initialFullFile, keptDirectory + "*.QP");
    EXPECT_EQ(platform::shownFileDialogs()[1].initialFullFile, kept);

    // Cleared first, so the 'n' bytes can come back only from the file.
    std::memset(&quickPickTable, 0, sizeof quickPickTable);
    loadDefaultQuickPickFile();
    EXPECT_EQ(tableImage(), Bytes(sizeof quickPickTable, 'n'));
    EXPECT_EQ(shownBoxes(), Boxes{});
  }
}

// A packaged install's directory holds defaults that no user, root
// included, ever rewrites; the same program elsewhere (its build tree) keeps
// the files beside itself.
TEST_F(ProgramFileLocationTest, APackagedInstallKeepsItsDirectoryAsDefaults) {
  struct Forget {
    // The installed directory is a setting for the whole process; clearing it in a destructor does
    // so however the test ends.
    ~Forget() { keepInstalledDefaultsIn(nullptr); }
  } forget;
  const struct {
    const char* installedIn;
    const char* programIn;  // below a fresh directory
    bool keptInConfig;
  } rows[] = {
      {"libexec/tarvo", "stage/usr/libexec/tarvo", true},
      {"libexec/tarvo/", "usr/libexec/tarvo", true},
      {"/usr/libexec/tarvo", "stage/usr/libexec/tarvo", true},
      {"lib/x86_64-linux-gnu/tarvo", "usr/lib/x86_64-linux-gnu/tarvo", true},
      {"libexec/tarvo", "build", false},
      {"libexec/tarvo", "usr/libexec/mytarvo", false},
      {"libexec/tarvo", "usr/libexec/tarvo/sub", false},
      {"", "usr/libexec/tarvo", false},
      {"/", "usr/libexec/tarvo", false},
      {nullptr, "usr/libexec/tarvo", false},
  };
  // The program counts as installed when its directory ends with the given one, compared by whole
  // names: "mytarvo" does not match "tarvo", and a directory below the installed one does not
  // match either. Slashes at the ends of the setting make no difference. A null, an empty string
  // or a lone slash matches nothing.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.installedIn ? row.installedIn : "(none)") + " / " + row.programIn);
    // No refusing calls are installed in this test. The directory can be written, so this setting
    // alone sends the files to the configuration directory.
    keepInstalledDefaultsIn(row.installedIn);
    TempDir root;
    TempDir userHome;
    const std::string programDirectory = root.file(row.programIn);
    std::filesystem::create_directories(programDirectory);
    placeProgramIn(programDirectory);
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", userHome.path());
    writeBytes(programFile("TARVO.CFG"), sampleSettings);
    const std::string configDirectory = userHome.file("tarvo");

    // Asked before anything is saved, so the answer cannot depend on the configuration directory
    // being there.
    EXPECT_EQ(settingsDirectory(), row.keptInConfig ? configDirectory : programDirectory);
    loadSettings();
    // Nothing is in the configuration directory yet, so both kinds of row load the file beside the
    // program.
    EXPECT_EQ(Bytes(reinterpret_cast<const unsigned char*>(&settings), sizeof settings), sampleSettings);
    settings = Settings{1, 7, 0};
    EXPECT_TRUE(saveSettings());
    EXPECT_EQ(shownBoxes(), Boxes{});
    if (row.keptInConfig) {
      EXPECT_EQ(readBytes(programFile("TARVO.CFG")), sampleSettings);
      EXPECT_EQ(readBytes(configDirectory + "/TARVO.CFG"), savedSettings);
      // Read from there first from now on.
      settings = Settings{};
      loadSettings();
      // The sample beside the program holds 5, so 7 shows that the saved file came first.
      EXPECT_EQ(settings.floatInterval, 7);
    } else {
      // Outside an installed directory the file beside the program is itself rewritten.
      EXPECT_EQ(readBytes(programFile("TARVO.CFG")), savedSettings);
      EXPECT_FALSE(std::filesystem::exists(configDirectory));
    }
  }
}

// The 240 letters with their slash make 241 characters, and "/tarvo/DEFAULT.QP" adds 17; with the
// home's own path in front, the name is too long for CCHMAXPATH.
TEST_F(ProgramFileLocationTest, ANameThatDoesNotFitIsNoName) {
  const std::string deep = home.path() + "/" + std::string(240, 'x');
  std::filesystem::create_directories(deep);
  ScopedEnvironment environment;
  environment.set("XDG_CONFIG_HOME", deep);
  // With this directory refusing writes, the long configuration path is the one left to be tried.
  const ReadOnlyDirectory readOnly(dir.path());
  char path[CCHMAXPATH];
  EXPECT_FALSE(programFileToWrite("DEFAULT", ".QP", path));
  // The buffer holds an empty string and not a shortened path, which could name some other file.
  EXPECT_STREQ(path, "");
  // No directory is left behind for a file that can have no name.
  EXPECT_FALSE(std::filesystem::exists(deep + "/tarvo"));
}

}  // namespace
