#include "platform/text/code_page_text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "platform/text/utf8_text.h"

namespace platform {
namespace {

// Code page 850 through the C library's converter.  Every one of the 256
// bytes has a character there; should the converter be missing, a byte above
// 0x7F shows as U+FFFD rather than as nothing.
std::string fromCodePage850(std::string_view bytes) {
  std::string out;
  const iconv_t converter = iconv_open("UTF-8", "CP850");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    for (char c : bytes)
      out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : utf8::encode(0xFFFD);
    return out;
  }
  // No character of the code page takes more than three bytes in UTF-8.
  std::string buffer(bytes.size() * 3, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* result = buffer.data();
  size_t resultLeft = buffer.size();
  while (inLeft > 0) {
    if (iconv(converter, &in, &inLeft, &result, &resultLeft) != static_cast<size_t>(-1)) break;
    if (errno != EILSEQ && errno != EINVAL) break;
    // A byte the converter has no character for: shown as U+FFFD.
    const std::string replacement = utf8::encode(0xFFFD);
    if (resultLeft < replacement.size()) break;
    result = std::copy(replacement.begin(), replacement.end(), result);
    resultLeft -= replacement.size();
    ++in;
    --inLeft;
  }
  (void)iconv_close(converter);  // nothing of it is kept
  buffer.resize(buffer.size() - resultLeft);
  return buffer;
}

}  // namespace

bool isUtf8Text(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t n = utf8::charLength(text, i);
    if (n == 1 && static_cast<unsigned char>(text[i]) >= 0x80) return false;
    i += n;
  }
  return true;
}

std::string utf8TextOf(std::string_view text) {
  return isUtf8Text(text) ? std::string(text) : fromCodePage850(text);
}

size_t utf8OffsetOf(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  if (isUtf8Text(text)) return offset;
  return fromCodePage850(text.substr(0, offset)).size();
}

}  // namespace platform
