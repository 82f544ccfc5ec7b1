/*
 * Turns startup messages into text and 20-byte pieces, and back. On the way out,
 * startupMessageText cleans and quotes the values and startupMessagePieces cuts the text; on the
 * way in, StartupMessageAssembler joins each window's pieces until one holds a NUL, and
 * parseStartupMessage splits the joined text into type and keys. Only the assembler keeps state
 * between calls, so a window's pieces must reach it in the order they were cut.
 */
#include "platform/session/startup_messages.h"

#include <cstdint>

#include "platform/text/code_page_text.h"
#include "platform/text/utf8_text.h"

namespace platform {
namespace {

constexpr size_t kPieceBytes = 20;

// No UTF-8 character is a single byte of 0x80 or more, so a length of 1 there marks a damaged
// byte.
bool isInvalidAt(std::string_view text, size_t pos, size_t length) {
  return length == 1 && static_cast<uint8_t>(text[pos]) >= 0x80;
}

// The value as valid UTF-8 without NULs.
std::string cleanValue(std::string_view value) {
  std::string clean;
  for (size_t pos = 0; pos < value.size();) {
    const size_t length = utf8::charLength(value, pos);
    if (isInvalidAt(value, pos, length))
      clean += "\xEF\xBF\xBD";
    else if (value[pos] != '\0')
      clean.append(value.substr(pos, length));
    pos += length;
  }
  return clean;
}

void appendValue(std::string& text, const std::string& value) {
  if (!value.empty() && value.find_first_of(" \"\\") == std::string::npos) {
    text += value;
    return;
  }
  text += '"';
  for (char c : value) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  text += '"';
}

}  // namespace

std::string startupMessageText(const std::string& type,
                               const std::vector<std::pair<std::string, std::string>>& keys) {
  std::string text = type + ":";
  for (const auto& [key, value] : keys) {
    text += ' ';
    text += key;
    text += '=';
    appendValue(text, cleanValue(value));
  }
  return text;
}

std::vector<std::string> startupMessagePieces(const std::string& text) {
  std::string whole = text.substr(0, text.find('\0'));
  // The NUL tells the assembler that the message is over, so it is added before the cutting: a
  // text of 20 bytes becomes 21 and makes two pieces, the second all NULs.
  whole += '\0';
  std::vector<std::string> pieces;
  for (size_t start = 0; start < whole.size(); start += kPieceBytes) {
    std::string piece = whole.substr(start, kPieceBytes);
    piece.resize(kPieceBytes, '\0');
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

std::optional<StartupMessage> parseStartupMessage(std::string_view text) {
  if (!isUtf8Text(text) || text.find('\0') != std::string_view::npos) return std::nullopt;
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  StartupMessage message;
  message.type = std::string(text.substr(0, colon));
  size_t pos = colon + 1;
  for (;;) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) break;
    const size_t equals = text.find('=', pos);
    // A key without '=' has no value to read: the rest is not a key.
    if (equals == std::string_view::npos) break;
    std::string key(text.substr(pos, equals - pos));
    std::string value;
    bool escaped = false, quoted = false;
    // Quotes may open and close anywhere in a value and are dropped: a"b c"d reads as ab cd. An
    // unquoted space ends the value, and the next round skips it.
    for (pos = equals + 1; pos < text.size(); ++pos) {
      const char c = text[pos];
      if (escaped) {
        value += c;
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        quoted = !quoted;
      } else if (c == ' ' && !quoted) {
        break;
      } else {
        value += c;
      }
    }
    if (escaped || quoted) return std::nullopt;
    // A key given twice keeps its last value.
    message.keys[key] = std::move(value);
  }
  return message;
}

std::optional<std::string> StartupMessageAssembler::add(unsigned long window, bool first,
                                                        std::string_view piece) {
  auto it = partial_.find(window);
  // A piece that does not begin a message belongs to one begun before; with
  // none, it is a stray and goes.
  if (first) {
    // Senders that never finish their messages cannot make the list grow
    // without end.
    if (it == partial_.end() && partial_.size() >= kMaxPartialMessages) partial_.clear();
    // A new beginning discards whatever the same window had left unfinished.
    it = partial_.insert_or_assign(window, std::string()).first;
  } else if (it == partial_.end()) {
    return std::nullopt;
  }
  const size_t end = piece.find('\0');
  it->second.append(piece.substr(0, end));
  // Exactly kMaxMessageBytes still pass. Once the entry is erased, the message's later pieces are
  // strays and are ignored until the window begins anew.
  if (it->second.size() > kMaxMessageBytes) {
    partial_.erase(it);
    return std::nullopt;
  }
  if (end == std::string_view::npos) return std::nullopt;
  std::string text = std::move(it->second);
  partial_.erase(it);
  return text;
}

}  // namespace platform
