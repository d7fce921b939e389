/* Lists the visible top-level windows of the desktop, one a line: the window style in hex, a
   space, the title in UTF-8. tests/windows/drive_under_wine.py builds it with MinGW-w64 and runs
   it in the program's Wine prefix to read the frames the program's windows got. */
#include <stdio.h>
#include <windows.h>

static BOOL CALLBACK listWindow(HWND window, LPARAM unused)
{
    (void)unused;
    if (!IsWindowVisible(window)) return TRUE;
    WCHAR title[512];
    char utf8[1536];
    const int length = GetWindowTextW(window, title, 512);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, title, length, utf8, sizeof utf8 - 1, NULL, NULL);
    utf8[bytes > 0 ? bytes : 0] = '\0';
    printf("0x%08lX %s\n", (unsigned long)GetWindowLongW(window, GWL_STYLE), utf8);
    return TRUE;
}

int main(void)
{
    EnumWindows(listWindow, 0);
    return 0;
}
