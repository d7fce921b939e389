// Whether standard error takes cursor movement: asked of the terminal, or of the Windows console.
#include "cli/fleet/cursor_movement.h"

#include <cstdlib>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace taxi::cli {

#ifdef _WIN32
CursorMovement::CursorMovement()
{
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &mode)) return;
    if (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) {
        available_ = true;
        return;
    }
    // An older console refuses the mode: it gets the lines of events alone.
    if (!SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return;
    available_ = true;
    restoredMode_ = mode;
    restore_ = true;
}

CursorMovement::~CursorMovement()
{
    if (restore_) SetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), static_cast<DWORD>(restoredMode_));
}
#else
CursorMovement::CursorMovement()
{
    const char* term = std::getenv("TERM");
    available_ = isatty(STDERR_FILENO) && term && *term && std::string_view(term) != "dumb";
}

CursorMovement::~CursorMovement() = default;
#endif

}  // namespace taxi::cli
