// The program-directory rule, and the executable's own path it starts from.
#include "files/program_directory.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/api/system_services.h"
#include "platform/filesys/module_name.h"
#include "tests/temp_dir.h"

namespace {

// Follows the path of a file beside the program from a plain string rule to the running
// executable. The table feeds module paths straight to buildProgramFilePath; the fixture tests
// then go through DosQueryModuleName, first with the real answer and then with an override that
// makes the query fail, so that the path the program was started by has to serve. The last test
// checks how such a start path is resolved. The override is global state, which the fixture drops
// after each test.
TEST(ProgramFilePathTest, TheRule) {
  // "DEFAULT.QP" adds 10 characters and makes 260, which leaves no room for the NUL; "TARVO.CF"
  // adds 8 and fits.
  const std::string dir250 = "/" + std::string(248, 'd') + "/";  // 250 characters
  const struct {
    std::string module;
    const char* base;
    const char* extension;
    bool fits;
    std::string path;
  } rows[] = {
      {"C:\\TOOLS\\TARVO.EXE", "TARVO", ".CFG", true, "C:\\TOOLS\\TARVO.CFG"},
      {"D:\\TARVO.EXE", "TARVO", ".CFG", true, "D:\\TARVO.CFG"},
      {"/opt/tarvo/bin/tarvo", "DEFAULT", ".QP", true, "/opt/tarvo/bin/DEFAULT.QP"},
      {"/tarvo", "TARVO", ".CFG", true, "/TARVO.CFG"},
      {"C:TARVO.EXE", "TARVO", ".CFG", true, "C:TARVO.CFG"},
      {"tarvo", "TARVO", ".CFG", true, "TARVO.CFG"},
      {"", "TARVO", ".CFG", true, "TARVO.CFG"},
      {"e:/mixed\\dir/t.exe", "TARVO", ".CFG", true, "e:/mixed\\dir/TARVO.CFG"},
      {"/a:b/c:d/tarvo", "TARVO", ".CFG", true, "/a:b/c:d/TARVO.CFG"},
      {"/bin/tarvo", "DEFAULT", "QP", true, "/bin/DEFAULT.QP"},
      {"/bin/tarvo", "DEFAULT", "", true, "/bin/DEFAULT"},
      {dir250 + "tarvo", "TARVO", ".CF", true, dir250 + "TARVO.CF"},  // 259 characters
      {dir250 + "tarvo", "DEFAULT", ".QP", false, ""},                // 260 would not fit
  };
  // What follows the last separator is replaced. Slash and backslash both separate, and a drive's
  // colon does when nothing else follows it, so "C:TARVO.EXE" keeps "C:". An extension without a
  // dot is given one, and an empty one adds nothing.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.module);
    char path[CCHMAXPATH];
    // Filling the buffer first shows up a path that was not written or not ended; a name that does
    // not fit must leave an empty string.
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(buildProgramFilePath(row.module.c_str(), row.base, row.extension, path), row.fits);
    EXPECT_EQ(std::string(path), row.path);
  }
}

std::string thisExecutable() {
  char link[PATH_MAX];
  // readlink writes no NUL, so the string's end comes from the returned length. A failure returns
  // -1, which is raised to 0 below and does not turn into a huge size.
  const ssize_t length = readlink("/proc/self/exe", link, sizeof link);
  EXPECT_GT(length, 0);
  return std::string(link, static_cast<size_t>(std::max<ssize_t>(length, 0)));
}

// The file's directory is the executable's, however the path was spelt.
void expectBesideThisExecutable(const char* path, const char* name) {
  const std::filesystem::path file(path);
  EXPECT_EQ(file.filename(), name);
  EXPECT_EQ(std::filesystem::weakly_canonical(file.parent_path()),
            std::filesystem::weakly_canonical(std::filesystem::path(thisExecutable()).parent_path()));
}

class ModuleNameTest : public ::testing::Test {
 protected:
  // The override is given by pointer to a test's local variable and holds for the whole process,
  // so it must not outlast the test.
  void TearDown() override { platform::overrideModuleName(nullptr); }
};

