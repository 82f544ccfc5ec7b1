/*
 * Encodes two D-Bus method calls and the opening authentication line, picks Unix sockets out of an
 * address list, and decodes the header of an incoming message. Marshal appends values to a growing
 * buffer, and methodCall puts a header before a body marshalled on its own. Reader is the
 * counterpart, a cursor whose steps return false when the data runs out or is malformed. Nothing
 * here does input or output or keeps state between calls, so the caller holds the stream's bytes
 * and calls readBusMessage again as more arrive.
 */
#include "platform/session/bus_message.h"

#include <cstring>

#include "platform/text/code_page_text.h"

namespace platform {
namespace {

// No answer to the two calls comes near this; a larger message is not one
// of ours, and the connection is given up rather than buffered without end.
constexpr uint64_t kLargestMessage = 64 * 1024;
constexpr size_t kLongestErrorText = 200;

constexpr uint8_t kMethodCall = 1;
constexpr uint8_t kNoAutoStart = 0x2;
enum HeaderField : uint8_t {
  kPath = 1,
  kInterface = 2,
  kMember = 3,
  kErrorName = 4,
  kReplySerial = 5,
  kDestination = 6,
  kSignature = 8,
};

// Writes values in the wire format, little-endian, each aligned from the
// start of the message as the format asks.
class Marshal {
 public:
  std::vector<uint8_t> bytes;

  void align(size_t boundary) {
    while (bytes.size() % boundary) bytes.push_back(0);
  }
  void byte(uint8_t value) { bytes.push_back(value); }
  void uint32(uint32_t value) {
    align(4);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
  }
  // The length leaves out the closing NUL: "fail" goes out as 4, the four letters and a 0, nine
  // bytes after any padding.
  void text(const std::string& value) {
    uint32(static_cast<uint32_t>(value.size()));
    bytes.insert(bytes.end(), value.begin(), value.end());
    bytes.push_back(0);
  }
  void signature(const std::string& value) {
    byte(static_cast<uint8_t>(value.size()));
    bytes.insert(bytes.end(), value.begin(), value.end());
    bytes.push_back(0);
  }
  // An array's length counts from its first element, after the padding
  // that element's alignment puts before it (present when it is empty too).
  struct Array {
    size_t lengthAt;
    size_t start;
  };
  Array beginArray(size_t elementAlignment) {
    // A placeholder that endArray overwrites once the elements are written; offsets are kept
    // rather than pointers because bytes may reallocate as it grows.
    uint32(0);
    const size_t lengthAt = bytes.size() - 4;
    align(elementAlignment);
    return Array{lengthAt, bytes.size()};
  }
  void endArray(const Array& array) {
    const uint32_t length = static_cast<uint32_t>(bytes.size() - array.start);
    for (int i = 0; i < 4; ++i) bytes[array.lengthAt + i] = static_cast<uint8_t>(length >> (8 * i));
  }
  void field(HeaderField code, const char* type, const std::string& value) {
    // Each header field is a struct of a code and a variant, and structs start on 8-byte
    // boundaries; the variant is its type's signature followed by the value.
    align(8);
    byte(code);
    signature(type);
    if (type[0] == 'g')
      signature(value);
    else
      text(value);
  }
};

std::vector<uint8_t> methodCall(uint32_t serial, uint8_t flags, const std::string& destination,
                                const std::string& path, const std::string& interface,
                                const std::string& member, const std::string& bodySignature,
                                const std::vector<uint8_t>& body) {
  Marshal m;
  m.byte('l');
  m.byte(kMethodCall);
  m.byte(flags);
  m.byte(1);  // protocol version
  m.uint32(static_cast<uint32_t>(body.size()));
  m.uint32(serial);
  // Twelve bytes precede this array, so its length sits at 12 and the first field at 16, the
  // kFixedHeader of readBusMessage.
  const Marshal::Array fields = m.beginArray(8);
  m.field(kPath, "o", path);
  m.field(kInterface, "s", interface);
  m.field(kMember, "s", member);
  m.field(kDestination, "s", destination);
  if (!bodySignature.empty()) m.field(kSignature, "g", bodySignature);
  m.endArray(fields);
  m.align(8);  // the body starts on an 8-byte boundary
  // The body was aligned from its own start, which still holds here because no value needs more
  // than 8-byte alignment.
  m.bytes.insert(m.bytes.end(), body.begin(), body.end());
  return m.bytes;
}

// Reads values of the wire format in either byte order, never past end.
class Reader {
 public:
  Reader(const uint8_t* data, uint64_t end, bool bigEndian) : data_(data), end_(end), big_(bigEndian) {}
  uint64_t at = 0;

