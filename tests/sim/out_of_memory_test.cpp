// taxiprog-sim out of memory: an allocation that fails, or a container asked for more than memory
// holds, ends the program with its message and exit status 2, never with an abort.
#include "sim/out_of_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "tests/support/death_test_temp.h"

namespace taxi::sim {
namespace {

volatile std::size_t hugeSize = static_cast<std::size_t>(-1) / 4;

TEST(OutOfMemory, EndsWithAMessageAndTwo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer ends a failed allocation with its own report";
#endif
    if (!testing::deathTestsCanMakeTheirFile()) GTEST_SKIP() << "a temporary folder outside the ANSI code page";
    EXPECT_EXIT(
        {
            endOnOutOfMemory();
            void* block = ::operator new(hugeSize);
            ::operator delete(block);
        },
        ::testing::ExitedWithCode(2), "taxiprog-sim: не хватило памяти");
    EXPECT_EXIT(
        {
            endOnOutOfMemory();
            // Past every handler, as an exception thrown where nothing catches it is.
            []() noexcept {
                std::vector<std::string> lines;
                lines.reserve(hugeSize);
            }();
        },
        ::testing::ExitedWithCode(2), "taxiprog-sim: не хватило памяти");
}

}  // namespace
}  // namespace taxi::sim
