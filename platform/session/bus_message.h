// The few D-Bus messages the session manager sends, and what it reads of the
// answers.  Tarvo makes one kind of call on the session bus (a scope for a
// started program), so it speaks that much of the wire protocol itself:
// the authentication lines, two method calls, and the header of a reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One place to connect to, from a bus address: a file name, or a name in
// the abstract namespace.
struct BusSocket {
  std::string name;
  bool abstract = false;
};

// The Unix socket addresses in a D-Bus address list ("unix:path=...;..."),
// in order, their values unescaped; transports other than unix, and listening
// forms (dir=, tmpdir=), are passed over.
std::vector<BusSocket> busSockets(const std::string& addresses);

// The first line of the authentication: a NUL, then EXTERNAL with the uid.
std::string busAuthentication(unsigned uid);

// The bus's own Hello, which every connection sends first.
std::vector<uint8_t> busHelloCall(uint32_t serial);

// The service manager's StartTransientUnit(unit, "fail", [PIDs = [pid],
// Description = description], []), which asks nothing to be started on
// its behalf.  Both texts must be valid UTF-8 without NUL bytes.
std::vector<uint8_t> startScopeCall(uint32_t serial, const std::string& unit, uint32_t pid,
                                    const std::string& description);

// What the reader takes from a message.
struct BusReply {
  uint8_t type = 0;          // 1 call, 2 return, 3 error, 4 signal
  uint32_t replySerial = 0;  // 0 when the message answers nothing
  std::string errorName;     // an error's name
  std::string errorText;     // an error's first string argument, when it has one
};
inline constexpr uint8_t kBusMethodReturn = 2;
inline constexpr uint8_t kBusError = 3;

// Reads the message at the start of data.  Complete: the message is size
// bytes long and reply holds what it says; NeedMore: not all of it is there
// yet; Bad: no message this reader takes (damaged, or larger than a reply
// to these calls can be), after which nothing more on the stream can be
// trusted.
enum class BusFraming { Complete, NeedMore, Bad };
BusFraming readBusMessage(const uint8_t* data, size_t length, BusReply& reply, size_t& size);

// Whether text can travel as a D-Bus string: valid UTF-8, no NUL, no
// surrogates, no code point above U+10FFFF.
bool isBusText(const std::string& text);

}  // namespace platform
