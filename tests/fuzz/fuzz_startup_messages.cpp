// Random bytes as what other clients send on the root window: client
// messages of 20 bytes from a few windows, put together, and the text of a
// startup-notification message read.  Besides the sanitizers: a message read
// and written again reads back the same, the pieces of a text join to it,
// and nothing assembled is longer than the limit or holds a NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/session/startup_messages.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::require;

void checkText(std::string_view text) {
  const std::optional<platform::StartupMessage> message = platform::parseStartupMessage(text);
  if (message) {
    std::vector<std::pair<std::string, std::string>> keys(message->keys.begin(), message->keys.end());
    const std::string written = platform::startupMessageText(message->type, keys);
    const std::optional<platform::StartupMessage> again = platform::parseStartupMessage(written);
    require(again.has_value(), "a message written again does not read");
    require(again->type == message->type && again->keys == message->keys, "a message changed on its way");
  }
  const std::string whole(text);
  const std::string upToNul = whole.substr(0, whole.find('\0'));
  std::string joined;
  for (const std::string& piece : platform::startupMessagePieces(whole)) {
    require(piece.size() == 20, "a piece that is not 20 bytes");
    joined += piece;
  }
  require(joined.compare(0, upToNul.size(), upToNul) == 0 &&
              joined.find_first_not_of('\0', upToNul.size()) == std::string::npos &&
              joined.size() > upToNul.size(),
          "the pieces do not join to the text");
}

// Each piece is one byte (the sender's window, and whether it begins a
// message) and 20 bytes of data.
void checkAssembly(std::string_view data) {
  platform::StartupMessageAssembler assembler;
  for (size_t at = 0; at + 21 <= data.size(); at += 21) {
    const unsigned char head = static_cast<unsigned char>(data[at]);
    const std::optional<std::string> text =
        assembler.add(head & 0x07, (head & 0x80) != 0, data.substr(at + 1, 20));
    if (!text) continue;
    require(text->size() <= platform::StartupMessageAssembler::kMaxMessageBytes, "an overlong message");
    require(text->find('\0') == std::string::npos, "a NUL inside a message");
    checkText(*text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkText(bytes);
  checkAssembly(bytes);
  return 0;
}