  bool align(uint64_t boundary) {
    // Rounds up, so 13 with boundary 8 gives 16. The cursor moves even on failure and may then lie
    // past end_, where end_ - at would wrap, so a caller has to stop reading.
    at = (at + boundary - 1) / boundary * boundary;
    return at <= end_;
  }
  bool skip(uint64_t bytes) {
    if (bytes > end_ - at) return false;
    at += bytes;
    return true;
  }
  bool byte(uint8_t& value) {
    if (at >= end_) return false;
    value = data_[at++];
    return true;
  }
  bool uint32(uint32_t& value) {
    if (!align(4) || end_ - at < 4) return false;
    value = 0;
    // Builds the value from single bytes, so neither the host's byte order nor the alignment of
    // data_ matters.
    for (int i = 0; i < 4; ++i) value |= uint32_t(data_[at + (big_ ? 3 - i : i)]) << (8 * i);
    at += 4;
    return true;
  }
  // A string or object path; when keep is given, at most that much of it
  // is copied.
  bool text(std::string* value, size_t keep = SIZE_MAX) {
    uint32_t length = 0;
    // The length is widened before adding 1 for the NUL, since 0xFFFFFFFF + 1 would wrap to 0 in
    // 32 bits and pass the check.
    if (!uint32(length) || uint64_t(length) + 1 > end_ - at || data_[at + length] != 0) return false;
    if (value) value->assign(reinterpret_cast<const char*>(data_ + at), length < keep ? length : keep);
    at += uint64_t(length) + 1;
    return true;
  }
  bool signature(std::string* value) {
    uint8_t length = 0;
    if (!byte(length) || uint64_t(length) + 1 > end_ - at || data_[at + length] != 0) return false;
    if (value) value->assign(reinterpret_cast<const char*>(data_ + at), length);
    at += uint64_t(length) + 1;
    return true;
  }
  // A value of one basic type; containers do not occur in the header
  // fields a bus sends.
  bool basic(char type) {
    switch (type) {
      case 'y':
        return skip(1);
      case 'n':
      case 'q':
        return align(2) && skip(2);
      case 'b':
      case 'i':
      case 'u':
      case 'h':
        return align(4) && skip(4);
      case 'x':
      case 't':
      case 'd':
        return align(8) && skip(8);
      case 's':
      case 'o':
        return text(nullptr);
      case 'g':
        return signature(nullptr);
      default:
        return false;
    }
  }

