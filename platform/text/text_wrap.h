// Word wrap of a static text (DT_WORDBREAK): the lines a text breaks into at
// a width.  The core lays a message box out by it and the backend draws by
// it, each measuring with its own font, so the box is as high as the lines
// the user sees.  A line ends at a line feed, and otherwise before the word
// that would make it wider than the width; a word wider than the whole width
// is broken between characters.
#pragma once

#include <string_view>
#include <vector>

#include "platform/text/utf8_text.h"

namespace platform {

// measure(text) gives the width of a piece of text in pels.
template <class Measure>
std::vector<std::string_view> wrapText(std::string_view text, long width, Measure measure) {
  std::vector<std::string_view> lines;
  // The longest start of a word that fits the width: at least one character.
  auto fittingPrefix = [&](std::string_view word) {
    size_t end = utf8::charLength(word, 0);
    for (size_t next = end; next < word.size(); next = end) {
      next += utf8::charLength(word, next);
      if (measure(word.substr(0, next)) > width) break;
      end = next;
    }
    return end;
  };
  size_t start = 0;
  while (start <= text.size()) {
    size_t feed = text.find('\n', start);
    std::string_view paragraph =
        text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    // Words of the paragraph onto lines.
    size_t lineStart = 0, lineEnd = 0, i = 0;
    bool empty = true;
    while (i < paragraph.size()) {
      size_t space = paragraph.find(' ', i);
      size_t wordEnd = space == std::string_view::npos ? paragraph.size() : space;
      std::string_view candidate = paragraph.substr(lineStart, wordEnd - lineStart);
      if (empty || measure(candidate) <= width) {
        if (empty && measure(paragraph.substr(i, wordEnd - i)) > width) {
          // A word too wide for any line: as much of it as fits, the rest on.
          size_t cut = i + fittingPrefix(paragraph.substr(i, wordEnd - i));
          lines.push_back(paragraph.substr(i, cut - i));
          lineStart = i = cut;
          continue;
        }
        lineEnd = wordEnd;
        empty = false;
        i = wordEnd + 1;
      } else {
        lines.push_back(paragraph.substr(lineStart, lineEnd - lineStart));
        lineStart = i;
        empty = true;
      }
    }
    if (!empty || lines.empty() || paragraph.empty())
      lines.push_back(empty ? std::string_view{} : paragraph.substr(lineStart, lineEnd - lineStart));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return lines;
}

}  // namespace platform
