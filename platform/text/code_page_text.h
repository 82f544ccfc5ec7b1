// Texts from the original platform's files, shown on a UTF-8 desktop.  Its
// files hold their texts in its code page (850 in Western Europe); a text
// that is not valid UTF-8 is read as code page 850, so that an accented
// caption from such a file shows its letters.  The bytes themselves are never
// changed here: only what is shown, and, at a field's first edit, the whole
// text of that field (see the entry field).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Whether text is valid UTF-8 from its first byte to its last.
bool isUtf8Text(std::string_view text);

// The text as UTF-8: itself when it is valid UTF-8, else read as code page
// 850, every byte one character.
std::string utf8TextOf(std::string_view text);

// Where byte offset of text lies in utf8TextOf(text).
size_t utf8OffsetOf(std::string_view text, size_t offset);

}  // namespace platform
