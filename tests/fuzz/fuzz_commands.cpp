// Random bytes as a command typed into the entry field and as a session's
// argument text: the split rule, the start request it makes, and the cutting
// of the argument text into words.  Besides the sanitizers: the name and the
// inputs put together are the command again, the request carries exactly
// them, and words quoted back and split again come back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "launch/typed_command.h"
#include "platform/api/session_manager.h"
#include "platform/session/argument_words.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/recording_session_starter.h"

namespace {

using fuzz_support::require;

platform::RecordingSessionStarter& starter() {
  static platform::RecordingSessionStarter s;
  static bool installed = (platform::setSessionStarter(&s), true);
  (void)installed;
  return s;
}

// Each word in single quotes, a quote inside one as '\''.
std::string quoted(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) {
    if (!text.empty()) text += ' ';
    text += '\'';
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    text += '\'';
  }
  return text;
}

void checkTypedCommand(const std::string& command) {
  const SplitCommand split = splitCommand(command.c_str());
  require(split.programName + split.inputs.value_or("") == command, "the split lost or added bytes");
  if (split.inputs) require(split.inputs->empty() || (*split.inputs)[0] == ' ', "inputs not at a space");

  for (LONG option : {0, 1}) {
    starter().clear();
    launchTypedCommand(command.c_str(), option);
    require(starter().starts().size() == 1, "the command was not started once");
    const platform::RecordedStart& start = starter().starts()[0];
    require(start.PgmName == split.programName, "the request names another program");
    require(start.PgmInputs == split.inputs.value_or(""), "the request carries other inputs");
  }
}

void checkArgumentWords(const std::string& text) {
  for (const char* home : {"", "/home/a b'c"}) {
    const auto words = platform::splitArgumentWords(text, home);
    if (!words) continue;
    for (const std::string& word : *words) require(word.find('\0') == std::string::npos, "a NUL in a word");
    const auto again = platform::splitArgumentWords(quoted(*words), home);
    require(again.has_value() && *again == *words, "quoted words split differently");
    (void)platform::expandHomeInProgramName(text, home);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Both readers take NUL-terminated texts: the input up to its first NUL.
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  // The entry field holds at most 50 characters; the splitter takes any text.
  checkTypedCommand(text);
  checkArgumentWords(text);
  return 0;
}
