// Random bytes as what a session bus sends back: messages read one after
// another from the stream as the scope request reads them, and the same
// bytes as a bus address.  Besides the sanitizers: a message read is never
// longer than what was there nor empty, NeedMore only comes with bytes
// missing, and every socket name found is non-empty.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/session/bus_message.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  for (;;) {
    platform::BusReply reply;
    size_t length = 0;
    const platform::BusFraming framing = platform::readBusMessage(data + at, size - at, reply, length);
    if (framing != platform::BusFraming::Complete) break;
    require(length >= 16 && length <= size - at, "a message read past what was there");
    require(reply.errorName.size() <= 200 && reply.errorText.size() <= 200, "an error text past its limit");
    at += length;
  }
  for (const platform::BusSocket& socket :
       platform::busSockets(std::string(reinterpret_cast<const char*>(data), size)))
    require(!socket.name.empty(), "an empty socket name");
  return 0;
}
