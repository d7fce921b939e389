// The meters of a fleet run at once: each its own part on a thread of its own, with its own line,
// its own records and its own 55 ms ticks, so that four meters take the time of one and a meter
// that fails ends alone. Returns once every part has ended.
#pragma once

#include <cstddef>
#include <functional>

namespace taxi::cli {

void runEveryMeter(std::size_t count, const std::function<void(std::size_t meter)>& part);

}  // namespace taxi::cli