 private:
  const uint8_t* data_;
  uint64_t end_;
  bool big_;
};

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An address value with its %XX escapes undone; nothing for a broken escape.
std::optional<std::string> unescapeAddressValue(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    const int high = hexValue(value[i + 1]), low = hexValue(value[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

std::vector<BusSocket> busSockets(const std::string& addresses) {
  std::vector<BusSocket> sockets;
  size_t begin = 0;
  while (begin <= addresses.size()) {
    size_t end = addresses.find(';', begin);
    if (end == std::string::npos) end = addresses.size();
    const std::string address = addresses.substr(begin, end - begin);
    begin = end + 1;
    if (address.rfind("unix:", 0) != 0) continue;
    std::optional<BusSocket> found;
    size_t at = 5;
    while (at <= address.size()) {
      size_t comma = address.find(',', at);
      if (comma == std::string::npos) comma = address.size();
      const std::string pair = address.substr(at, comma - at);
      at = comma + 1;
      const size_t equals = pair.find('=');
      if (equals == std::string::npos) continue;
      const std::string key = pair.substr(0, equals);
      if (key != "path" && key != "abstract") continue;
      std::optional<std::string> value = unescapeAddressValue(pair.substr(equals + 1));
      if (!value || value->empty()) continue;
      // A later path or abstract key in the same address replaces an earlier one, so an address
      // adds at most one socket.
      found = BusSocket{*value, key == "abstract"};
    }
    if (found) sockets.push_back(*found);
  }
  return sockets;
}

std::string busAuthentication(unsigned uid) {
  static const char digits[] = "0123456789abcdef";
  // The length is given because the leading NUL would otherwise end the literal at once; 15 is
  // that NUL plus the 14 characters after it.
  std::string line("\0AUTH EXTERNAL ", 15);
  // Hex of the decimal digits' character codes, not of the number: uid 1000 is sent as 31303030.
  for (char c : std::to_string(uid)) {
    line += digits[static_cast<unsigned char>(c) >> 4];
    line += digits[static_cast<unsigned char>(c) & 0xF];
  }
  return line + "\r\n";
}

std::vector<uint8_t> busHelloCall(uint32_t serial) {
  return methodCall(serial, 0, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "Hello", "", {});
}

std::vector<uint8_t> startScopeCall(uint32_t serial, const std::string& unit, uint32_t pid,
                                    const std::string& description) {
  Marshal body;
  body.text(unit);
  body.text("fail");  // a unit of that name already there is an error, not replaced
  const Marshal::Array properties = body.beginArray(8);
  body.align(8);
  body.text("PIDs");
  // A variant's type comes before its value: au here, so an array of uint32 holding the one pid
  // follows.
  body.signature("au");
  const Marshal::Array pids = body.beginArray(4);
  body.uint32(pid);
  body.endArray(pids);
  body.align(8);
  body.text("Description");
  body.signature("s");
  body.text(description);
  body.endArray(properties);
  const Marshal::Array auxiliary = body.beginArray(8);  // no further units
  body.endArray(auxiliary);
  // No activation: where no manager runs, the bus starts none for us.
  return methodCall(serial, kNoAutoStart, "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                    "org.freedesktop.systemd1.Manager", "StartTransientUnit", "ssa(sv)a(sa(sv))", body.bytes);
}

BusFraming readBusMessage(const uint8_t* data, size_t length, BusReply& reply, size_t& size) {
  constexpr size_t kFixedHeader = 16;
  if (length < kFixedHeader) return BusFraming::NeedMore;
  if ((data[0] != 'l' && data[0] != 'B') || data[3] != 1) return BusFraming::Bad;
  Reader fixed(data, kFixedHeader, data[0] == 'B');
  fixed.at = 4;
  uint32_t bodyLength = 0, serial = 0, fieldsLength = 0;
  (void)fixed.uint32(bodyLength);  // the fixed header is all there: these cannot fail
  (void)fixed.uint32(serial);
  (void)fixed.uint32(fieldsLength);
  // The sums are 64-bit, so lengths near 4 GiB cannot wrap and slip under the limit below. A
  // fields length of 61 gives fieldsEnd 77 and bodyStart 80.
  const uint64_t fieldsEnd = kFixedHeader + uint64_t(fieldsLength);
  const uint64_t bodyStart = (fieldsEnd + 7) / 8 * 8;
  const uint64_t total = bodyStart + bodyLength;
  // Checked before waiting for more, so an oversized message is refused from its first 16 bytes.
  if (total > kLargestMessage) return BusFraming::Bad;
  if (length < total) return BusFraming::NeedMore;

  // Filled apart from the caller's reply, so reply and size are untouched unless the result is
  // Complete.
  BusReply found;
  found.type = data[1];
  std::string bodySignature;
  // Reads from the start of the message, not of the fields, because alignment is counted from
  // there.
  Reader fields(data, fieldsEnd, data[0] == 'B');
  fields.at = kFixedHeader;
  while (fields.at < fieldsEnd) {
    if (!fields.align(8) || fields.at >= fieldsEnd) break;  // padding after the last field is not counted
    uint8_t code = 0;
    std::string type;
    if (!fields.byte(code) || !fields.signature(&type) || type.size() != 1) return BusFraming::Bad;
    // A field with another code, or a known code with an unexpected type, falls through to basic,
    // which steps over it.
    if (code == kErrorName && type == "s") {
      if (!fields.text(&found.errorName, kLongestErrorText)) return BusFraming::Bad;
    } else if (code == kReplySerial && type == "u") {
      if (!fields.uint32(found.replySerial)) return BusFraming::Bad;
    } else if (code == kSignature && type == "g") {
      if (!fields.signature(&bodySignature)) return BusFraming::Bad;
    } else if (!fields.basic(type[0])) {
      return BusFraming::Bad;
    }
  }
  // An error whose first argument is not a string keeps an empty errorText and is still Complete.
  if (found.type == kBusError && !bodySignature.empty() && bodySignature[0] == 's') {
    // Offset 0 of this reader is bodyStart, a multiple of 8, so alignment comes out as in the
    // whole message.
    Reader body(data + bodyStart, bodyLength, data[0] == 'B');
    if (!body.text(&found.errorText, kLongestErrorText)) return BusFraming::Bad;
  }
  reply = found;
  size = static_cast<size_t>(total);
  return BusFraming::Complete;
}

bool isBusText(const std::string& text) {
  // NUL needs its own test because it is valid UTF-8 but ends a D-Bus string. startScopeCall does
  // not check its texts, so a caller has to do it first.
  return text.find('\0') == std::string::npos && isUtf8Text(text);
}

}  // namespace platform
