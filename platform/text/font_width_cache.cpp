#include "platform/text/font_width_cache.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Whole lines only: a last line without its end was cut.
std::vector<std::string_view> linesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    if (end == std::string_view::npos) break;
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

struct Line {
  long width;
  std::string_view key;
};

std::optional<Line> readLine(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos || blank == 0 || blank > 3) return std::nullopt;
  long width = 0;
  for (char c : line.substr(0, blank)) {
    if (c < '0' || c > '9') return std::nullopt;
    width = width * 10 + (c - '0');
  }
  if (width < 1 || blank + 1 >= line.size()) return std::nullopt;
  return Line{width, line.substr(blank + 1)};
}

}  // namespace

// An average letter is about half the pixel size wide, and the widest faces
// about as wide as the size: more than twice the size is a damaged or
// planted line, whose dialogs would be laid out far larger than the screen
// (and than the server can give a window).
std::optional<long> cachedFontWidth(std::string_view text, std::string_view key, int pixelSize) {
  const long most = 2L * std::max(pixelSize, 1);
  for (std::string_view line : linesOf(text)) {
    const std::optional<Line> l = readLine(line);
    if (l && l->key == key && l->width <= most) return l->width;
  }
  return std::nullopt;
}

std::string fontWidthCacheWith(std::string_view text, std::string_view key, long width, size_t most) {
  std::string bytes = std::to_string(width) + " " + std::string(key) + "\n";
  size_t kept = 1;
  for (std::string_view line : linesOf(text)) {
    if (kept >= most) break;
    const std::optional<Line> l = readLine(line);
    if (!l || l->key == key) continue;
    bytes.append(line);
    bytes += '\n';
    ++kept;
  }
  return bytes;
}

}  // namespace platform
