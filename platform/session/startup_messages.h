// The messages of startup notification as text, and the 20-byte pieces in
// which the display carries them.  Nothing here talks to a display.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// A message: its type ("new", "change", "remove") and its keys.
struct StartupMessage {
  std::string type;
  std::map<std::string, std::string> keys;
};

// The text of a message: "type:" and each key=value, separated by a space.
// A value holding a space, a double quote or a backslash, or an empty one, is
// quoted, with a backslash before each quote and backslash inside.  Bytes
// that are not UTF-8 become U+FFFD, as a receiver would discard the whole
// message for them, and a NUL, which would end it early, goes.
std::string startupMessageText(const std::string& type,
                               const std::vector<std::pair<std::string, std::string>>& keys);

// The text and its ending NUL cut into pieces of 20 bytes, the data of one
// client message each; the last is filled up with NULs.  The first goes as
// _NET_STARTUP_INFO_BEGIN, the others as _NET_STARTUP_INFO.
std::vector<std::string> startupMessagePieces(const std::string& text);

// Reads a message's text (without its NUL).  Nothing for text that is not
// UTF-8, has no ':', or ends inside a quote or after a backslash: the
// receiver of a damaged message drops it whole.
std::optional<StartupMessage> parseStartupMessage(std::string_view text);

// Puts together the pieces of messages as they come, each sender's window
// apart from the others.  A message longer than this takes is dropped.
class StartupMessageAssembler {
 public:
  static constexpr size_t kMaxMessageBytes = 4096;
  static constexpr size_t kMaxPartialMessages = 64;
  // One client message's 20 bytes from window; first: it came as
  // _NET_STARTUP_INFO_BEGIN.  Returns the message's text when this piece
  // ended it.
  std::optional<std::string> add(unsigned long window, bool first, std::string_view piece);

 private:
  std::map<unsigned long, std::string> partial_;
};

}  // namespace platform
