// What a program run knows of the block the meter on each port holds, for the "before" of a write
// it does not read first (the window program's): the block of the last successful read of that
// port, its number and device alike, in this run. A write to the port forgets it, whatever its
// ending: the meter then holds what it took of the write, which only a new read can tell, and an
// unknown "before" is better than a false one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "data/device_data.h"
#include "journal/journal_record.h"

namespace taxi {

class BlocksSeen {
public:
    void read(std::optional<int> portNumber, const std::string& device, const DeviceData& block);
    void written(std::optional<int> portNumber, const std::string& device);
    // The block last read there; nothing when none is known.
    std::optional<JournalBlock> before(std::optional<int> portNumber, const std::string& device) const;

private:
    using Port = std::pair<int, std::string>;  // 0 for a device named directly
    static Port portOf(std::optional<int> portNumber, const std::string& device);
    std::map<Port, JournalBlock> blocks_;
};

}  // namespace taxi
