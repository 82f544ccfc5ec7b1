// The text of the font-width cache (the desktop backend keeps it in the
// user's cache directory): one line a font, "WIDTH KEY\n", the width in
// decimal, at most three digits, and the key saying what decides it.  The
// file is anyone's to damage, so reading it is a pure function of its bytes,
// apart from the toolkit that measures.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The width remembered for key, when a line gives one that a font of this
// pixel size can have.  A damaged line, a last line without its end, or a
// width out of range is passed over (the width is then measured again).
std::optional<long> cachedFontWidth(std::string_view text, std::string_view key, int pixelSize);

// The cache's new text: key's line first, then the well-formed lines of the
// old text for other keys, in their order, up to most lines in all.
std::string fontWidthCacheWith(std::string_view text, std::string_view key, long width, size_t most);

}  // namespace platform
