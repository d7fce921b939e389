#include "files/paths.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace taxi {

namespace fs = std::filesystem;

fs::path pathFromUtf8(std::string_view utf8)
{
    // A path built from plain char would be read in the ANSI code page on Windows.
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string utf8FromPath(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string displayPath(std::string_view utf8) { return utf8FromPath(pathFromUtf8(utf8).make_preferred()); }

std::string currentDirectoryUtf8()
{
    // With an error code, failure yields an empty path instead of an exception.
    std::error_code error;
    return utf8FromPath(fs::current_path(error));
}

std::optional<fs::path> pathFromEnvironment(const char* variable)
{
#ifdef _WIN32
    const std::string_view name = variable;  // plain ASCII
    const wchar_t* value = ::_wgetenv(std::wstring(name.begin(), name.end()).c_str());
    if (!value || !*value) return std::nullopt;
    return fs::path(value);
#else
    const char* value = std::getenv(variable);
    if (!value || !*value) return std::nullopt;
    return pathFromUtf8(value);
#endif
}

}  // namespace taxi
