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

struct Figure {
    const char* saying;  // how the documents say it, the figure its first group
    long long expected;
};

TEST(DocumentFigures, EveryCountOfTheListAndOfTheKeysIsTheTables)
{
    const long long lines = DATA_LINE_COUNT;
    const long long keys = static_cast<long long>(settingsKeys().size());
    const Figure figures[] = {
        {R"((\d+) строк(ами)?[ ,.;:)])", lines},  // "17 строк", "17 строками", not "1 строка"
        {R"((\d+)-line list)", lines},
        {R"((\d+) list lines)", lines},
        {R"(line` \(1\.\.(\d+)\))", lines},  // the journal's changed line
        {R"((\d+) ключ(ей|а|и)?[ ,.;:)])", keys},
        {R"((\d+) keys)", keys},
    };
    for (const Figure& figure : figures) {
        const std::regex saying(figure.saying);
        int seen = 0;
        for (const std::filesystem::path& file : documents()) {
            const std::string text = flowingText(file);
            for (auto match = std::sregex_iterator(text.begin(), text.end(), saying); match != std::sregex_iterator();
                 ++match) {
                ++seen;
                EXPECT_EQ(std::stoll((*match)[1]), figure.expected)
                    << file.string() << ": «" << match->str() << "» where the tables give " << figure.expected;
            }
        }
        EXPECT_GT(seen, 0) << figure.saying << " is said nowhere: a figure the documents give some other way";
    }
}

}  // namespace
}  // namespace taxi
