// Each meter's part on a thread of its own, all at once.
#include "cli/fleet/fleet_runner.h"

#include <thread>
#include <vector>

namespace taxi::cli {

void runEveryMeter(std::size_t count, const std::function<void(std::size_t meter)>& part)
{
    std::vector<std::thread> threads;
    threads.reserve(count);
    for (std::size_t meter = 0; meter < count; ++meter) threads.emplace_back(part, meter);
    for (std::thread& thread : threads) thread.join();
}

}  // namespace taxi::cli
