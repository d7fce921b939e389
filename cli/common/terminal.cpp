#include "cli/common/terminal.h"

#include <atomic>
#include <cstdio>
#include <memory>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace taxi::cli {

namespace {

std::atomic<bool> cancelled{false};
bool outputFailed = false;

constexpr std::size_t MAX_ANSWER_LENGTH = 256;

// The answer as typed, its line end cut.
std::string withoutLineEnd(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

#ifdef _WIN32
// Ctrl+C and Ctrl+Break ask to cancel. When the console is closed, Windows ends the process
// as soon as this returns: waiting here gives the exchange its tick to close the port.
BOOL WINAPI onConsoleControl(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    cancelled = true;
    if (event == CTRL_CLOSE_EVENT) Sleep(4000);
    return TRUE;
}

std::wstring wideFromUtf8(std::string_view text)
{
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

std::string utf8FromWide(std::wstring_view text)
{
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool writeConsole(HANDLE console, std::string_view utf8)
{
    const std::wstring wide = wideFromUtf8(utf8);
    DWORD written = 0;
    for (std::size_t at = 0; at < wide.size(); at += written)
        if (!WriteConsoleW(console, wide.data() + at, static_cast<DWORD>(wide.size() - at), &written, nullptr) ||
            written == 0)
            return false;
    return true;
}

HANDLE handleOf(std::FILE* stream) { return GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }
#else
void onSignal(int) { cancelled = true; }

void catchUnlessIgnored(int signal)
{
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    // No SA_RESTART: a read from the terminal returns at the signal instead of waiting on.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(signal, &action, nullptr);
}
#endif

bool isTerminal(std::FILE* stream)
{
#ifdef _WIN32
    return isConsole(handleOf(stream));
#else
    return isatty(fileno(stream)) != 0;
#endif
}

bool writeStream(std::FILE* stream, std::string_view utf8)
{
#ifdef _WIN32
    if (const HANDLE handle = handleOf(stream); isConsole(handle)) return writeConsole(handle, utf8);
#endif
    const bool written = std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
    return std::fflush(stream) == 0 && written;
}

#ifdef _WIN32
// The console's own input and output, whatever the standard handles were redirected to.
struct ConsolePrompt {
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ~ConsolePrompt()
    {
        if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
        if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    }
    bool echo = false;  // the answer shows as it is typed: not a password
    bool opened() const { return isConsole(input) && isConsole(output); }

    std::optional<std::string> ask(const std::string& prompt) const
    {
        DWORD mode = 0;
        GetConsoleMode(input, &mode);
        const DWORD lineMode = mode | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
        SetConsoleMode(input, echo ? lineMode | ENABLE_ECHO_INPUT : lineMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
        writeConsole(output, prompt);
        wchar_t typed[MAX_ANSWER_LENGTH + 2] = {};
        DWORD got = 0;
        const bool read = ReadConsoleW(input, typed, MAX_ANSWER_LENGTH + 2, &got, nullptr) != 0;
        SetConsoleMode(input, mode);
        if (!echo) writeConsole(output, "\r\n");
        const std::wstring_view line(typed, got);
        // A whole line ends with its line end; Ctrl+C or Ctrl+Z end it without one.
        if (!read || cancelled || line.find(L'\n') == std::wstring_view::npos) return std::nullopt;
        return withoutLineEnd(utf8FromWide(line.substr(0, line.find(L'\n'))));
    }
};
#else
// /dev/tty: the controlling terminal itself, whatever standard input and error are.
struct TtyPrompt {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ~TtyPrompt()
    {
        if (fd >= 0) ::close(fd);
    }
    bool echo = false;  // the answer shows as it is typed: not a password
    bool opened() const { return fd >= 0; }

    void say(std::string_view text) const { (void)!::write(fd, text.data(), text.size()); }

    std::optional<std::string> ask(const std::string& prompt) const
    {
        // The echo goes off before the prompt shows, so nothing typed after it can be echoed;
        // what was typed ahead is dropped (also for a question: an answer typed before it was
        // asked is no answer to it).
        termios saved{};
        const bool terminal = tcgetattr(fd, &saved) == 0;
        if (terminal) {
            termios quiet = saved;
            if (!echo) quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(fd, TCSAFLUSH, &quiet);
        }
        say(prompt);
        std::string line;
        bool complete = false;
        // One byte at a time, so that a signal (which interrupts the read) is seen at once.
        while (!cancelled) {
            char c = 0;
            const ssize_t got = ::read(fd, &c, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            if (c == '\n') {
                complete = true;
                break;
            }
            if (line.size() < MAX_ANSWER_LENGTH) line += c;
        }
        if (terminal) tcsetattr(fd, TCSANOW, &saved);
        if (!echo) say("\n");
        if (!complete || cancelled) return std::nullopt;
        return withoutLineEnd(line);
    }
};
#endif

}  // namespace

void writeStandardOutput(std::string_view utf8)
{
    if (!writeStream(stdout, utf8)) outputFailed = true;
}

void writeStandardError(std::string_view utf8) { writeStream(stderr, utf8); }

bool standardOutputWritten() { return !outputFailed && std::fflush(stdout) == 0 && !std::ferror(stdout); }

bool standardErrorIsTerminal() { return isTerminal(stderr); }

int standardErrorColumns()
{
#ifdef _WIN32
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(handleOf(stderr), &info)) return 0;
    return info.dwSize.X;
#else
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
    return size.ws_col;
#endif
}

namespace {

// An answer typed on the controlling terminal, shown as it is typed when echo is set; nothing
// when the program has no terminal.
AskOnTerminal controllingTerminalAsking(bool echo)
{
#ifdef _WIN32
    auto prompt = std::make_shared<ConsolePrompt>();
#else
    auto prompt = std::make_shared<TtyPrompt>();
#endif
    if (!prompt->opened()) return {};
    prompt->echo = echo;
    return [prompt](const std::string& text) { return prompt->ask(text); };
}

}  // namespace

AskOnTerminal controllingTerminalPrompt() { return controllingTerminalAsking(false); }

AskOnTerminal controllingTerminalQuestion() { return controllingTerminalAsking(true); }

std::vector<std::string> utf8Arguments(int argc, char** argv)
{
    std::vector<std::string> args;
#ifdef _WIN32
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        for (int i = 1; i < count; ++i) args.push_back(utf8FromWide(wide[i]));
        LocalFree(wide);
        return args;
    }
#endif
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return args;
}

void cancelOnSignals()
{
#ifdef _WIN32
    SetConsoleCtrlHandler(onConsoleControl, TRUE);
#else
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) catchUnlessIgnored(signal);
    std::signal(SIGPIPE, SIG_IGN);
    // A file past the file-size limit (a saved settings file, the journal) is a failed write
    // with its reason, not the end of the program in the middle of an exchange.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool cancelRequested() { return cancelled; }

}  // namespace taxi::cli