TEST_F(ModuleNameTest, TheExecutablesOwnDirectory) {
  char module[CCHMAXPATH];
  ASSERT_EQ(DosQueryModuleName(0, sizeof module, module), NO_ERROR);
  EXPECT_EQ(std::string(module), thisExecutable());

  char path[CCHMAXPATH];
  ASSERT_TRUE(programFilePath("TARVO", ".CFG", path));
  // The + 1 keeps the slash at the end of the directory.
  EXPECT_EQ(std::string(path), thisExecutable().substr(0, thisExecutable().rfind('/') + 1) + "TARVO.CFG");
}

TEST_F(ModuleNameTest, NothingIsCutToFit) {
  const struct {
    HMODULE module;
    ULONG size;
    APIRET rc;
  } rows[] = {{0, 2, ERROR_FILENAME_EXCED_RANGE}, {7, CCHMAXPATH, ERROR_INVALID_HANDLE}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    // The old text must be gone after a failure, so that a caller who ignores the return code does
    // not take it for a path.
    char module[CCHMAXPATH] = "untouched";
    EXPECT_EQ(DosQueryModuleName(row.module, row.size, module), row.rc);
    EXPECT_EQ(std::string(module), "");
  }
}

TEST_F(ModuleNameTest, WhenTheQueryFailsTheStartingPathIsUsed) {
  const platform::ModuleNameOverride rows[] = {
      {true, {}},                                       // the system cannot tell
      {false, "/" + std::string(300, 'd') + "/tarvo"},  // too long for the buffer
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path.size());
    platform::overrideModuleName(&row);
    char path[CCHMAXPATH];
    ASSERT_TRUE(programFilePath("DEFAULT", ".QP", path));
    // The start path may be written in another way than the link in /proc, so directories are
    // compared and not strings.
    expectBesideThisExecutable(path, "DEFAULT.QP");
  }

  // An override that fits is taken as it stands, though no such directory need exist. This also
  // shows that the rows above got their result from the failed query and not from an override
  // without effect.
  const platform::ModuleNameOverride placed{false, "/some/where/tarvo"};
  platform::overrideModuleName(&placed);
  char path[CCHMAXPATH];
  ASSERT_TRUE(programFilePath("DEFAULT", ".QP", path));
  EXPECT_EQ(std::string(path), "/some/where/DEFAULT.QP");
}

// The start path stands for the program's file only where it names that
// file: never the current directory for a name found on the search path, and
// never a link's directory.
TEST(InvocationPathTest, TheStartingPathIsTheFileItself) {
  namespace fs = std::filesystem;
  testing_files::TempDir dir;
  const fs::path root = dir.path();
  fs::create_directories(root / "real");
  fs::create_directories(root / "links");
  testing_files::writeBytes(dir.file("real/tarvo"), {});
  // The link lies in another directory than the file, so a result taken from the link's own
  // directory would differ.
  fs::create_symlink(root / "real/tarvo", root / "links/tarvo");
  // The temporary directory may itself be reached through a link, so the expected path is resolved
  // too.
  const std::string real = fs::canonical(root / "real/tarvo").string();
  // fs::relative resolves links before it compares, so this names real/tarvo as seen from the
  // current directory.
  const std::string relative = fs::relative(root / "links/tarvo", fs::current_path()).string();
  const std::string longName = "/" + std::string(300, 'd') + "/tarvo";
  const struct {
    std::string first;
    APIRET rc;
    std::string path;
  } rows[] = {
      {real, NO_ERROR, real},
      {(root / "links/tarvo").string(), NO_ERROR, real},  // through the link
      {relative, NO_ERROR, real},                         // against the current directory
      {"tarvo", ERROR_FILE_NOT_FOUND, ""},                // found on the search path
      {(root / "real/gone").string(), ERROR_FILE_NOT_FOUND, ""},
      {"", ERROR_FILE_NOT_FOUND, ""},
      {longName, ERROR_FILE_NOT_FOUND, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.first);
    char module[CCHMAXPATH] = "untouched";
    // Every failing row must report file not found and also empty the buffer, which starts out as
    // "untouched".
    EXPECT_EQ(platform::resolveInvocationPath(row.first, sizeof module, module), row.rc);
    EXPECT_EQ(std::string(module), row.path);
  }
}

}  // namespace
