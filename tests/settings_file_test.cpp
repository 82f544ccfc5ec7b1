// "TARVO.CFG": what loading makes of the bytes on disk, and the bytes that
// saving leaves there.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "files/settings.h"
#include "tests/program_files_fixture.h"

// Found by the test macros through Settings' own namespace.
bool operator==(const Settings& a, const Settings& b) {
  return a.sessionOption == b.sessionOption && a.floatInterval == b.floatInterval &&
         a.floatEnabled == b.floatEnabled;
}

// gtest prints a failed comparison through this; without it the message would show the object's
// raw bytes instead of the three values.
void PrintTo(const Settings& s, std::ostream* os) {
  *os << "{" << s.sessionOption << ", " << s.floatInterval << ", " << s.floatEnabled << "}";
}

namespace {

using testing_files::Boxes;
using testing_files::Bytes;
using testing_files::bytesOf;

class SettingsFileTest : public testing_files::ProgramFilesTest {};

// The bytes of s as they lie in memory; EveryValueComesBack puts them through textModeForm to get
// what it expects on disk.
Bytes imageOf(const Settings& s) {
  const unsigned char* image = reinterpret_cast<const unsigned char*>(&s);
  return Bytes(image, image + sizeof s);
}

TEST_F(SettingsFileTest, LoadingTakesTheBytesAsTheyCome) {
  const Settings zero{0, 0, 0};
  const Settings before{-1, -1, -1};
  // A missing file gives 0, 30, 0 whatever was set before. A short file replaces just the bytes it
  // has: with the fields at -1, the fifth byte 7 lands in the lowest byte of floatInterval and
  // makes 0xFFFFFF07, which is -249.
  const struct {
    const char* what;
    std::optional<Bytes> file;  // nothing: no file
    Settings before;
    Settings after;
  } rows[] = {
      {"missing", std::nullopt, zero, {0, 30, 0}},
      {"missing after other values", std::nullopt, before, {0, 30, 0}},
      {"empty", Bytes{}, zero, {0, 0, 0}},
      {"empty keeps what was there", Bytes{}, before, before},
      {"5 bytes", bytesOf({1, 0, 0, 0, 7}), zero, {1, 7, 0}},
      {"5 bytes fill the lowest bytes", bytesOf({1, 0, 0, 0, 7}), before, {1, -249, -1}},
      {"13 bytes for 1, 10, 1", bytesOf({1, 0, 0, 0, 0x0D, 0x0A, 0, 0, 0, 1, 0, 0, 0}), zero, {1, 10, 1}},
      {"a bare LF", bytesOf({1, 0, 0, 0, 0x0A, 0, 0, 0, 1, 0, 0, 0}), zero, {1, 10, 1}},
      {"13 and 26", bytesOf({0, 0, 0, 0, 0x0D, 0, 0, 0, 0x1A, 0, 0, 0}), zero, {0, 13, 26}},
      {"extra bytes ignored", bytesOf({2, 0, 0, 0, 61, 0, 0, 0, 5, 0, 0, 0, 9, 9, 0x1A}), zero, {2, 61, 5}},
      {"values out of range",
       bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 2, 0, 0, 0}),
       zero,
       {-1, INT32_MIN, 2}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Clears the previous row's file, so a row without bytes tests a missing file wherever it
    // stands in the table.
    std::filesystem::remove(programFile("TARVO.CFG"));
    if (row.file) testing_files::writeBytes(programFile("TARVO.CFG"), *row.file);
    platform::forgetShownMessageBoxes();
    settings = row.before;
    loadSettings();
    EXPECT_EQ(settings, row.after);
    // The box belongs to the missing file; an empty or short file loads without one.
    EXPECT_EQ(shownBoxes(), row.file ? Boxes{} : Boxes{testing_files::NO_SETTINGS_BOX});
  }
}

TEST_F(SettingsFileTest, ADirectoryInPlaceOfTheFileIsNotOpenable) {
  std::filesystem::create_directory(programFile("TARVO.CFG"));
  loadSettings();
  EXPECT_EQ(settings, (Settings{0, 30, 0}));
  EXPECT_EQ(shownBoxes(), Boxes{testing_files::NO_SETTINGS_BOX});
}

TEST_F(SettingsFileTest, SavingWritesTheStoredForm) {
  loadSettings();  // no file: the defaults
  saveSettings();
  EXPECT_EQ(testing_files::readBytes(programFile("TARVO.CFG")),
            bytesOf({0, 0, 0, 0, 0x1E, 0, 0, 0, 0, 0, 0, 0}));

  // The 10 is stored as 0x0D 0x0A, so twelve bytes in memory become thirteen on disk.
  settings = {1, 10, 1};
  saveSettings();
  EXPECT_EQ(testing_files::readBytes(programFile("TARVO.CFG")),
            bytesOf({1, 0, 0, 0, 0x0D, 0x0A, 0, 0, 0, 1, 0, 0, 0}));
  // One box in total, from the load at the top; neither save added another.
  EXPECT_EQ(shownBoxes(), Boxes{testing_files::NO_SETTINGS_BOX});
}

TEST_F(SettingsFileTest, EveryValueComesBack) {
  // Each byte value in every position of every field, 13 and 26 included.
  for (unsigned b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    // The product repeats b in all four bytes, so 10 gives 0x0A0A0A0A. For that b the file has 17
    // bytes: the twelve of the image, four 0x0D for the first field and one for the second.
    const LONG v = static_cast<LONG>(b * 0x01010101u);
    const Settings saved{v, static_cast<LONG>(b), static_cast<LONG>(~b)};
    settings = saved;
    saveSettings();
    EXPECT_EQ(testing_files::readBytes(programFile("TARVO.CFG")),
              testing_files::textModeForm(imageOf(saved)));
    // Cleared so that the comparison after loading cannot pass on values left from before the
    // save.
    settings = Settings{};
    loadSettings();
    EXPECT_EQ(settings, saved);
  }
  EXPECT_EQ(shownBoxes(), Boxes{});
}

}  // namespace
