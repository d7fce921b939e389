// A path from the environment (how TAXIPROG_TRACE reaches the trace): none when the variable is
// unset or empty, and a path in any script reaches the file.
#include "files/paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace taxi {
namespace {

constexpr const char* VARIABLE = "TAXIPROG_TEST_PATH";

// Sets the variable to a UTF-8 value, or removes it.
void setVariable(const char* utf8)
{
#ifdef _WIN32
    const std::wstring wide = utf8 ? pathFromUtf8(utf8).wstring() : std::wstring();
    ::_wputenv_s(L"TAXIPROG_TEST_PATH", wide.c_str());  // an empty value removes it on Windows
#else
    if (utf8) {
        ::setenv(VARIABLE, utf8, 1);
    } else {
        ::unsetenv(VARIABLE);
    }
#endif
}

TEST(PathFromEnvironment, UnsetOrEmptyIsNoneAndAPathInAnyScriptIsKept)
{
    setVariable(nullptr);
    EXPECT_FALSE(pathFromEnvironment(VARIABLE));
    setVariable("");
    EXPECT_FALSE(pathFromEnvironment(VARIABLE));
    const char* cyrillic = "журнал линии/трасса.txt";
    setVariable(cyrillic);
    EXPECT_EQ(pathFromEnvironment(VARIABLE), pathFromUtf8(cyrillic));
    setVariable(nullptr);
}

}  // namespace
}  // namespace taxi
