// The one line of JSON that --json prints, made by nlohmann-json: the summary of a command,
// and the settings block and the differing lines it may carry.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "data/block_compare.h"
#include "data/device_data.h"

namespace taxi::cli {

// Members keep the order they were put in, so the line reads command, result, message first.
using Json = nlohmann::ordered_json;

// The block, a member for each row of BLOCK_FIELDS in its order: the header lines as text (code
// page 866 read, trailing blanks cut), the tariffs by their file keys, the switch-on times and
// the pulse count.
Json blockJson(const DeviceData& block);

// What the two sides of a comparison are called: "meter" and "file" for verify and write,
// "a" and "b" for diff.
struct SideNames {
    const char* first;
    const char* second;
};

Json differencesJson(const std::vector<LineDifference>& differences, SideNames sides);

struct Summary {
    std::string command;
    std::string result;            // the word of the exit code
    std::string message;           // the last message shown, as it was shown
    Json fields = Json::object();  // more members: "differences", "block", "port", ...
};

// {"command":…,"result":…,"message":…,"differences":[…], then the other fields}, on one
// line and always valid UTF-8: a byte of a file name that is no UTF-8 becomes U+FFFD.
std::string summaryLine(const Summary& summary);
// The same as a value, for a summary that holds summaries.
Json summaryJson(const Summary& summary);

// Any JSON value as one line of text: the same escaping and the same replacement.
std::string jsonText(const Json& value);

}  // namespace taxi::cli
