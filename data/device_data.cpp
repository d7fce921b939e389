#include "data/device_data.h"

#include <algorithm>
#include <cstring>

namespace taxi {

void resetDeviceData(DeviceData& block) { std::memset(&block, 0, sizeof block); }

std::string headerLineText(const DeviceData& block, int i)
{
    const auto* line = reinterpret_cast<const char*>(block.headerLines[i]);
    // A line may fill all 24 bytes with no terminator, so the search never runs past it.
    const void* zero = std::memchr(line, 0, HEADER_LINE_LENGTH);
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - line)
                                    : static_cast<std::size_t>(HEADER_LINE_LENGTH);
    return std::string(line, length);
}

std::string trimTrailingBlanks(std::string_view text)
{
    // The text ends at its first zero byte, as a terminated text does.
    text = text.substr(0, text.find('\0'));
    std::size_t length = text.size();
    while (length > 0) {
        const auto byte = static_cast<unsigned char>(text[length - 1]);
        if (byte > 0x20) break;  // 0x80..0xFF count as text
        --length;
    }
    return std::string(text.substr(0, length));
}

std::string storedHeaderLineText(const DeviceData& block, int i)
{
    std::string text = headerLineText(block, i);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return trimTrailingBlanks(text);
}

void storeHeaderLine(DeviceData& block, int i, const char* bytes, std::size_t n)
{
    std::uint8_t* line = block.headerLines[i];
    std::memset(line, ' ', HEADER_LINE_LENGTH);
    if (n > 0) std::memcpy(line, bytes, std::min<std::size_t>(n, HEADER_LINE_LENGTH));
}

}  // namespace taxi
