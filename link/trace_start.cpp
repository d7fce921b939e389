// The traced backend of an entry's line, its stamps from the system clock.
#include "link/trace_start.h"

#include <chrono>
#include <utility>

#include "link/line_trace.h"

namespace taxi {

namespace {

long long systemClockMs()
{
    using namespace std::chrono;
    return static_cast<long long>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

SerialBackend withLineTrace(SerialBackend backend, const std::optional<std::filesystem::path>& file)
{
    if (!file) return backend;
    return tracedBackend(std::move(backend), LineTrace{*file, systemClockMs});
}

}  // namespace taxi
