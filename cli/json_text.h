// The one-line JSON that --json prints: the summary of a command, and a settings block.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/block_compare.h"
#include "data/device_data.h"

namespace taxi::cli {

// A JSON string literal of UTF-8 text: quotes, backslashes and control characters escaped.
std::string jsonString(std::string_view utf8);

// The block with its header lines as text (code page 866 read, trailing blanks cut), the
// tariffs by their file keys, the switch-on times and the pulse count.
std::string blockJson(const DeviceData& block);

// What the two sides of a comparison are called: "meter" and "file" for verify and write,
// "a" and "b" for diff.
struct SideNames {
    const char* first;
    const char* second;
};

std::string differencesJson(const std::vector<LineDifference>& differences, SideNames sides);

struct Summary {
    std::string command;
    std::string result;       // the word of the exit code
    std::string message;      // the last message shown, as it was shown
    std::string differences;  // a JSON array; "[]" when empty
    std::string extraFields;  // more members, each beginning with a comma: ,"block":{...}
};

std::string summaryJson(const Summary& summary);

}  // namespace taxi::cli
