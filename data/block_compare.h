// Two settings blocks compared the way the operator reads them: line by line of the data
// list. A meter that kept an old value shows it on the very line that names the value.
#pragma once

#include <string>
#include <vector>

#include "data/device_data.h"

namespace taxi {

// One list line on which the two blocks differ, with its text in each.
struct LineDifference {
    int index = 0;       // 0..16; the list shows it numbered index + 1
    std::string first;   // the line as the first block shows it
    std::string second;  // the line as the second block shows it
    // When the two lines differ but print alike, each side's header-line bytes as a settings
    // file keeps them, in hex ("41 09 42"); otherwise empty.
    std::string firstBytes = {};
    std::string secondBytes = {};
    bool operator==(const LineDifference&) const = default;
};

// Every list line on which first and second differ, in list order; none when they hold the same.
// Header lines compare as a settings file keeps them (storedHeaderLineText), so a line padded
// with zero bytes, or holding a line break, equals the line a file read from it gives back;
// every other line compares as the list shows it.
std::vector<LineDifference> differingLines(const DeviceData& first, const DeviceData& second);

}  // namespace taxi
