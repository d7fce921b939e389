#include "cli/out_of_memory.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace taxi::cli {

namespace {

constexpr char MESSAGE[] = "taxiprog-cli: не хватило памяти\n";
constexpr wchar_t WIDE_MESSAGE[] = L"taxiprog-cli: не хватило памяти\n";
constexpr int OUT_OF_MEMORY_STATUS = 2;

std::terminate_handler earlierTerminate = nullptr;

// Written without allocating: there is no memory left to allocate.
void sayOutOfMemory()
{
#ifdef _WIN32
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(error, &mode))
        WriteConsoleW(error, WIDE_MESSAGE, static_cast<DWORD>(sizeof WIDE_MESSAGE / sizeof(wchar_t) - 1), &written,
                      nullptr);
    else
        WriteFile(error, MESSAGE, static_cast<DWORD>(sizeof MESSAGE - 1), &written, nullptr);
#else
    (void)WIDE_MESSAGE;
    (void)!::write(STDERR_FILENO, MESSAGE, sizeof MESSAGE - 1);
#endif
}

[[noreturn]] void endNow() { std::_Exit(OUT_OF_MEMORY_STATUS); }

void onFailedAllocation()
{
    static std::atomic<bool> ending{false};
    if (!ending.exchange(true)) sayOutOfMemory();
    endNow();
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

}  // namespace taxi::cli
