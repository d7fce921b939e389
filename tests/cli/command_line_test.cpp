// The command line read into options, and every mistake on it caught before anything runs.
#include <gtest/gtest.h>

#include <regex>

#include "cli/common/cli_options.h"

namespace taxi::cli {
namespace {

// Hands argument lists to parseCommandLine and compares the options or the exact error text that
// come back, then holds the help and version texts against the same parser. The lists carry no
// program name: element 0 is the first word a user would type. An empty error means the line was
// accepted, so tests that go on to read the options mostly check it first. File and port names are
// plain strings here, and the tests open none of them.
ParsedCommandLine parse(std::vector<std::string> args) { return parseCommandLine(args); }

TEST(CommandLine, OptionsGoBeforeOrAfterTheCommandInEitherForm)
{
    const ParsedCommandLine a = parse({"--port", "2", "read", "-o", "out.dRk", "--quiet"});
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.options.command, commandOf(MeterCommand::READ));
    EXPECT_EQ(a.options.port, 2);
    EXPECT_EQ(a.options.output, "out.dRk");
    EXPECT_TRUE(a.options.quiet);

    const ParsedCommandLine b = parse({"write", "--port=3", "--no-verify", "--password-file=p.txt", "--", "-odd.dRk"});
    ASSERT_EQ(b.error, "");
    EXPECT_EQ(b.options.port, 3);
    EXPECT_TRUE(b.options.noVerify);
    EXPECT_EQ(b.options.passwordFile, "p.txt");
    EXPECT_EQ(b.options.operands, std::vector<std::string>{"-odd.dRk"});

    const ParsedCommandLine c = parse({"password", "shift", "--new-password-file", "n.txt", "--device", "COM7"});
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(c.options.meterCommand, MeterCommand::SHIFT_PASSWORD);
    EXPECT_EQ(c.options.device, "COM7");
    EXPECT_TRUE(c.options.operands.empty());

    EXPECT_EQ(parse({"test"}).options.cycles, DEFAULT_TEST_CYCLES);
    EXPECT_EQ(parse({"test", "--cycles", "7"}).options.cycles, 7);
    EXPECT_EQ(parse({"diff", "a", "b", "--json"}).options.operands.size(), 2u);
}

TEST(CommandLine, HelpOfTheToolOrOfACommandNeedsNothingElse)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"help"}}) {
        const ParsedCommandLine p = parse(args);
        EXPECT_EQ(p.error, "");
        EXPECT_TRUE(p.options.help);
        EXPECT_EQ(p.options.command, Command::NONE);
    }
    for (const auto& args : std::vector<std::vector<std::string>>{{"write", "--help"}, {"help", "write"}}) {
        const ParsedCommandLine p = parse(args);
        EXPECT_EQ(p.error, "");
        EXPECT_TRUE(p.options.help);
        EXPECT_EQ(p.options.command, commandOf(MeterCommand::WRITE));
    }
}

