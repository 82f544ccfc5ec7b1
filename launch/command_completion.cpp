#include "launch/command_completion.h"

#include <algorithm>
#include <ctime>

#include "platform/api/run_state.h"
#include "platform/filesys/directory_listing.h"
#include "platform/text/utf8_text.h"

CommandCompletion commandCompletion = initialCommandCompletion();
ProgramNameIndex programNameIndex;

namespace {
const bool commandCompletionResets = platform::registerRunStateReset([] {
  commandCompletion = initialCommandCompletion();
  programNameIndex = ProgramNameIndex{};
});
}  // namespace

namespace {

constexpr size_t kCommonPart = std::string::npos;

enum class Quote { none, single, doubled };

// What the word before the cursor asks for.
struct Word {
  enum class Kind { programName, path, nothing } kind = Kind::nothing;
  std::string literal;    // the word up to the cursor as the program gets it, quotes taken away
  bool fromHome = false;  // literal begins with a "~" that stands for the home directory
  Quote quote = Quote::none;
  bool programWord = false;  // the first word: the program's name, taken as it stands
};

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A name that can stand in the field as one word of the command: no
// control characters, and for a program name no blank, which would end it.
bool typeable(std::string_view name, bool programWord) {
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || (programWord && c == ' ')) return false;
  }
  return true;
}

Word programWordOf(std::string_view typed) {
  Word word;
  word.programWord = true;
  if (typed.find_first_of("'\"\\") != std::string_view::npos) return word;  // notFollowed
  word.literal = typed;
  word.fromHome = typed == "~" || startsWith(typed, "~/");
  const bool path = typed.find('/') != std::string_view::npos || startsWith(typed, "~");
  word.kind = path ? Word::Kind::path : Word::Kind::programName;
  return word;
}

