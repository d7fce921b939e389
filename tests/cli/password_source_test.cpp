// Where the passwords come from, in which order, and what is refused before anything is sent.
#include <gtest/gtest.h>

#include "cli/common/password_source.h"
#include "tests/support/working_folder.h"

namespace taxi::cli {
namespace {

// A terminal that answers the prompts in turn and remembers what it was asked.
struct ScriptedTerminal {
    // One answer per expected prompt, in order; std::nullopt stands for input the user broke off.
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> prompts = {};
    // The returned function holds a pointer to this terminal, so the terminal must outlive it and
    // must not be moved.
    AskWithoutEcho ask()
    {
        return [this](const std::string& prompt) {
            prompts.push_back(prompt);
            // The prompt is already recorded, so its answer sits at size() - 1. With no answer
            // left, at() throws, which fails a test that is asked once too often.
            std::optional<std::string> answer = answers.at(prompts.size() - 1);
            return answer;
        };
    }
};

std::string passwordFile(const test::WorkingFolder& folder, const std::string& bytes)
{
    const std::string path = folder.file("password.txt");
    test::writeBytes(path, bytes);
    return path;
}

TEST(PasswordSource, FileBeforeEnvironmentBeforeTerminal)
{
    test::WorkingFolder folder;
    ScriptedTerminal terminal{{"5"}};
    // All three sources are filled, so the value tells which one won. Only the file's first line
    // counts: "007\r\nrest" gives the value 7 with three digits.
    PasswordSources sources{passwordFile(folder, "007\r\nrest"), "12", terminal.ask()};

    PasswordChoice choice = accessPasswordFrom(sources);
    ASSERT_TRUE(choice.password);
    EXPECT_EQ(choice.password->value, 7u);
    EXPECT_EQ(choice.password->digitCount, 3) << "counted as typed, leading zeros too";

    // Removing the source, not emptying it, hands the choice to the next one.
    sources.file.reset();
    choice = accessPasswordFrom(sources);
    EXPECT_EQ(choice.password->value, 12u);

    // Set but empty still wins over the terminal: it yields zero digits instead of a prompt.
    sources.environment = "";
    choice = accessPasswordFrom(sources);
    ASSERT_TRUE(choice.password) << "an empty password is a password";
    EXPECT_EQ(choice.password->digitCount, 0);

    sources.environment.reset();
    choice = accessPasswordFrom(sources);
    EXPECT_EQ(choice.password->value, 5u);
    // One prompt after four choices: the terminal was asked only once file and environment were
    // both absent.
    EXPECT_EQ(terminal.prompts, std::vector<std::string>{"Введите пароль доступа: "});
}

TEST(PasswordSource, RefusesWhatThePromptCouldNotHoldWithoutRepeatingIt)
{
    test::WorkingFolder folder;
    // An empty third member of the sources means there is no terminal to ask. The missing file is
    // refused although the environment holds "1": a named file that fails does not fall through to
    // the next source.
    const struct {
        PasswordSources sources;
        const char* says;
    } cases[] = {
        {{std::nullopt, "12a", {}}, "пароль доступа из TAXIPROG_PASSWORD: пароль — это не больше шести цифр"},
        {{std::nullopt, "1234567", {}}, "пароль доступа из TAXIPROG_PASSWORD: пароль — это не больше шести цифр"},
        {{passwordFile(folder, " 42\n"), std::nullopt, {}}, "пароль доступа из файла"},
        {{folder.file("missing.txt"), "1", {}}, "пароль доступа: файл"},
        {{test::utf8(folder.path()), std::nullopt, {}}, "не читается"},
        {{std::nullopt, std::nullopt, {}}, "пароль доступа не задан: задайте TAXIPROG_PASSWORD или --password-file"},
    };
    for (const auto& c : cases) {
        const PasswordChoice choice = accessPasswordFrom(c.sources);
        EXPECT_FALSE(choice.password);
        EXPECT_FALSE(choice.cancelled);
        EXPECT_NE(choice.error.find(c.says), std::string::npos) << choice.error;
        for (const char* secret : {"12a", "1234567", " 42"}) EXPECT_EQ(choice.error.find(secret), std::string::npos);
    }
}

TEST(PasswordSource, ANewPasswordIsTypedTwiceAndMustMatch)
{
    const std::string caption = "Введите новый пароль администратора";
    ScriptedTerminal same{{"0042", "0042"}};
    PasswordChoice choice = newPasswordFrom(std::nullopt, same.ask(), caption);
    ASSERT_TRUE(choice.password);
    EXPECT_EQ(choice.password->value, 42u);
    EXPECT_EQ(choice.password->digitCount, 4);
    EXPECT_EQ(same.prompts, (std::vector<std::string>{caption + ": ", "Повторите новый пароль: "}));

    ScriptedTerminal differ{{"1", "2"}};
    EXPECT_EQ(newPasswordFrom(std::nullopt, differ.ask(), caption).error, "новые пароли не совпадают");

    // Only one answer is scripted, so breaking off at the first prompt must end the dialogue; a
    // second prompt would throw from at().
    ScriptedTerminal interrupted{{std::nullopt}};
    EXPECT_TRUE(newPasswordFrom(std::nullopt, interrupted.ask(), caption).cancelled);

    EXPECT_FALSE(newPasswordFrom(std::nullopt, {}, caption).error.empty()) << "no terminal, no file";
}

}  // namespace
}  // namespace taxi::cli
