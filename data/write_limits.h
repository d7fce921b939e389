// What a write to the meter cannot carry as the list shows it. The pulse count goes out in 16
// bits beside the switch-on times, and a switch-on time as an hour byte and a minute byte, so a
// count outside 0..65535 or a time that is no clock time would reach the meter as something
// nobody chose. Such a block is not written. Header lines and amounts travel as they are, and
// the all-zero block of a new working file can be written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/device_data.h"

namespace taxi {

// The list lines whose values the line cannot carry (by the write limits of BLOCK_FIELDS), in
// list order.
std::vector<int> linesTheLineCannotCarry(const DeviceData& block);

// The message that refuses the write, naming each such list line and its value; nothing when
// the block can be written.
std::optional<std::string> writeRefusalText(const DeviceData& block);

}  // namespace taxi
