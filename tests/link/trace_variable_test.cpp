// TAXIPROG_TRACE: no trace when it is unset or empty, and a path in any script reaches the file.
#include "link/trace_from_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "files/paths.h"

namespace taxi {
namespace {

// Sets the variable to a UTF-8 value, or removes it.
void setTraceVariable(const char* utf8)
{
#ifdef _WIN32
    const std::wstring wide = utf8 ? pathFromUtf8(utf8).wstring() : std::wstring();
    ::_wputenv_s(L"TAXIPROG_TRACE", wide.c_str());  // an empty value removes it on Windows
#else
    if (utf8) {
        ::setenv("TAXIPROG_TRACE", utf8, 1);
    } else {
        ::unsetenv("TAXIPROG_TRACE");
    }
#endif
}

TEST(TraceVariable, UnsetOrEmptyIsNoTraceAndAPathInAnyScriptIsKept)
{
    setTraceVariable(nullptr);
    EXPECT_FALSE(traceFileFromEnvironment());
    setTraceVariable("");
    EXPECT_FALSE(traceFileFromEnvironment());
    const char* cyrillic = "журнал линии/трасса.txt";
    setTraceVariable(cyrillic);
    EXPECT_EQ(traceFileFromEnvironment(), pathFromUtf8(cyrillic));
    setTraceVariable(nullptr);
}

}  // namespace
}  // namespace taxi
