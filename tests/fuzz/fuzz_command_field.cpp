// Random bytes as the command history file, which any program of the user
// may have written, and as the command field's text and cursor before a run
// of Tabs, over a small tree of programs and directories whose names hold
// blanks, quotes and accented letters.  Besides the sanitizers: the history
// read keeps only lines the field could hold, each once, and reads back the
// same once written; completion never gives the field more than it holds,
// and changes nothing before the cursor or behind it.
#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string>

#include "launch/command_completion.h"
#include "launch/command_history.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using fuzz_support::require;

constexpr size_t kFieldLimit = 50;

struct Tree {
  fuzz_support::ScratchDirectory scratch;
  std::string home = scratch.path + "/home", bin = scratch.path + "/bin";
  Tree() {
    require(mkdir(home.c_str(), 0700) == 0 && mkdir(bin.c_str(), 0700) == 0, "no tree");
    for (const char* d : {"Documents", "Docs and more", "it's", "say \"hi\"", "\xc3\x84rger", "back\\slash",
                          ".hidden", "Documents/inner"})
      require(mkdir((home + "/" + d).c_str(), 0700) == 0, "no directory");
    const unsigned char nothing[] = "";
    for (const char* f : {"Documents/a.txt", "Documents/ab.txt", "caf\xc3\xa9.txt", "x"})
      fuzz_support::writeFile(home + "/" + f, nothing, 0);
    for (const char* p : {"xterm", "xtest-probe", "x y", "\xc3\xa9lan", "tarvo"})
      fuzz_support::writeFile(bin + "/" + p, nothing, 0, 0755);
  }
};

const Tree& tree() {
  static Tree t;
  return t;
}

void checkHistory(std::string_view bytes) {
  const std::vector<std::string> commands = parseCommandHistory(bytes, kFieldLimit);
  require(commands.size() <= commandHistoryLimit, "more commands than are kept");
  std::set<std::string> seen;
  for (const std::string& c : commands) {
    require(!c.empty() && c.size() <= kFieldLimit, "a command the field cannot hold");
    require(c.find('\n') == std::string::npos && c.find('\0') == std::string::npos, "a line break or NUL");
    require(seen.insert(c).second, "a command twice");
  }
  require(parseCommandHistory(formatCommandHistory(commands), kFieldLimit) == commands,
          "the written history reads back otherwise");
}

void checkCompletion(std::string text, size_t cursor, std::string_view keys) {
  const Tree& t = tree();
  text = text.substr(0, text.find('\0'));
  if (text.size() > kFieldLimit) text.resize(kFieldLimit);
  CommandFieldText field{text, text.empty() ? 0 : cursor % (text.size() + 1)};
  commandCompletion = initialCommandCompletion();
  for (char key : keys) {
    const std::string before = field.text.substr(0, field.cursor), after = field.text.substr(field.cursor);
    const bool stepping =
        field.text == commandCompletion.shownText && field.cursor == commandCompletion.shownCursor;
    (void)completeCommand(field, kFieldLimit, (key & 1) != 0, t.bin, t.home);
    require(field.text.size() <= kFieldLimit, "the field got more than it holds");
    require(field.cursor <= field.text.size(), "the cursor is past the text");
    if (!stepping) {
      require(field.text.compare(0, before.size(), before) == 0, "the text before the cursor changed");
      require(field.text.size() >= after.size() &&
                  field.text.compare(field.text.size() - after.size(), after.size(), after) == 0,
              "the text behind the cursor changed");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte: how many Tabs; the next two: the cursor and which of
  // them are Shift+Tabs; all behind them: the history file, and its start
  // the field's text.
  if (size < 3) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkHistory(bytes.substr(3));
  const std::string text(bytes.substr(3, kFieldLimit + 8));
  const char keys[] = {char(data[2]), char(data[2] >> 1), char(data[2] >> 2), char(data[2] >> 3)};
  checkCompletion(text, data[1], std::string_view(keys, 1 + data[0] % 4));
  return 0;
}
