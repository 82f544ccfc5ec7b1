#include "platform/session/registered_formats.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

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

bool readFormat(const std::string& file, RegisteredFormat& format) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return false;
  format.enabled = line == "enabled";
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key, value;
    words >> key >> value;
    if (key == "offset") format.offset = std::strtoul(value.c_str(), nullptr, 10);
    if (key == "magic" && !decodeHex(value, format.magic)) return false;
    if (key == "mask" && !decodeHex(value, format.mask)) return false;
    if (key == "extension") format.extension = value.empty() || value[0] != '.' ? value : value.substr(1);
  }
  return format.mask.empty() || format.mask.size() == format.magic.size();
}

bool takes(const RegisteredFormat& format, const std::string& path, const unsigned char* head, size_t size) {
  if (!format.enabled) return false;
  if (!format.extension.empty()) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
           path.compare(dot + 1, std::string::npos, format.extension) == 0;
  }
  if (format.magic.empty() || format.offset > size || format.magic.size() > size - format.offset)
    return false;
  for (size_t i = 0; i < format.magic.size(); ++i) {
    const unsigned char mask = format.mask.empty() ? 0xFF : static_cast<unsigned char>(format.mask[i]);
    if ((head[format.offset + i] ^ static_cast<unsigned char>(format.magic[i])) & mask) return false;
  }
  return true;
}

}  // namespace

bool registeredFormatTakes(const std::string& path, const unsigned char* head, size_t size,
                           const std::string& directory) {
  std::ifstream status(directory + "/status");
  std::string state;
  if (!std::getline(status, state) || state != "enabled") return false;
  DIR* listing = opendir(directory.c_str());
  if (!listing) return false;
  std::vector<std::string> names;
  while (const dirent* item = readdir(listing)) {
    const std::string name = item->d_name;
    if (name != "." && name != ".." && name != "status" && name != "register") names.push_back(name);
  }
  (void)closedir(listing);  // read-only listing
  for (const std::string& name : names) {
    RegisteredFormat format;
    if (readFormat(directory + "/" + name, format) && takes(format, path, head, size)) return true;
  }
  return false;
}

}  // namespace platform