// An argument word, read as the session's word splitting reads it, from
// the end of the program name to the cursor.  No value when the cursor
// stands right behind a backslash, whose meaning the next character decides.
std::optional<Word> argumentWordOf(std::string_view text, size_t from, size_t cursor) {
  Word word;
  bool inWord = false;
  size_t start = from;
  for (size_t i = from; i < cursor; ++i) {
    const char c = text[i];
    if (word.quote == Quote::single) {
      if (c == '\'')
        word.quote = Quote::none;
      else
        word.literal += c;
      continue;
    }
    if (word.quote == Quote::doubled) {
      if (c == '"') {
        word.quote = Quote::none;
      } else if (c == '\\') {
        if (i + 1 == cursor) return std::nullopt;
        const char next = text[i + 1];
        if (next == '"' || next == '\\' || next == '$' || next == '`') ++i;
        word.literal += text[i];
      } else {
        word.literal += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t') {
      inWord = false;
      word.literal.clear();
      continue;
    }
    if (!inWord) {
      inWord = true;
      start = i;
    }
    if (c == '\\') {
      if (i + 1 == cursor) return std::nullopt;
      word.literal += text[++i];
    } else if (c == '\'') {
      word.quote = Quote::single;
    } else if (c == '"') {
      word.quote = Quote::doubled;
    } else {
      word.literal += c;
    }
  }
  if (!inWord) return word;  // nothing typed yet: nothing to complete
  const std::string_view typed = text.substr(start, cursor - start);
  word.fromHome = typed == "~" || startsWith(typed, "~/");
  if (word.literal.find('/') != std::string::npos || startsWith(typed, "~")) word.kind = Word::Kind::path;
  return word;
}

// The word the cursor ends.  The program name runs from the first character
// to the first blank after it, as the split rule cuts it.
std::optional<Word> wordBeforeCursor(std::string_view text, size_t cursor) {
  size_t nameEnd = text.size() > 1 ? text.find(' ', 1) : std::string_view::npos;
  if (nameEnd == std::string_view::npos) nameEnd = text.size();
  if (cursor <= nameEnd) {
    Word word = programWordOf(text.substr(0, cursor));
    if (word.literal.empty() && cursor > 0) return std::nullopt;
    return word;
  }
  return argumentWordOf(text, nameEnd, cursor);
}

// rest as it must be typed where the word stands, to give the same bytes.
std::string quoted(std::string_view rest, Quote quote, bool programWord) {
  if (programWord) return std::string(rest);
  std::string out;
  for (char c : rest) {
    switch (quote) {
      case Quote::none:
        if (c == ' ' || c == '\t' || c == '\'' || c == '"' || c == '\\') out += '\\';
        out += c;
        break;
      case Quote::single:
        if (c == '\'')
          out += "'\\''";
        else
          out += c;
        break;
      case Quote::doubled:
        if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
        out += c;
        break;
    }
  }
  return out;
}

struct Match {
  std::string rest;  // the name behind what is typed
  bool isDirectory;
};

bool isRecent(int64_t nanoseconds) {
  constexpr int64_t kRecent = 2'000'000'000;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t clock = int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  return nanoseconds + kRecent >= clock && nanoseconds <= clock + kRecent;
}

void addDirectoryNames(ProgramNameIndex::Directory& directory) {
  std::vector<platform::DirectoryEntry> entries;
  directory.names.clear();
  if (platform::readDirectoryEntries(directory.path.c_str(), true, &entries) != NO_ERROR) return;
  for (platform::DirectoryEntry& entry : entries)
    if (entry.isExecutable && typeable(entry.name, true)) directory.names.push_back(std::move(entry.name));
}

std::vector<Match> pathMatches(const Word& word, const std::string& home) {
  std::string path = word.literal;
  if (word.fromHome) {
    if (home.empty()) return {};
    path = home + path.substr(1);
  }
  const size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string prefix = slash == std::string::npos ? path : path.substr(slash + 1);
  if (directory.empty() || directory[0] != '/') {
    if (home.empty()) return {};
    directory = home + "/" + directory;
  }
  std::vector<platform::DirectoryEntry> entries;
  if (platform::readDirectoryEntries(directory.c_str(), word.programWord, &entries) != NO_ERROR) return {};
  std::sort(
      entries.begin(), entries.end(),
      [](const platform::DirectoryEntry& a, const platform::DirectoryEntry& b) { return a.name < b.name; });
  std::vector<Match> matches;
  for (const platform::DirectoryEntry& entry : entries) {
    if (!startsWith(entry.name, prefix) || !typeable(entry.name, word.programWord)) continue;
    // Hidden names only for a word that asks for them.
    if (entry.name[0] == '.' && (prefix.empty() || prefix[0] != '.')) continue;
    // A program is a program file or a directory on the way to one.
    if (word.programWord && !entry.isDirectory && !entry.isExecutable) continue;
    matches.push_back({entry.name.substr(prefix.size()), entry.isDirectory});
  }
  return matches;
}

std::vector<Match> matchesFor(const Word& word, const std::string& home) {
  if (word.kind != Word::Kind::path) return {};
  // "~" alone: the home directory itself.
  if (word.fromHome && word.literal == "~")
    return home.empty() ? std::vector<Match>{} : std::vector<Match>{{"", true}};
  return pathMatches(word, home);
}

// The longest start that first and last agree on, cut back to a whole
// character.  Of sorted names, that is what all between them agree on too.
std::string commonPart(std::string_view first, std::string_view last) {
  size_t n = 0;
  while (n < first.size() && n < last.size() && first[n] == last[n]) ++n;
  return std::string(first.substr(0, platform::utf8::floor(first, n)));
}

void show(CommandFieldText& field, const std::string& step) {
  CommandCompletion& c = commandCompletion;
  field.text = c.before + step + c.after;
  field.cursor = c.before.size() + step.size();
  c.shownText = field.text;
  c.shownCursor = field.cursor;
}

bool fits(const std::string& step, size_t fieldLimit) {
  const CommandCompletion& c = commandCompletion;
  return c.before.size() + step.size() + c.after.size() <= fieldLimit;
}

bool nameFits(size_t position, size_t fieldLimit) {
  const CommandCompletion& c = commandCompletion;
  return c.before.size() + programNameIndex.names[position].size() - c.nameSkip + c.after.size() <=
         fieldLimit;
}

std::string nameStep(size_t position) {
  return programNameIndex.names[position].substr(commandCompletion.nameSkip);
}

// The next name that fits, from the one shown; at least one does.
CompletionOutcome stepThroughNames(CommandFieldText& field, bool backwards, size_t fieldLimit) {
  CommandCompletion& c = commandCompletion;
  const size_t n = c.nameEnd - c.nameBegin;
  size_t at = c.shownStep == kCommonPart ? (backwards ? 0 : n - 1) : c.shownStep - c.nameBegin;
  do at = backwards ? (at + n - 1) % n : (at + 1) % n;
  while (!nameFits(c.nameBegin + at, fieldLimit));
  c.shownStep = c.nameBegin + at;
  show(field, nameStep(c.shownStep));
  return CompletionOutcome::completed;
}

CompletionOutcome stepThroughMatches(CommandFieldText& field, bool backwards) {
  CommandCompletion& c = commandCompletion;
  const size_t n = c.steps.size();
  if (c.shownStep == kCommonPart)
    c.shownStep = backwards ? n - 1 : 0;
  else
    c.shownStep = backwards ? (c.shownStep + n - 1) % n : (c.shownStep + 1) % n;
  show(field, c.steps[c.shownStep]);
  return CompletionOutcome::completed;
}

// The one match: a directory is entered, anything else is ended (its quote
// closed, a blank behind it) as far as the field has room.
void completeTheOne(CommandFieldText& field, const Match& match, const Word& word, size_t fieldLimit) {
  std::string step = quoted(match.rest, word.quote, word.programWord);
  if (match.isDirectory) {
    show(field, step + "/");
    return;
  }
  const char* close = word.quote == Quote::single ? "'" : word.quote == Quote::doubled ? "\"" : "";
  const bool blankFollows = !commandCompletion.after.empty() && commandCompletion.after[0] == ' ';
  for (const std::string& ending : {std::string(close) + (blankFollows ? "" : " "), std::string(close)}) {
    if (fits(step + ending, fieldLimit)) {
      show(field, step + ending);
      return;
    }
  }
  show(field, step);
}

// The first word from the programs on PATH.  The matches are the run of
// sorted names that begin with what was typed, found by two searches; the
// first and last that fit give the common part, so a Tab costs the same
// with ten programs or sixty thousand.
CompletionOutcome completeProgramName(CommandFieldText& field, const Word& word, size_t fieldLimit,
                                      const std::string& searchPath, const std::string& home) {
  CommandCompletion& c = commandCompletion;
  updateProgramNames(programNameIndex, searchPath, home);
  const std::vector<std::string>& names = programNameIndex.names;
  const std::string_view prefix = word.literal;
  const auto from = std::lower_bound(names.begin(), names.end(), prefix);
  const auto to = std::partition_point(
      from, names.end(), [prefix](const std::string& name) { return startsWith(name, prefix); });
  c.nameSkip = prefix.size();
  size_t first = size_t(from - names.begin()), last = size_t(to - names.begin());
  while (first < last && !nameFits(first, fieldLimit)) ++first;
  while (last > first && !nameFits(last - 1, fieldLimit)) --last;
  if (first == last) {
    c = initialCommandCompletion();
    return CompletionOutcome::noMatch;
  }
  if (last - first == 1) {
    completeTheOne(field, Match{nameStep(first), false}, word, fieldLimit);
    return CompletionOutcome::completed;
  }
  c.stepsNames = true;
  c.nameBegin = first;
  c.nameEnd = last;
  c.namesGeneration = programNameIndex.generation;
  show(field, commonPart(std::string_view(names[first]).substr(prefix.size()),
                         std::string_view(names[last - 1]).substr(prefix.size())));
  return CompletionOutcome::completed;
}

}  // namespace

