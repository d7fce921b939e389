#include "files/paths.h"

#include <system_error>

namespace taxi {

namespace fs = std::filesystem;

fs::path pathFromUtf8(std::string_view utf8)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8FromPath(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string currentDirectoryUtf8()
{
    std::error_code error;
    return utf8FromPath(fs::current_path(error));
}

}  // namespace taxi
