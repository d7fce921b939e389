// Paths as the program holds them: UTF-8 text (startupDirectory, fileName), turned into
// file-system paths only where a file is opened, so names in any script open on every platform.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace taxi {

// A file-system path from UTF-8 text.
std::filesystem::path pathFromUtf8(std::string_view utf8);
// And back: a path as UTF-8 text.
std::string utf8FromPath(const std::filesystem::path& path);
// A UTF-8 path as the operator is shown it: with the system's own separators.
std::string displayPath(std::string_view utf8);
// The current directory as UTF-8 text; empty when it cannot be known.
std::string currentDirectoryUtf8();

// The path an environment variable names, or nothing when it is unset or empty. The value is
// the system's own text: UTF-8 outside Windows, the wide environment on Windows (the narrow one
// holds the ANSI code page, which cannot hold every name), so a path in any script reaches the
// file it names.
std::optional<std::filesystem::path> pathFromEnvironment(const char* variable);

}  // namespace taxi
