#include "cli/journal/report_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include <random>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;
#endif

#include "files/paths.h"

namespace taxi::cli {

namespace {

#ifndef _WIN32
constexpr const char* REPORT_PREFIX = "taxiprog-report-";
constexpr const char* REPORT_SUFFIX = ".html";
#endif

#ifdef _WIN32
std::string systemMessage(DWORD code)
{
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text ? text : L"";
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "код ошибки " + std::to_string(code);
    return utf8FromPath(std::filesystem::path(message));
}

// Full access for the user this program runs as, and for nobody else; nothing inherited from the
// folder. Freed with LocalFree.
PSECURITY_DESCRIPTOR ownerOnlyDescriptor()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    wchar_t* sid = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
        const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
        LocalFree(sid);
    }
    CloseHandle(token);
    return descriptor;
}

bool writeAll(HANDLE file, const std::string& text)
{
    DWORD written = 0;
    for (std::size_t at = 0; at < text.size(); at += written) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 1u << 20));
        if (!WriteFile(file, text.data() + at, piece, &written, nullptr) || written == 0) return false;
    }
    return true;
}
#else
bool writeAll(int fd, const std::string& text)
{
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t written = ::write(fd, text.data() + at, text.size() - at);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        at += static_cast<std::size_t>(written);
    }
    return true;
}
#endif

}  // namespace

#ifdef _WIN32
NewFile writeNewPrivateReport(const std::string& text)
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return {{}, "временная папка не найдена"};
    PSECURITY_DESCRIPTOR descriptor = ownerOnlyDescriptor();
    if (!descriptor) return {{}, "права на временный файл не заданы: " + systemMessage(GetLastError())};
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    std::random_device random;
    NewFile made;
    for (int attempt = 0; attempt < 100 && made.path.empty() && made.failure.empty(); ++attempt) {
        std::wstring name = L"taxiprog-report-";
        const unsigned bits = random();
        for (int shift = 28; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(bits >> shift) & 0xF];
        const std::wstring path = std::wstring(folder) + name + L".html";
        // CREATE_NEW: a name that is taken already (a file, a link) is never opened.
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
                made.failure = "временный файл не создан: " + systemMessage(GetLastError());
            continue;
        }
        const bool written = writeAll(file, text);
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (!written) {
            DeleteFileW(path.c_str());
            made.failure = "временный файл не записан: " + systemMessage(error);
            continue;
        }
        made.path = utf8FromPath(std::filesystem::path(path));
    }
    LocalFree(descriptor);
    if (made.path.empty() && made.failure.empty()) made.failure = "не нашлось свободного имени временного файла";
    return made;
}

std::string openInBrowser(const std::string& path)
{
    const std::wstring file = pathFromUtf8(path).wstring();
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return {};
    return "браузер не открылся (ShellExecute: " + std::to_string(result) + ")";
}
#else
NewFile writeNewPrivateReport(const std::string& text)
{
    const char* temporary = std::getenv("TMPDIR");
    const std::string folder = temporary && temporary[0] == '/' ? temporary : "/tmp";
    std::string name = folder + "/" + REPORT_PREFIX + "XXXXXX" + REPORT_SUFFIX;
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back('\0');
    // O_EXCL with mode 0600: a new file of this user's alone, never one at a name taken already.
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(std::strlen(REPORT_SUFFIX)), O_CLOEXEC);
    if (fd < 0) return {{}, "временный файл не создан в «" + folder + "»: " + std::strerror(errno)};
    const std::string path(pattern.data());
    const bool written = writeAll(fd, text);
    const int error = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return {{}, "временный файл «" + path + "» не записан: " + std::strerror(written ? errno : error)};
    }
    return {path, {}};
}

std::string openInBrowser(const std::string& path)
{
    // Its output goes to standard error: standard output is the report's path (or the JSON line).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>("xdg-open"), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::string("xdg-open не запускается: ") + std::strerror(spawned);
    // xdg-open hands the file to the desktop and ends; where it runs the browser itself it stays
    // until the browser is closed. Its verdict is awaited a few seconds, not longer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
            return "браузер не открылся (xdg-open: код " +
                   std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        }
        if (ended < 0) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}
#endif

}  // namespace taxi::cli
