// What the test helpers (tests/helpers/) write about themselves when they
// run, read back: one "key value" line each, values escaped as
// recorder_common.h writes them.
#pragma once

#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace helper_record {

inline std::string helperPath(const std::string& name) {
  return std::string(TARVO_TEST_HELPERS_DIR) + "/" + name;
}

// What a helper wrote about itself (see tests/helpers/recorder_common.h).
struct Record {
  std::vector<std::string> argv;
  std::string cwd;
  long pid = 0;
  long parentPid = 0;
  bool sessionLeader = false;
  std::vector<std::string> descriptors;
  std::string blockedSignals;
  std::string ignoredSignals;
  std::string cpus;  // the CPUs it may run on, as a list
  std::vector<std::string> environment;

  bool hasVariable(const std::string& name) const { return variable(name).has_value(); }
  std::optional<std::string> variable(const std::string& name) const {
    for (const std::string& entry : environment)
      if (entry.rfind(name + "=", 0) == 0) return entry.substr(name.size() + 1);
    return std::nullopt;
  }
};

inline std::string unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    } else {
      out += text[i];
    }
  }
  return out;
}

inline Record parseRecord(const std::string& path) {
  Record record;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : unescape(line.substr(space + 1));
    if (key == "argv") record.argv.push_back(value);
    if (key == "cwd") record.cwd = value;
    if (key == "pid") record.pid = std::stol(value);
    if (key == "ppid") record.parentPid = std::stol(value);
    if (key == "sessionleader") record.sessionLeader = value == "1";
    if (key == "fd") record.descriptors.push_back(value);
    if (key == "sigblk") record.blockedSignals = value;
    if (key == "sigign") record.ignoredSignals = value;
    if (key == "cpus") record.cpus = value;
    if (key == "env") record.environment.push_back(value);
  }
  return record;
}

// Waits (boundedly) for a record file to appear.
inline std::optional<Record> waitForRecord(const std::string& path) {
  for (int i = 0; i < 2000; ++i) {
    if (access(path.c_str(), F_OK) == 0) return parseRecord(path);
    usleep(5000);
  }
  return std::nullopt;
}

}  // namespace helper_record
