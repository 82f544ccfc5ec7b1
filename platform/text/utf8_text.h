// Whole characters in text that is UTF-8 where it is valid.  A window's text
// holds bytes as the program gives them; where a byte does not start a valid
// UTF-8 sequence it counts as one character, so every text, whatever its
// bytes, splits into characters and no edit cuts a valid sequence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::utf8 {

// The length in bytes of the character that starts at pos (1 for a byte
// that does not start a valid sequence; 0 at the end).
inline size_t charLength(std::string_view s, size_t pos) {
  if (pos >= s.size()) return 0;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  uint8_t b = byte(pos);
  size_t n;
  uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) lo = 0xA0;  // no overlong forms
    if (b == 0xED) hi = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 1;
  }
  if (pos + n > s.size()) return 1;
  if (byte(pos + 1) < lo || byte(pos + 1) > hi) return 1;
  for (size_t i = 2; i < n; ++i)
    if ((byte(pos + i) & 0xC0) != 0x80) return 1;
  return n;
}

inline size_t next(std::string_view s, size_t pos) {
  return pos >= s.size() ? s.size() : pos + charLength(s, pos);
}

// The character boundary at or before pos.
inline size_t floor(std::string_view s, size_t pos) {
  if (pos >= s.size()) return s.size();
  size_t b = 0;
  while (b < pos) {
    size_t n = next(s, b);
    if (n > pos) break;
    b = n;
  }
  return b;
}

// The boundary before the boundary pos (0 at the start).  Only the bytes just
// before pos are read: a valid sequence ending at pos is the character
// there, as a valid sequence never starts inside another one; else the byte
// before pos is a character of its own.
inline size_t previous(std::string_view s, size_t pos) {
  if (pos > s.size()) pos = s.size();
  for (size_t k = 4; k >= 2; --k)
    if (pos >= k && charLength(s, pos - k) == k) return pos - k;
  return pos == 0 ? 0 : pos - 1;
}

inline size_t count(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); i = next(s, i)) ++n;
  return n;
}

// The longest start of s of at most maxBytes bytes that ends on a boundary.
inline size_t prefixWithin(std::string_view s, size_t maxBytes) {
  if (maxBytes >= s.size()) return s.size();
  return floor(s, maxBytes);
}

// A code point as UTF-8; one that cannot be encoded gives U+FFFD.
inline std::string encode(uint32_t cp) {
  std::string out;
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    return encode(0xFFFD);
  }
  return out;
}

}  // namespace platform::utf8
