#include "cli/terminal.h"

#include <atomic>
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <cerrno>
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace taxi::cli {

namespace {

std::atomic<bool> interrupted{false};

constexpr std::size_t MAX_ANSWER_LENGTH = 256;

#ifdef _WIN32
BOOL WINAPI onConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    interrupted = true;
    return TRUE;
}

std::string utf8FromWide(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size) - 1);
    return out;
}
#else
void onInterrupt(int) { interrupted = true; }
#endif

bool isTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

void showPrompt(const std::string& prompt)
{
    std::fputs(prompt.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

bool standardInputIsTerminal() { return isTerminal(stdin); }
bool standardErrorIsTerminal() { return isTerminal(stderr); }

std::optional<std::string> askWithoutEcho(const std::string& prompt)
{
    // The echo goes off before the prompt shows, so nothing typed after it can be echoed.
    std::string line;
    bool complete = false;
#ifdef _WIN32
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    const bool console = GetConsoleMode(input, &mode) != 0;
    if (console) SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    showPrompt(prompt);
    complete = static_cast<bool>(std::getline(std::cin, line)) && !interrupted;
    if (console) SetConsoleMode(input, mode);
    if (line.size() > MAX_ANSWER_LENGTH) line.resize(MAX_ANSWER_LENGTH);
#else
    termios saved{};
    const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);  // and what was typed ahead is dropped
    }
    showPrompt(prompt);
    // One byte at a time, so that Ctrl+C (which interrupts the read) is seen at once.
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR && !interrupted) continue;
        if (got <= 0) break;
        if (c == '\n') {
            complete = true;
            break;
        }
        if (line.size() < MAX_ANSWER_LENGTH) line += c;
    }
    if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
#endif
    std::fputs("\n", stderr);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!complete) return std::nullopt;
    return line;
}

void prepareConsole()
{
#ifdef _WIN32
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
#endif
}

std::vector<std::string> utf8Arguments(int argc, char** argv)
{
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    // Index 0 is the program's name and is skipped. The array is one block, released by a single
    // LocalFree; if the split fails, the plain argv below serves instead.
    if (wide) {
        for (int i = 1; i < count; ++i) args.push_back(utf8FromWide(wide[i]));
        LocalFree(wide);
        return args;
    }
#endif
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void cancelOnInterrupt()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
#else
    // No SA_RESTART: a read from the terminal returns at Ctrl+C instead of waiting on.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGINT, &action, nullptr);
#endif
}

bool interruptRequested() { return interrupted; }

}  // namespace taxi::cli
