// Whether GoogleTest's death tests can run here. On Windows they make a file in the temporary
// folder through the ANSI calls, which cannot name a folder outside the ANSI code page (a
// Cyrillic user name's, under an English system); the run with an ordinary temporary folder
// then does the checking.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace taxi::testing {

inline bool deathTestsCanMakeTheirFile()
{
#ifdef _WIN32
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    for (DWORD i = 0; i < n; ++i)
        if (folder[i] > 0x7E) return false;
#endif
    return true;
}

}  // namespace taxi::testing
