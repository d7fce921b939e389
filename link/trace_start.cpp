/*
 * Starts the line trace into a given file, with the system clock for its stamps.
 */
#include "link/trace_start.h"

#include <chrono>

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

void startLineTrace(const std::optional<std::filesystem::path>& file)
{
    // The path is copied, as the caller's is const.
    if (file) setLineTrace(LineTrace{*file, systemClockMs});
}

}  // namespace taxi