TEST(CommandLine, MistakesAreNamed)
{
    // Whole messages are compared, so rewording one in the parser means changing its row here.
    // Some rows differ only in a detail: "-qx" blames -x alone because -q is valid, "--colour=red"
    // shows an ellipsis in place of the value, and "2x" is refused although it starts with a valid
    // digit, so the number must use up the whole value.
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "не задана команда"},
        {{"erase"}, "неизвестная команда «erase»"},
        {{"read", "--colour"}, "неизвестный ключ --colour"},
        {{"read", "--colour=red"}, "неизвестный ключ --colour…"},
        {{"read", "-x"}, "неизвестный ключ -x"},
        {{"read", "-qx"}, "неизвестный ключ -x"},
        {{"show", "a.dRk", "--port", "2"}, "параметр «--port» не относится к команде show"},
        {{"ports", "--password-file", "p"}, "параметр «--password-file» не относится к команде ports"},
        {{"read", "-o", "-", "--json"}, "«-o -» и --json вместе не задаются: стандартный вывод занят строкой JSON"},
        {{"read", "-q", "-o"}, "параметру «-o» нужно значение"},
        {{"read", "--port", "9"}, "номер порта — от 1 до 4, а не «9»"},
        {{"read", "--port", "0"}, "номер порта — от 1 до 4, а не «0»"},
        {{"read", "--port=2x"}, "номер порта — от 1 до 4, а не «2x»"},
        {{"read", "--port"}, "параметру «--port» нужно значение"},
        {{"read", "--port", "1", "--device", "/dev/ttyUSB0"}, "--port и --device вместе не задаются: выберите одно"},
        {{"read", "--json=yes"}, "параметр «--json» не принимает значения"},
        {{"write"}, "команде write нужен один файл"},
        {{"show", "a", "b"}, "команде show нужен один файл"},
        {{"diff", "a"}, "команде diff нужны два файла"},
        {{"read", "extra"}, "лишний аргумент «extra»"},
        {{"password"}, "команде password нужен вид пароля: taximeter, shift или admin"},
        {{"password", "root"}, "команде password нужен вид пароля: taximeter, shift или admin"},
        {{"write", "a.dRk", "-o", "b.dRk"}, "параметр «-o» относится только к команде read"},
        {{"read", "--no-verify"}, "параметр «--no-verify» относится только к команде write"},
        {{"verify", "a.dRk", "--cycles", "2"}, "параметр «--cycles» относится только к команде test"},
        {{"test", "--cycles", "0"}, "число циклов — от 1 до 1000, а не «0»"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one run shows
    // every message that changed.
    for (const auto& c : cases) EXPECT_EQ(parse(c.args).error, c.error);
}

TEST(CommandLine, APasswordIsNeverTakenFromItNorRepeated)
{
    for (const auto& args : std::vector<std::vector<std::string>>{{"read", "--password", "123"},
                                                                  {"read", "--password=123"},
                                                                  {"read", "--password123"},
                                                                  {"password", "admin", "--new-password=1"}}) {
        const std::string error = parse(args).error;
        // Only this phrase is required, so the rest of the message may change freely. It must also
        // win over the plain unknown-option error, which is what a misspelt option normally gets.
        EXPECT_NE(error.find("пароль не принимается в командной строке"), std::string::npos) << error;
        EXPECT_EQ(error.find("123"), std::string::npos) << "the password is not repeated";
    }
    // An unknown option is named up to the end of its name: the digits typed after it never show.
    EXPECT_EQ(parse({"read", "-p123456"}).error, "неизвестный ключ -p…");
    // -q is accepted first, then -p is the unknown one, and what follows it becomes the ellipsis.
    // With nothing after the letter, as in "-qx", no ellipsis is added.
    EXPECT_EQ(parse({"read", "-qp123456"}).error, "неизвестный ключ -p…");
    // A long name has no "=" to end it here, so it is cut where the digits begin: "--pin123456" is
    // reported as "--pin…".
    EXPECT_EQ(parse({"read", "--pin123456"}).error, "неизвестный ключ --pin…");
}

TEST(CommandLine, ShortOptionsBundleAndTakeTheirValueAttached)
{
    // All four spellings must give quiet plus the output "F". In "-qoF" the letter q takes no
    // value, so reading goes on to o, which takes the rest of the word; in "-o=F" the equals sign
    // is dropped and is not part of the file name.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"read", "-qo", "F"}, {"read", "-qoF"}, {"read", "-q", "-oF"}, {"read", "-q", "-o=F"}}) {
        const ParsedCommandLine p = parse(args);
        ASSERT_EQ(p.error, "") << args[1];
        EXPECT_TRUE(p.options.quiet) << args[1];
        EXPECT_EQ(p.options.output, "F") << args[1];
    }
    // A lone dash is a value, not an option without a letter. The same value together with --json
    // is refused in the table of mistakes.
    EXPECT_EQ(parse({"read", "-o", "-"}).options.output, "-") << "standard output";
    // No command is needed here, although an empty command line is an error.
    EXPECT_TRUE(parse({"-V"}).options.version);
    EXPECT_TRUE(parse({"read", "--version"}).options.version);
    EXPECT_TRUE(parse({"-hq"}).options.help);
}

