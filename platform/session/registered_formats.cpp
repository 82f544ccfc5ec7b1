/*
 * Tells whether a program file would be taken by one of the formats registered in a directory,
 * judged by its name or its first bytes. The directory's status file is consulted first; then the
 * other entries are read into records and compared until one takes the file. An entry that cannot
 * be read or decoded counts as no match, and so does a directory that cannot be listed.
 */
#include "platform/session/registered_formats.h"

#include <dirent.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/filesys/small_file.h"

namespace platform {
namespace {

// One entry as the kernel lists it: "enabled", then "offset 0", "magic
// 7f454c46..." and "mask ffffff..." in hexadecimal, or "extension .exe".
struct RegisteredFormat {
  bool enabled = false;
  size_t offset = 0;
  std::string magic, mask;  // bytes, decoded
  std::string extension;    // without its dot
};

// Decodes hexadecimal digits into bytes; false on anything else.
bool decodeHex(const std::string& text, std::string& bytes) {
  // Two digits make one byte, so "7f45" gives 0x7f and 0x45, and an odd count is refused.
  if (text.size() % 2 != 0) return false;
  bytes.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return false;
    bytes += static_cast<char>(value);
  }
  return true;
}

// The lines of a small file; none when it cannot be read.
std::vector<std::string> linesOf(const std::string& file) {
  std::string bytes;
  bool cut = false;
  std::vector<std::string> lines;
  if (readSmallFile(file.c_str(), 64 * 1024, &bytes, &cut) != NO_ERROR) return lines;
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The first two words of a line, split at blanks.
void firstTwoWords(const std::string& line, std::string& key, std::string& value) {
  // On a blank line keyStart is npos and the later searches give npos too, so both words come out
  // empty.
  const size_t keyStart = line.find_first_not_of(" \t");
  const size_t keyEnd = line.find_first_of(" \t", keyStart);
  key = keyStart == std::string::npos ? "" : line.substr(keyStart, keyEnd - keyStart);
  const size_t valueStart =
      keyEnd == std::string::npos ? std::string::npos : line.find_first_not_of(" \t", keyEnd);
  const size_t valueEnd =
      valueStart == std::string::npos ? std::string::npos : line.find_first_of(" \t", valueStart);
  value = valueStart == std::string::npos ? "" : line.substr(valueStart, valueEnd - valueStart);
}

bool readFormat(const std::string& file, RegisteredFormat& format) {
  const std::vector<std::string> lines = linesOf(file);
  if (lines.empty()) return false;
  format.enabled = lines[0] == "enabled";
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string key, value;
    firstTwoWords(lines[i], key, value);
    if (key == "offset") format.offset = std::strtoul(value.c_str(), nullptr, 10);
    if (key == "magic" && !decodeHex(value, format.magic)) return false;
    if (key == "mask" && !decodeHex(value, format.mask)) return false;
    if (key == "extension") format.extension = value.empty() || value[0] != '.' ? value : value.substr(1);
  }
  // takes() indexes the mask by the magic's positions, so a shorter mask would be read past its
  // end; an empty one means every bit counts.
  return format.mask.empty() || format.mask.size() == format.magic.size();
}

bool takes(const RegisteredFormat& format, const std::string& path, const unsigned char* head, size_t size) {
  if (!format.enabled) return false;
  // An entry with an extension is decided by the name alone, case included. The dot must come
  // after the last slash: "/opt/a.d/run" has no extension.
  if (!format.extension.empty()) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
           path.compare(dot + 1, std::string::npos, format.extension) == 0;
  }
  // The offset is tested before the subtraction, which would otherwise wrap round. With 128 bytes,
  // offset 120 and a magic of 10, only 8 remain and the entry does not match.
  if (format.magic.empty() || format.offset > size || format.magic.size() > size - format.offset)
    return false;
  for (size_t i = 0; i < format.magic.size(); ++i) {
    const unsigned char mask = format.mask.empty() ? 0xFF : static_cast<unsigned char>(format.mask[i]);
    // The exclusive or leaves the bits that differ, and the mask drops those that do not matter:
    // 0x03 against 0x02 under 0xfe leaves 0, a match.
    if ((head[format.offset + i] ^ static_cast<unsigned char>(format.magic[i])) & mask) return false;
  }
  return true;
}

}  // namespace

bool registeredFormatTakes(const std::string& path, const unsigned char* head, size_t size,
                           const std::string& directory) {
  const std::vector<std::string> status = linesOf(directory + "/status");
  if (status.empty() || status[0] != "enabled") return false;
  DIR* listing = opendir(directory.c_str());
  if (!listing) return false;
  std::vector<std::string> names;
  while (const dirent* item = readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != ".." && name != "status" && name != "register") names.push_back(name);
  }
  (void)closedir(listing);  // read-only listing
  for (const std::string& name : names) {
    // Made anew for each entry, so a field one file leaves out never keeps the value of the one
    // before.
    RegisteredFormat format;
    if (readFormat(directory + "/" + name, format) && takes(format, path, head, size)) return true;
  }
  return false;
}

}  // namespace platform
