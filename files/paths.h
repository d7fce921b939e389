// Paths as the program holds them: UTF-8 text (startupDirectory, fileName), turned into
// file-system paths only where a file is opened, so names in any script open on every platform.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace taxi {

// A file-system path from UTF-8 text.
std::filesystem::path pathFromUtf8(std::string_view utf8);
// And back: a path as UTF-8 text.
std::string utf8FromPath(const std::filesystem::path& path);
// The current directory as UTF-8 text; empty when it cannot be known.
std::string currentDirectoryUtf8();

}  // namespace taxi
