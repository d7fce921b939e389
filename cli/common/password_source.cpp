#include "cli/common/password_source.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>

#include <cerrno>
#endif

#include "forms/prompt_rules.h"
#include "files/paths.h"

namespace taxi::cli {

namespace {

constexpr std::size_t MAX_PASSWORD_FILE_BYTES = 4096;
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

#ifdef _WIN32
int openForReading(const std::string& path) { return _wopen(pathFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY); }
bool isFileOrPipe(int fd)
{
    struct _stat64 status {};
    return _fstat64(fd, &status) == 0 &&
           ((status.st_mode & _S_IFMT) == _S_IFREG || (status.st_mode & _S_IFMT) == _S_IFIFO);
}
int readSome(int fd, char* buffer, std::size_t size) { return _read(fd, buffer, static_cast<unsigned>(size)); }
void closeFile(int fd) { _close(fd); }
#else
int openForReading(const std::string& path) { return ::open(pathFromUtf8(path).c_str(), O_RDONLY | O_CLOEXEC); }
bool isFileOrPipe(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 && (S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode));
}
int readSome(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0 || errno != EINTR) return static_cast<int>(got);
    }
}
void closeFile(int fd) { ::close(fd); }
#endif

// The first line of the file, its line end and a UTF-8 byte-order mark cut; nothing when it
// cannot be read. A pipe or a FIFO counts (--password-file <(pass show meter)): it is read up
// to the first line end, and what a program writes after it is never waited for.
std::optional<std::string> firstLineOf(const std::string& path)
{
    const int fd = openForReading(path);
    if (fd < 0) return std::nullopt;
    std::string text;
    bool readable = isFileOrPipe(fd);
    while (readable && text.find('\n') == std::string::npos && text.size() < MAX_PASSWORD_FILE_BYTES) {
        char buffer[512];
        const int got = readSome(fd, buffer, sizeof buffer);
        if (got < 0) readable = false;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    closeFile(fd);
    if (!readable) return std::nullopt;
    if (text.starts_with(UTF8_BYTE_ORDER_MARK)) text.erase(0, UTF8_BYTE_ORDER_MARK.size());
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// The text as the prompt's field would have held it, or the reason it could not.
PasswordChoice fromText(const std::string& text, const std::string& where)
{
    PasswordChoice choice;
    if (!passwordTextFitsField(text)) {
        choice.error = where + ": пароль — это не больше шести цифр (или пустой)";
        return choice;
    }
    const PasswordEntry entry = readPasswordField(text);
    choice.password = AccessPassword{entry.value, entry.digitCount};
    return choice;
}

PasswordChoice fromFile(const std::string& path, const std::string& what)
{
    const std::optional<std::string> text = firstLineOf(path);
    if (!text) return {std::nullopt, what + ": файл «" + path + "» не читается", false};
    return fromText(*text, what + " из файла «" + path + "»");
}

PasswordChoice cancelledChoice() { return {std::nullopt, "", true}; }

}  // namespace

PasswordChoice accessPasswordFrom(const PasswordSources& sources)
{
    if (sources.file) return fromFile(*sources.file, "пароль доступа");
    if (sources.environment)
        return fromText(*sources.environment, std::string("пароль доступа из ") + PASSWORD_VARIABLE);
    if (!sources.ask)
        return {std::nullopt,
                std::string("пароль доступа не задан: задайте ") + PASSWORD_VARIABLE +
                    " или --password-file ФАЙЛ, или запустите с терминала",
                false};
    const std::optional<std::string> typed = sources.ask(std::string(ACCESS_PASSWORD_CAPTION) + ": ");
    if (!typed) return cancelledChoice();
    return fromText(*typed, "пароль доступа");
}

PasswordChoice newPasswordFrom(const std::optional<std::string>& file, const AskWithoutEcho& ask,
                               const std::string& caption)
{
    if (file) return fromFile(*file, "новый пароль");
    if (!ask) return {std::nullopt, "новый пароль не задан: --new-password-file ФАЙЛ или ввод с терминала", false};
    const std::optional<std::string> first = ask(caption + ": ");
    if (!first) return cancelledChoice();
    PasswordChoice choice = fromText(*first, "новый пароль");
    if (!choice.password) return choice;
    const std::optional<std::string> again = ask("Повторите новый пароль: ");
    if (!again) return cancelledChoice();
    if (*again != *first) return {std::nullopt, "новые пароли не совпадают", false};
    return choice;
}

}  // namespace taxi::cli
