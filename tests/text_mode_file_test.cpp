// The text-mode stream: what is stored for each byte, what a stored file
// reads back as, and that every image survives a save and a load.
#include "files/text_mode_file.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/temp_dir.h"

namespace {

using testing_files::Bytes;
using testing_files::bytesOf;
using testing_files::readBytes;
using testing_files::TempDir;
using testing_files::textModeForm;
using testing_files::writeBytes;

// What a file delivers when read into a buffer larger than its data.
Bytes readAll(const std::string& path, size_t capacity) {
  TextModeFile file;
  EXPECT_TRUE(file.openForReading(path.c_str()));
  Bytes buffer(capacity, 0xEE);
  EXPECT_EQ(file.readItem(buffer.data(), static_cast<ULONG>(buffer.size())), 0u);
  EXPECT_TRUE(file.close());
  return buffer;
}

TEST(TextModeFileTest, ReadingDropsOnlyTheCrOfACrLf) {
  const struct {
    Bytes stored;
    Bytes data;
  } rows[] = {
      {bytesOf({}), bytesOf({})},
      {bytesOf({0x0D, 0x0A}), bytesOf({0x0A})},
      {bytesOf({0x0A}), bytesOf({0x0A})},  // a bare LF, as other writers store it
      {bytesOf({0x0D}), bytesOf({0x0D})},  // a CR at the very end
      {bytesOf({0x0D, 0x41}), bytesOf({0x0D, 0x41})},
      {bytesOf({0x0D, 0x0D, 0x0A}), bytesOf({0x0D, 0x0A})},
      {bytesOf({0x0D, 0x0A, 0x0A}), bytesOf({0x0A, 0x0A})},
      {bytesOf({0x1A, 0x41, 0x1A}), bytesOf({0x1A, 0x41, 0x1A})},  // no end-of-file byte
      {bytesOf({0x00, 0x0D, 0x1A, 0x0D, 0x0A}), bytesOf({0x00, 0x0D, 0x1A, 0x0A})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(row.stored.begin(), row.stored.end())));
    TempDir dir;
    writeBytes(dir.file("f"), row.stored);
    Bytes expected = row.data;
    expected.resize(row.data.size() + 4, 0xEE);  // bytes beyond the data are left alone
    EXPECT_EQ(readAll(dir.file("f"), row.data.size() + 4), expected);
  }
}

// Every byte value, and every pair of the bytes the form treats specially.
Bytes awkwardData() {
  Bytes data;
  for (int b = 0; b < 256; ++b) data.push_back(static_cast<unsigned char>(b));
  const unsigned char special[] = {0x00, 0x0A, 0x0D, 0x1A, 0x41};
  for (unsigned char a : special)
    for (unsigned char b : special) data += Bytes{a, b};
  std::mt19937 random(1620);
  while (data.size() < 20000) {
    data.push_back(static_cast<unsigned char>(random() % 4 == 0 ? special[random() % 5] : random()));
  }
  return data;
}

// A CR LF pair, and a lone CR, at the end of one read of the file and the
// start of the next: the stream reads 4096 bytes at a time.
std::vector<Bytes> boundaryData() {
  std::vector<Bytes> sets;
  for (size_t at : {4094u, 4095u, 4096u}) {
    sets.push_back(Bytes(at, 'x') + bytesOf({0x0A, 'y'}));
    sets.push_back(Bytes(at, 'x') + bytesOf({0x0D, 'y'}));
    sets.push_back(Bytes(at, 'x') + bytesOf({0x0D}));
  }
  return sets;
}

// Saves data in items of itemSize bytes and loads it back the same way.
void expectRoundTrip(const Bytes& data, ULONG itemSize) {
  {
    TempDir dir;
    TextModeFile out;
    ASSERT_TRUE(out.openForWriting(dir.file("f").c_str()));
    for (size_t at = 0; at < data.size(); at += itemSize) {
      const ULONG size = std::min<ULONG>(itemSize, static_cast<ULONG>(data.size() - at));
      ASSERT_EQ(out.writeItem(data.data() + at, size), 1u);
    }
    ASSERT_TRUE(out.close());
    EXPECT_EQ(readBytes(dir.file("f")), textModeForm(data));

    TextModeFile in;
    ASSERT_TRUE(in.openForReading(dir.file("f").c_str()));
    Bytes back(data.size(), 0);
    for (size_t at = 0; at < data.size(); at += itemSize) {
      const ULONG size = std::min<ULONG>(itemSize, static_cast<ULONG>(data.size() - at));
      ASSERT_EQ(in.readItem(back.data() + at, size), 1u);
    }
    unsigned char beyond = 0xEE;
    EXPECT_EQ(in.readItem(&beyond, 1), 0u);
    EXPECT_EQ(beyond, 0xEE);
    EXPECT_TRUE(in.close());
    EXPECT_EQ(back, data);
  }
}

TEST(TextModeFileTest, EveryImageSurvivesASaveAndALoad) {
  const Bytes data = awkwardData();
  // Items of several sizes on both sides, as the program writes fields.
  for (ULONG itemSize : {1u, 4u, 1620u, static_cast<ULONG>(data.size())}) {
    SCOPED_TRACE(itemSize);
    expectRoundTrip(data, itemSize);
  }
  for (const Bytes& set : boundaryData()) {
    SCOPED_TRACE(set.size());
    expectRoundTrip(set, static_cast<ULONG>(set.size()));
  }
}

TEST(TextModeFileTest, OpensFailAsTheyShould) {
  TempDir dir;
  TextModeFile file;
  EXPECT_FALSE(file.openForReading(dir.file("missing").c_str()));
  EXPECT_FALSE(file.openForReading(dir.path().c_str()));
  EXPECT_FALSE(file.openForReading(""));
  EXPECT_FALSE(file.openForWriting(dir.file("no/such/directory").c_str()));
  EXPECT_FALSE(file.openForWriting(""));
  EXPECT_EQ(testing_files::entriesIn(dir.path()), 0u);
}

TEST(TextModeFileTest, AnUnclosedSaveReplacesNothing) {
  TempDir dir;
  const Bytes old = bytesOf({'o', 'l', 'd'});
  writeBytes(dir.file("f"), old);
  {
    TextModeFile file;
    ASSERT_TRUE(file.openForWriting(dir.file("f").c_str()));
    ASSERT_EQ(file.writeItem("new", 3), 1u);
  }
  EXPECT_EQ(readBytes(dir.file("f")), old);
  EXPECT_EQ(testing_files::entriesIn(dir.path()), 1u);
}

}  // namespace
