// What the scope request says on the session bus and what it reads of the
// answers, apart from any bus: addresses, the scope's unit name, and replies
// whole, cut short and damaged.
#include "platform/session/bus_message.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/session/systemd_scope.h"

namespace {

using platform::BusFraming;
using platform::BusReply;
using platform::BusSocket;

// Each row gives an address and the sockets expected from it, in order, so a refused address is
// one whose list is empty. In the third row the tcp part is skipped, and the escapes %20 and %2c
// come out as a space and a comma.
TEST(BusAddress, OnlyUnixSocketsToConnectToAreTaken) {
  const struct {
    std::string address;
    std::vector<std::pair<std::string, bool>> sockets;  // name, abstract
  } rows[] = {
      {"unix:path=/run/user/1000/bus", {{"/run/user/1000/bus", false}}},
      {"unix:abstract=/tmp/dbus-Xq1,guid=0123abcd", {{"/tmp/dbus-Xq1", true}}},
      {"tcp:host=localhost,port=4;unix:path=/tmp/a%20b%2cc", {{"/tmp/a b,c", false}}},
      {"unix:path=/a;unix:path=/b", {{"/a", false}, {"/b", false}}},
      // Listening forms, other transports, broken escapes and empty names.
      {"unix:tmpdir=/tmp", {}},
      {"unix:dir=/run", {}},
      {"systemd:", {}},
      {"unix:path=/a%2", {}},
      {"unix:path=%zz", {}},
      {"unix:path=", {}},
      {"", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    std::vector<std::pair<std::string, bool>> found;
    for (const BusSocket& socket : platform::busSockets(row.address))
      found.emplace_back(socket.name, socket.abstract);
    // Comparing whole lists also checks the order and that nothing extra was found.
    EXPECT_EQ(found, row.sockets);
  }
}

TEST(BusAddress, TheAuthenticationNamesTheUserInHexDigitsOfItsNumber) {
  // The length is given because the leading NUL would otherwise end the string at once: 1 for the
  // NUL, 14 for "AUTH EXTERNAL ", 8 hex digits and 2 for the line end make 25. The digits spell
  // the characters of "1000", '1' being 31 and '0' being 30.
  EXPECT_EQ(platform::busAuthentication(1000), std::string("\0AUTH EXTERNAL 31303030\r\n", 25));
  EXPECT_EQ(platform::busAuthentication(0), std::string("\0AUTH EXTERNAL 30\r\n", 19));
}

TEST(ScopeUnitName, TheProgramIsEscapedAndCutToFitTheLongestUnitName) {
  EXPECT_EQ(platform::programScopeUnit("/usr/bin/gnome-calculator", 42),
            "app-tarvo-gnome\\x2dcalculator-42.scope");
  // A dot is escaped only where it leads the name; the later one stays.
  EXPECT_EQ(platform::programScopeUnit("/opt/.hidden.app", 7), "app-tarvo-\\x2ehidden.app-7.scope");
  EXPECT_EQ(platform::programScopeUnit("/bin/a\\b:c_d", 1), "app-tarvo-a\\x5cb:c_d-1.scope");
  // Each dash becomes four characters, so 300 of them need 1200. The prefix takes 10 and
  // "-2147483647.scope" 17, which leaves room for at most 57 escapes within 255.
  const std::string unit = platform::programScopeUnit("/bin/" + std::string(300, '-'), 2147483647);
  EXPECT_LE(unit.size(), 255u);
  EXPECT_EQ(unit.rfind("app-tarvo-\\x2d", 0), 0u);
  // The last 21 characters are one whole escape of 4 and the 17 of the suffix, so the number and
  // ".scope" must survive the cut.
  EXPECT_EQ(unit.substr(unit.size() - 21), "\\x2d-2147483647.scope") << "cut between escapes";
}

TEST(BusText, OnlyValidUtf8WithoutNulTravels) {
  EXPECT_TRUE(platform::isBusText("Recorder Élan"));
  EXPECT_TRUE(platform::isBusText(""));
  // 0x82 is a continuation byte with no lead byte before it.
  EXPECT_FALSE(platform::isBusText("Caf\x82"));
  EXPECT_FALSE(platform::isBusText(std::string("a\0b", 3)));
  EXPECT_FALSE(platform::isBusText("\xC0\xAF"));          // overlong
  EXPECT_FALSE(platform::isBusText("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(platform::isBusText("\xF4\x90\x80\x80"));  // past U+10FFFF
  EXPECT_FALSE(platform::isBusText("\xE2\x82"));          // cut short
}

// A reply as a bus writes it, in either byte order: fixed header, fields
// (REPLY_SERIAL, and for an error ERROR_NAME and SIGNATURE "s"), body.
std::vector<uint8_t> reply(bool big, uint8_t type, uint32_t replySerial, const std::string& errorName = "",
                           const std::string& errorText = "") {
  std::vector<uint8_t> m;
  // Padding counts from the start of the message, which is why everything is appended to the one
  // vector.
  auto align = [&](size_t n) {
    while (m.size() % n) m.push_back(0);
  };
  auto u32 = [&](uint32_t v) {
    align(4);
    // For 7 this writes 00 00 00 07 in big-endian order and 07 00 00 00 in little-endian.
    for (int i = 0; i < 4; ++i) m.push_back(uint8_t(v >> (8 * (big ? 3 - i : i))));
  };
  auto text = [&](const std::string& s) {
    // The length leaves out the NUL that follows the text.
    u32(uint32_t(s.size()));
    m.insert(m.end(), s.begin(), s.end());
    m.push_back(0);
  };
  m = {uint8_t(big ? 'B' : 'l'), type, 0, 1};
  u32(0);  // body length, below
  // The reply's own serial, distinct from replySerial, which names the call it answers.
  u32(9);
  u32(0);  // fields length, below
  const size_t fieldsStart = m.size();
  // A field is its code, its value's signature (length, type, NUL) and then the value; each field
  // starts on a multiple of 8.
  m.insert(m.end(), {5, 1, 'u', 0});
  u32(replySerial);
  if (!errorName.empty()) {
    align(8);
    m.insert(m.end(), {4, 1, 's', 0});
    text(errorName);
    align(8);
    // A signature value has a single length byte, not the four of a string, so it is written
    // without text().
    m.insert(m.end(), {8, 1, 'g', 0, 1, 's', 0});
  }
  // Taken before the padding, which belongs to the header but not to the fields' length.
  const size_t fieldsLength = m.size() - fieldsStart;
  align(8);
  const size_t bodyStart = m.size();
  if (!errorName.empty()) text(errorText);
  const size_t bodyLength = m.size() - bodyStart;
  // Both lengths are known only now, so they are patched over the zeros at offsets 4 and 12, in
  // the message's byte order.
  for (int i = 0; i < 4; ++i) {
    m[4 + i] = uint8_t(bodyLength >> (8 * (big ? 3 - i : i)));
    m[12 + i] = uint8_t(fieldsLength >> (8 * (big ? 3 - i : i)));
  }
  return m;
}

TEST(BusReplies, WholeRepliesAreReadInEitherByteOrderAndCutOnesWaitForTheRest) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    const std::vector<uint8_t> answers[] = {
        reply(big, 2, 7),
        reply(big, 3, 8, "org.freedesktop.systemd1.UnitExists", "Unit x.scope already exists.")};
    for (const std::vector<uint8_t>& answer : answers) {
      // Every proper prefix is tried, the empty one included, so a short read at any point must
      // mean waiting and not damage.
      for (size_t cut = 0; cut < answer.size(); ++cut) {
        BusReply read;
        size_t size = 0;
        ASSERT_EQ(platform::readBusMessage(answer.data(), cut, read, size), BusFraming::NeedMore) << cut;
      }
      // With a second message right behind, the size reported must still be that of the first
      // alone.
      std::vector<uint8_t> two = answer;
      two.insert(two.end(), answer.begin(), answer.end());
      BusReply read;
      size_t size = 0;
      ASSERT_EQ(platform::readBusMessage(two.data(), two.size(), read, size), BusFraming::Complete);
      EXPECT_EQ(size, answer.size());
    }
    BusReply error;
    size_t size = 0;
    ASSERT_EQ(platform::readBusMessage(answers[1].data(), answers[1].size(), error, size),
              BusFraming::Complete);
    EXPECT_EQ(error.type, platform::kBusError);
    EXPECT_EQ(error.replySerial, 8u);
    EXPECT_EQ(error.errorName, "org.freedesktop.systemd1.UnitExists");
    EXPECT_EQ(error.errorText, "Unit x.scope already exists.");
  }
}

TEST(BusReplies, DamagedOrOversizedStreamsAreRefused) {
  const std::vector<uint8_t> good = reply(false, 3, 8, "org.example.Error", "text");
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Row> rows;
  // Each row differs from the good message in a single byte, so a refusal can be put down to that
  // byte.
  auto changed = [&](const char* what, size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    rows.push_back({what, bytes});
  };
  changed("byte order", 0, 'x');
  changed("protocol version", 3, 2);
  // Offset 7 is the highest byte of the little-endian body length, so the length becomes over two
  // thousand million. It must be refused at once, not waited for.
  changed("body length past the largest reply", 7, 0x7F);
  changed("fields length past the largest reply", 15, 0x7F);
  // The first field starts at 16: its code there, the signature's length at 17 and its type at 18.
  changed("a field's signature of two types", 17, 2);
  changed("a field of a container type", 18, '(');
  // The error name's characters start at 32 and "org.example.Error" has 17, so its NUL is at 49.
  changed("a string without its NUL", 32 + 17, 'x');
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BusReply read;
    size_t size = 0;
    EXPECT_EQ(platform::readBusMessage(row.bytes.data(), row.bytes.size(), read, size), BusFraming::Bad);
  }
}

TEST(BusCalls, TheScopeCallCarriesItsUnitProcessAndDescription) {
  const std::vector<uint8_t> call = platform::startScopeCall(3, "app-tarvo-xterm-12.scope", 12, "XTerm");
  BusReply read;
  size_t size = 0;
  // The reader for replies serves here to check that the call is framed as one whole message.
  ASSERT_EQ(platform::readBusMessage(call.data(), call.size(), read, size), BusFraming::Complete);
  EXPECT_EQ(size, call.size());
  EXPECT_EQ(read.type, 1);
  EXPECT_EQ(call[2], 0x2) << "no activation";
  const std::string bytes(call.begin(), call.end());
  // Each part is sought with its closing NUL, so a longer string that merely begins with it does
  // not match.
  for (const char* part : {"StartTransientUnit", "ssa(sv)a(sa(sv))", "app-tarvo-xterm-12.scope", "fail",
                           "PIDs", "au", "Description", "XTerm"})
    EXPECT_NE(bytes.find(std::string(part) + '\0'), std::string::npos) << part;
}

}  // namespace