CommandCompletion initialCommandCompletion() {
  return CommandCompletion{{}, 0, {}, {}, {}, kCommonPart, false, 0, 0, 0, 0};
}

void updateProgramNames(ProgramNameIndex& index, const std::string& searchPath, const std::string& home) {
  if (index.searchPath != searchPath || index.home != home || index.directories.empty()) {
    index = ProgramNameIndex{searchPath, home, {}, {}};
    for (size_t start = 0; start <= searchPath.size();) {
      size_t end = searchPath.find(':', start);
      if (end == std::string::npos) end = searchPath.size();
      const std::string entry = searchPath.substr(start, end - start);
      start = end + 1;
      // As the program's lookup does: no current directory for an empty
      // entry, the home directory for a relative one.
      if (entry.empty()) continue;
      if (entry[0] == '/')
        index.directories.push_back({entry, std::nullopt, {}});
      else if (!home.empty())
        index.directories.push_back({home + "/" + entry, std::nullopt, {}});
    }
  }
  bool changed = false;
  for (ProgramNameIndex::Directory& directory : index.directories) {
    int64_t time = 0;
    if (!platform::queryDirectoryTime(directory.path.c_str(), &time)) {
      if (directory.time || !directory.names.empty()) changed = true;
      directory.time.reset();
      directory.names.clear();
      continue;
    }
    if (directory.time == time) continue;
    addDirectoryNames(directory);
    changed = true;
    // A name added within the same tick of the file system's clock would
    // leave the time as it is: what was read that close to a change is read
    // again next time.
    if (isRecent(time))
      directory.time.reset();
    else
      directory.time = time;
  }
  if (!changed) return;
  static uint64_t lastGeneration = 0;
  index.generation = ++lastGeneration;
  index.names.clear();
  for (const ProgramNameIndex::Directory& directory : index.directories)
    index.names.insert(index.names.end(), directory.names.begin(), directory.names.end());
  std::sort(index.names.begin(), index.names.end());
  index.names.erase(std::unique(index.names.begin(), index.names.end()), index.names.end());
}

