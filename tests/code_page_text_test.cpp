// Texts of the original platform's code page, shown as UTF-8.
#include "platform/text/code_page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePageTextTest, TextsThatAreNotUtf8AreReadAsCodePage850) {
  const struct {
    std::string bytes, shown;
  } rows[] = {
      {"", ""},
      {"plain ASCII", "plain ASCII"},
      {"Caf\xC3\xA9", "Caf\xC3\xA9"},  // UTF-8 stays as it is
      {"Caf\x82", "Caf\xC3\xA9"},      // code page 850: e acute
      {"\x8Erger \x99l \xE1", "\xC3\x84rger \xC3\x96l \xC3\x9F"},
      {"Caf\x82 \xC3\xA9", "Caf\xC3\xA9 \xE2\x94\x9C\xC2\xAE"},  // one invalid byte: the whole text is 850
      {"\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},                  // the block graphics
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(platform::utf8TextOf(row.bytes), row.shown);
    EXPECT_EQ(platform::isUtf8Text(row.bytes), row.bytes == row.shown);
  }
  // Every byte of the code page is a character of its own, none of them the
  // replacement character.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    SCOPED_TRACE(byte);
    const std::string shown = platform::utf8TextOf(std::string(1, static_cast<char>(byte)));
    EXPECT_TRUE(platform::isUtf8Text(shown));
    EXPECT_GE(shown.size(), 2u);
    EXPECT_NE(shown, "\xEF\xBF\xBD");
  }
}

TEST(CodePageTextTest, OffsetsOfTheBytesInTheTextAsShown) {
  const std::string bytes = "\x8Er\x82";  // "Äré"
  EXPECT_EQ(platform::utf8OffsetOf(bytes, 0), 0u);
  EXPECT_EQ(platform::utf8OffsetOf(bytes, 1), 2u);
  EXPECT_EQ(platform::utf8OffsetOf(bytes, 2), 3u);
  EXPECT_EQ(platform::utf8OffsetOf(bytes, 3), 5u);
  EXPECT_EQ(platform::utf8OffsetOf(bytes, 99), 5u);
  EXPECT_EQ(platform::utf8OffsetOf("Caf\xC3\xA9", 3), 3u);
}

}  // namespace
