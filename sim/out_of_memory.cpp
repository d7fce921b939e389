#include "sim/out_of_memory.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

namespace taxi::sim {

namespace {

constexpr char MESSAGE[] = "taxiprog-sim: не хватило памяти\n";
constexpr int OUT_OF_MEMORY_STATUS = 2;

std::terminate_handler earlierTerminate = nullptr;

// Written without allocating: there is no memory left to allocate.
void onFailedAllocation()
{
    static std::atomic<bool> ending{false};
    if (!ending.exchange(true)) (void)!::write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
    std::_Exit(OUT_OF_MEMORY_STATUS);
}

// An allocation that throws past every handler (a container asked for more than memory can hold)
// ends the same way; any other exception ends as it did.
void onUncaughtException()
{
    try {
        if (std::exception_ptr uncaught = std::current_exception()) std::rethrow_exception(uncaught);
    } catch (const std::bad_alloc&) {
        onFailedAllocation();
    } catch (const std::length_error&) {
        onFailedAllocation();
    } catch (...) {
    }
    if (earlierTerminate) earlierTerminate();
    std::abort();
}

}  // namespace

void endOnOutOfMemory()
{
    std::set_new_handler(onFailedAllocation);
    earlierTerminate = std::set_terminate(onUncaughtException);
}

}  // namespace taxi::sim