CompletionOutcome completeCommand(CommandFieldText& field, size_t fieldLimit, bool backwards,
                                  const std::string& searchPath, const std::string& home) {
  CommandCompletion& c = commandCompletion;
  const bool goesOn = field.text == c.shownText && field.cursor == c.shownCursor;
  if (goesOn && c.stepsNames && c.namesGeneration == programNameIndex.generation)
    return stepThroughNames(field, backwards, fieldLimit);
  if (goesOn && c.steps.size() > 1) return stepThroughMatches(field, backwards);
  c = initialCommandCompletion();

  field.cursor = std::min(field.cursor, field.text.size());
  const std::optional<Word> word = wordBeforeCursor(field.text, field.cursor);
  if (!word) return CompletionOutcome::notFollowed;

  c.before = field.text.substr(0, field.cursor);
  c.after = field.text.substr(field.cursor);
  if (word->kind == Word::Kind::programName)
    return completeProgramName(field, *word, fieldLimit, searchPath, home);
  std::vector<Match> fitting;
  for (Match& m : matchesFor(*word, home)) {
    std::string step = quoted(m.rest, word->quote, word->programWord) + (m.isDirectory ? "/" : "");
    if (!fits(step, fieldLimit)) continue;
    c.steps.push_back(std::move(step));
    fitting.push_back(std::move(m));
  }
  if (fitting.empty()) {
    c = initialCommandCompletion();
    return CompletionOutcome::noMatch;
  }
  if (fitting.size() == 1) {
    completeTheOne(field, fitting.front(), *word, fieldLimit);
    c.steps.clear();
    return CompletionOutcome::completed;
  }
  // Sorted by name, so the first and last give what all agree on.
  show(field, quoted(commonPart(fitting.front().rest, fitting.back().rest), word->quote, word->programWord));
  return CompletionOutcome::completed;
}
