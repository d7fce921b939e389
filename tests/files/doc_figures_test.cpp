// The figures the documents give of the block's tables: the list's length and the settings file's
// keys, wherever a page, a guide or a package's description states them. A field added to the
// block moves both, and this names every sentence that still gives the old figure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "data/block_fields.h"
#include "files/settings_file.h"

namespace taxi {
namespace {

const std::filesystem::path SOURCE_DIR = TAXI_SOURCE_DIR;

// The documents that describe the block to a reader.
std::vector<std::filesystem::path> documents()
{
    std::vector<std::filesystem::path> found = {"README.md", "sim/README.md", "packaging/linux/deb.cmake",
                                                "packaging/linux/taxiprog.metainfo.xml.in"};
    for (const char* folder : {"docs", "docs/man"})
        for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR / folder))
            if (entry.is_regular_file()) found.push_back(std::filesystem::relative(entry.path(), SOURCE_DIR));
    return found;
}

// The text with every run of blanks and line breaks as one space, so that a figure and its noun
// match across the line breaks of a page.
std::string flowingText(const std::filesystem::path& file)
{
    std::ifstream in(SOURCE_DIR / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::regex_replace(text.str(), std::regex("[ \t\r\n]+"), " ");
}

// How the documents say a figure, the figure the first group.
using Sayings = std::vector<const char*>;

// Every figure the documents give in one of the ways, and that they give it at least once (else
// the ways are not the documents' and hold nothing).
void expectFigures(const Sayings& sayings, long long expected, const char* what)
{
    int seen = 0;
    for (const std::filesystem::path& file : documents()) {
        const std::string text = flowingText(file);
        for (const char* saying : sayings) {
            const std::regex pattern(saying);
            for (auto match = std::sregex_iterator(text.begin(), text.end(), pattern);
                 match != std::sregex_iterator(); ++match) {
                ++seen;
                EXPECT_EQ(std::stoll((*match)[1]), expected)
                    << file.string() << ": «" << match->str() << "», where the tables give " << expected << " "
                    << what;
            }
        }
    }
    EXPECT_GT(seen, 0) << "no document gives " << what << " in any of the ways looked for";
}

TEST(DocumentFigures, EveryCountOfTheListAndOfTheKeysIsTheTables)
{
    // "17 строк", "17 строками" (not "1 строка"), "a 17-line list".
    expectFigures({R"((\d+) строк(ами)?[ ,.;:)])", R"((\d+)-line list)", R"((\d+) list lines)"}, DATA_LINE_COUNT,
                  "list lines");
    expectFigures({R"((\d+) ключ(ей|а|и)?[ ,.;:)])", R"((\d+) keys)"},
                  static_cast<long long>(settingsKeys().size()), "keys of a settings file");
}

}  // namespace
}  // namespace taxi
