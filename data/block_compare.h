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
    bool operator==(const LineDifference&) const = default;
};

// Every list line whose text differs between first and second, in list order; none when
// the blocks show the same 17 lines.
std::vector<LineDifference> differingLines(const DeviceData& first, const DeviceData& second);

}  // namespace taxi