TEST(CommandLine, JsonAnywhereMakesEvenABadCommandLineEndInJson)
{
    // In the first three rows the mistake comes before --json, so the parser cannot simply return
    // at the first error: it still has to find the flag further on. The last row has the flag
    // first and the bad command after it.
    for (const auto& args : std::vector<std::vector<std::string>>{{"read", "--port", "9", "--json"},
                                                                  {"read", "--bogus", "--json"},
                                                                  {"test", "--cycles=1001", "--json"},
                                                                  {"--json", "frobnicate"}}) {
        const ParsedCommandLine p = parse(args);
        EXPECT_NE(p.error, "");
        EXPECT_TRUE(p.options.json) << p.error;
    }
    EXPECT_FALSE(parse({"show", "--bogus", "--", "--json"}).options.json) << "after -- it is a file";
}

TEST(CommandLine, EachCommandsHelpListsEveryOptionItTakes)
{
    const std::vector<std::string> names = {"--port",   "--device",    "--password-file", "--new-password-file",
                                            "--output", "--no-verify", "--cycles",        "--quiet",
                                            "--json",   "--help",      "--version"};
    for (const Command command :
         {Command::PORTS, Command::SHOW, commandOf(MeterCommand::READ), commandOf(MeterCommand::WRITE), Command::VERIFY,
          Command::DIFF, commandOf(MeterCommand::DATE_TIME), commandOf(MeterCommand::TAXIMETER_PASSWORD),
          commandOf(MeterCommand::LINK_TEST)}) {
        const std::string help = commandHelp(command);
        for (const std::string& name : names) {
            std::vector<std::string> args{commandName(command)};
            if (command == commandOf(MeterCommand::TAXIMETER_PASSWORD)) args.push_back("admin");
            if (command == Command::SHOW || command == commandOf(MeterCommand::WRITE) || command == Command::VERIFY)
                args.push_back("f");
            if (command == Command::DIFF) args.insert(args.end(), {"a", "b"});
            args.push_back(name);
            if (name == "--port" || name == "--cycles")
                args.push_back("2");
            else if (name.ends_with("file") || name == "--device" || name == "--output")
                args.push_back("x");
            const bool accepted = parse(args).error.empty();
            EXPECT_EQ(help.find(" " + name) != std::string::npos, accepted) << commandName(command) << " " << name;
        }
    }
}

// trace's JSON is a line of its own shape, and the timeline goes nowhere else with it.
TEST(CommandLine, TracesPageGivesItsJsonItsOwnShape)
{
    const std::string trace = commandHelp(Command::TRACE);
    EXPECT_NE(trace.find("{\"events\":[…],\"summary\":{…}}"), std::string::npos);
    EXPECT_EQ(trace.find("\"command\""), std::string::npos);
    EXPECT_EQ(trace.find("поток ошибок"), std::string::npos);
    EXPECT_NE(commandHelp(commandOf(MeterCommand::READ)).find("{\"command\":…"), std::string::npos);
}

TEST(CommandLine, HelpShowsThePlatformsOwnForms)
{
    const std::string help =
        commandHelp(Command::NONE) + commandHelp(commandOf(MeterCommand::READ)) + commandHelp(Command::VERIFY);
#ifdef _WIN32
    for (const char* unix : {"~/", "$(", "/dev/"}) EXPECT_EQ(help.find(unix), std::string::npos) << unix;
    EXPECT_NE(help.find("COM7"), std::string::npos);
    EXPECT_NE(help.find("%USERPROFILE%"), std::string::npos);
#else
    EXPECT_NE(help.find("/dev/ttyUSB0"), std::string::npos);
#endif
    EXPECT_TRUE(std::regex_match(versionText(), std::regex("taxiprog-cli [0-9]+\\.[0-9]+(\\.[0-9]+)?\n")))
        << versionText();
}

}  // namespace
}  // namespace taxi::cli
