/* What the installer's and the uninstaller's windows show, and their buttons pressed, for the
 * tests under Wine (tests/windows/installer_under_wine.py):
 *   installer_window.exe list PREFIX...
 *     each visible top-level window whose title begins with one of the PREFIXes, one line
 *     "window HWND TITLE", then a line "  control ID CLASS TEXT" for each visible control in it;
 *     a control's text has its line ends as \n (UTF-8 throughout);
 *   installer_window.exe press HWND ID
 *     clicks the button with that control id in that window (or in a page inside it);
 *   installer_window.exe uncheck HWND ID
 *     clears the check box with that control id;
 *   installer_window.exe close HWND
 *     what the window's close box does;
 *   installer_window.exe hold-pipe NAME
 *     serves \\.\pipe\NAME: says "ready", then "connected" once a program has opened it, and
 *     writes it one line, "-", only once its own standard input ends: so a taxiprog-cli that
 *     reads its password from there runs until then, and ends at once after ("-" is none).
 * The texts are read with WM_GETTEXT, which Windows carries across processes for every window. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

static int prefix_count;
static wchar_t** prefixes;

static void print_utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL);
    char* utf8 = malloc((size_t)size);
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL);
    for (const char* c = utf8; *c; ++c) {
        if (*c == '\r') continue;
        if (*c == '\n') fputs("\\n", stdout);
        else putchar(*c);
    }
    free(utf8);
}

static wchar_t* text_of(HWND window)
{
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
    wchar_t* text = calloc(length + 1, sizeof(wchar_t));
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, length + 1, (LPARAM)text, SMTO_ABORTIFHUNG, 5000, &copied);
    return text;
}

static BOOL CALLBACK list_control(HWND control, LPARAM unused)
{
    (void)unused;
    if (!IsWindowVisible(control)) return TRUE;
    wchar_t kind[64];
    GetClassNameW(control, kind, 64);
    wchar_t* text = text_of(control);
    printf("  control %ld ", (long)GetDlgCtrlID(control));
    print_utf8(kind);
    putchar(' ');
    print_utf8(text);
    putchar('\n');
    free(text);
    return TRUE;
}

static BOOL CALLBACK list_window(HWND window, LPARAM unused)
{
    (void)unused;
    if (!IsWindowVisible(window)) return TRUE;
    /* A title as Windows keeps it, asked of no window: a window of another program that does not
     * answer would hold the listing. */
    wchar_t title[512];
    GetWindowTextW(window, title, 512);
    for (int i = 0; i < prefix_count; ++i) {
        if (wcsncmp(title, prefixes[i], wcslen(prefixes[i])) == 0) {
            printf("window %llu ", (unsigned long long)(UINT_PTR)window);
            print_utf8(title);
            putchar('\n');
            EnumChildWindows(window, list_control, 0);
            break;
        }
    }
    return TRUE;
}

struct search {
    int id;
    HWND found;
};

static BOOL CALLBACK find_control(HWND control, LPARAM searched)
{
    struct search* search = (struct search*)searched;
    if (GetDlgCtrlID(control) != search->id || !IsWindowVisible(control)) return TRUE;
    search->found = control;
    return FALSE;
}

static int hold_pipe(const char* name)
{
    char path[256];
    snprintf(path, sizeof path, "\\\\.\\pipe\\%s", name);
    HANDLE pipe = CreateNamedPipeA(path, PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, NULL);
    if (pipe == INVALID_HANDLE_VALUE) return 1;
    puts("ready");
    fflush(stdout);
    if (!ConnectNamedPipe(pipe, NULL) && GetLastError() != ERROR_PIPE_CONNECTED) return 1;
    puts("connected");
    fflush(stdout);
    while (getchar() != EOF) {
    }
    DWORD written = 0;
    WriteFile(pipe, "-\r\n", 3, &written, NULL);
    FlushFileBuffers(pipe);
    CloseHandle(pipe);
    return 0;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 2 && wcscmp(argv[1], L"list") == 0) {
        prefix_count = argc - 2;
        prefixes = argv + 2;
        EnumWindows(list_window, 0);
        return 0;
    }
    if (argc == 3 && wcscmp(argv[1], L"close") == 0) {
        PostMessageW((HWND)(UINT_PTR)_wcstoui64(argv[2], NULL, 10), WM_CLOSE, 0, 0);
        return 0;
    }
    if (argc == 3 && wcscmp(argv[1], L"hold-pipe") == 0) {
        char name[128];
        WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, name, sizeof name, NULL, NULL);
        return hold_pipe(name);
    }
    if (argc == 4 && (wcscmp(argv[1], L"press") == 0 || wcscmp(argv[1], L"uncheck") == 0)) {
        struct search search = {_wtoi(argv[3]), NULL};
        EnumChildWindows((HWND)(UINT_PTR)_wcstoui64(argv[2], NULL, 10), find_control, (LPARAM)&search);
        if (!search.found) return 1;
        if (argv[1][0] == L'u') {
            SendMessageTimeoutW(search.found, BM_SETCHECK, BST_UNCHECKED, 0, SMTO_ABORTIFHUNG, 5000, NULL);
            return 0;
        }
        /* What a click on the button tells its window; posted, as the window's own thread takes it
         * in its own time (a click may open a message box, which would hold a sent message). */
        PostMessageW(GetParent(search.found), WM_COMMAND, MAKEWPARAM(search.id, BN_CLICKED), (LPARAM)search.found);
        return 0;
    }
    fputs("usage: installer_window.exe list PREFIX... | press HWND ID | uncheck HWND ID | close HWND | hold-pipe NAME\n",
          stderr);
    return 2;
}
