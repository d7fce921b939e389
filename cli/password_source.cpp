#include "cli/password_source.h"

#include <fstream>
#include <system_error>

#include "data/prompt_rules.h"
#include "files/ini_profile.h"

namespace taxi::cli {

namespace {

constexpr std::size_t MAX_PASSWORD_FILE_BYTES = 4096;

// The first line of the file, its line end cut; nothing when it cannot be read.
std::optional<std::string> firstLineOf(const std::string& path)
{
    const std::filesystem::path file = pathFromUtf8(path);
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(MAX_PASSWORD_FILE_BYTES, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

// The text as the prompt's field would have held it, or the reason it could not.
PasswordChoice fromText(const std::string& text, const std::string& where)
{
    PasswordChoice choice;
    if (!passwordTextFitsField(text)) {
        // The message names the source through where and leaves the rejected text out.
        choice.error = where + ": пароль — это не больше шести цифр (или пустой)";
        return choice;
    }
    const PasswordEntry entry = readPasswordField(text);
    // The digit count is kept beside the value because a number alone cannot tell 0012 from 12.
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
    // A variable that is set but empty counts as an answer, so the terminal is not asked.
    if (sources.environment)
        return fromText(*sources.environment, std::string("пароль доступа из ") + PASSWORD_VARIABLE);
    if (!sources.ask)
        return {std::nullopt,
                std::string("пароль доступа не задан: задайте ") + PASSWORD_VARIABLE +
                    " или --password-file ФАЙЛ, или запустите с терминала",
                false};
    const std::optional<std::string> typed = sources.ask(std::string(ACCESS_PASSWORD_CAPTION) + ": ");
    // No value means cancelled; an empty line typed at the prompt is still a text and goes on to
    // the check.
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
    // A first entry that does not fit is refused here, before the operator is asked to repeat it.
    if (!choice.password) return choice;
    const std::optional<std::string> again = ask("Повторите новый пароль: ");
    if (!again) return cancelledChoice();
    // The texts are compared, not their values, so 012 and 12 do not match.
    if (*again != *first) return {std::nullopt, "новые пароли не совпадают", false};
    return choice;
}

}  // namespace taxi::cli
