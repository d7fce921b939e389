#include "journal/blocks_seen.h"

namespace taxi {

BlocksSeen::Port BlocksSeen::portOf(std::optional<int> portNumber, const std::string& device)
{
    return {portNumber.value_or(0), device};
}

void BlocksSeen::read(std::optional<int> portNumber, const std::string& device, const DeviceData& block)
{
    blocks_[portOf(portNumber, device)] = journalBlock(block);
}

void BlocksSeen::written(std::optional<int> portNumber, const std::string& device)
{
    blocks_.erase(portOf(portNumber, device));
}

std::optional<JournalBlock> BlocksSeen::before(std::optional<int> portNumber, const std::string& device) const
{
    const auto found = blocks_.find(portOf(portNumber, device));
    if (found == blocks_.end()) return std::nullopt;
    return found->second;
}

}  // namespace taxi
