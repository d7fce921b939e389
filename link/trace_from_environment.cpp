/*
 * Takes a file path from one environment variable and, when there is one, starts the line trace
 * into it. The lookup differs by platform, but an unset and an empty value both come out as no
 * file, so nothing is started.
 */
#include "link/trace_from_environment.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/paths.h"
#include "link/line_trace.h"
#include "link/serial_port.h"

namespace taxi {

namespace {

long long systemClockMs()
{
    using namespace std::chrono;
    return static_cast<long long>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

std::optional<std::filesystem::path> traceFileFromEnvironment()
{
#ifdef _WIN32
    // The narrow environment holds the value in the ANSI code page, which cannot hold every name.
    const std::string_view name = LINE_TRACE_VARIABLE;  // plain ASCII
    const wchar_t* value = ::_wgetenv(std::wstring(name.begin(), name.end()).c_str());
    if (!value || !*value) return std::nullopt;
    return std::filesystem::path(value);
#else
    const char* value = std::getenv(LINE_TRACE_VARIABLE);
    if (!value || !*value) return std::nullopt;
    return pathFromUtf8(value);
#endif
}

void traceLineWhenAsked()
{
    // The clock goes in as a function, not as a reading, so the time can be asked for anew.
    if (std::optional<std::filesystem::path> file = traceFileFromEnvironment())
        setLineTrace(LineTrace{std::move(*file), systemClockMs});
}

}  // namespace taxi
