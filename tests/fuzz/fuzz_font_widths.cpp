// Random bytes as the font-width cache (in the user's cache directory, which
// any program of the user may write): the first byte the pixel size, the
// second the width to remember, the next line the font's key, the rest the
// file.  Besides the sanitizers: a width read is one a font of that size can
// have; the new cache holds the new width first, whole lines only, at most
// its number of lines, and reads back the width it was written with.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/font_width_cache.h"
#include "tests/fuzz/fuzz_support.h"

using fuzz_support::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int pixelSize = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t end = rest.find('\n');
  if (end == 0 || end == std::string_view::npos) return 0;
  const std::string_view key = rest.substr(0, end), text = rest.substr(end + 1);
  const long most = 2L * std::max(pixelSize, 1);

  if (const std::optional<long> width = platform::cachedFontWidth(text, key, pixelSize))
    require(*width >= 1 && *width <= std::min(most, 999L), "a width no font of this size has");

  const long width = 1 + data[1] % std::min(most, 999L);
  constexpr size_t kMost = 16;
  const std::string cache = platform::fontWidthCacheWith(text, key, width, kMost);
  require(cache.rfind(std::to_string(width) + " " + std::string(key) + "\n", 0) == 0,
          "the new width is not the first line");
  require(!cache.empty() && cache.back() == '\n', "a cache that ends in a cut line");
  require(size_t(std::count(cache.begin(), cache.end(), '\n')) <= kMost, "more lines than kept");
  require(platform::cachedFontWidth(cache, key, pixelSize) == width, "the width written does not read back");
  require(platform::fontWidthCacheWith(cache, key, width, kMost) == cache, "writing again changed the cache");
  return 0;
}
