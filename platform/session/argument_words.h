// Cutting a session's argument text into the words of its argv.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// Splits text the way a shell splits one simple command, and no further:
// blanks and tabs separate words; single quotes keep everything up to the next
// single quote; double quotes keep everything up to the next unescaped double
// quote, a backslash in them escaping only ", \, $ and `; a backslash outside
// quotes takes the next character literally.  Quotes join with what touches
// them, and "" or '' alone make an empty word.  No variables, no commands, no
// wildcards.  A word that is an unquoted ~ or begins with an unquoted ~/ starts
// with home instead of the ~, when home is not empty.  An unclosed quote or a
// trailing backslash gives no words at all.
std::optional<std::vector<std::string>> splitArgumentWords(const std::string& text, const std::string& home);

// A program name with a leading ~/ made to begin with home instead.
std::string expandHomeInProgramName(const std::string& name, const std::string& home);

}  // namespace platform
