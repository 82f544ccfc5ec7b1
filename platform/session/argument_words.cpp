/*
 * Cuts an argument text into words in one pass over its bytes, tracking whether a word is open and
 * whether that word is still a bare ~. Quotes and backslashes append to the open word, and only an
 * unquoted blank or tab or the end of the text closes it. A separate function does the home
 * replacement for a program name, which is not split.
 */
#include "platform/session/argument_words.h"

namespace platform {

std::optional<std::vector<std::string>> splitArgumentWords(const std::string& text, const std::string& home) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  // Set while the word so far is exactly an unquoted "~": it is replaced once
  // the word ends or a "/" follows.
  bool tildeOpen = false;

  auto closeTilde = [&](bool followedBySlashOrEnd) {
    if (tildeOpen && followedBySlashOrEnd && !home.empty()) word = home;
    tildeOpen = false;
  };
  auto endWord = [&] {
    // Tests inWord, not word.empty(), so that "" still yields an empty word while runs of blanks
    // yield none.
    if (!inWord) return;
    closeTilde(true);
    words.push_back(word);
    word.clear();
    inWord = false;
  };

  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      endWord();
      ++i;
      continue;
    }
    const bool wordStarts = !inWord;
    inWord = true;
    if (c == '~' && wordStarts) {
      word += c;
      tildeOpen = true;
      ++i;
      continue;
    }
    // With home /home/u, ~/a becomes /home/u/a, while ~x and ~"" keep their ~.
    closeTilde(c == '/');
    if (c == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      word += text[i + 1];
      i += 2;
    } else if (c == '\'') {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) return std::nullopt;
      word.append(text, i + 1, close - i - 1);
      i = close + 1;
    } else if (c == '"') {
      ++i;
      for (;;) {
        if (i >= text.size()) return std::nullopt;
        const char q = text[i];
        if (q == '"') {
          ++i;
          break;
        }
        if (q == '\\' && i + 1 < text.size()) {
          const char next = text[i + 1];
          if (next == '"' || next == '\\' || next == '$' || next == '`') {
            word += next;
            i += 2;
            continue;
          }
        }
        word += q;
        ++i;
      }
    } else {
      word += c;
      ++i;
    }
  }
  endWord();
  return words;
}

std::string expandHomeInProgramName(const std::string& name, const std::string& home) {
  // A bare ~ is returned unchanged here, unlike in splitArgumentWords.
  if (home.empty() || name.rfind("~/", 0) != 0) return name;
  return home + name.substr(1);
}

}  // namespace platform
