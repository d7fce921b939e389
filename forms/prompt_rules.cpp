/*
 * Turns field texts into numbers and back with no error report: unreadable text simply becomes 0.
 * Passwords and date fields share readUnsignedField, and dateTimeEntryAccepted is a separate check
 * the caller makes on what was read.
 */
#include "forms/prompt_rules.h"

#include <algorithm>
#include <limits>

namespace taxi {

namespace {

constexpr std::size_t PASSWORD_READ_LIMIT = 18;  // a 19-byte buffer with its terminator

}  // namespace

std::uint32_t readUnsignedField(std::string_view text)
{
    if (text.empty()) return 0;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so the 64-bit value cannot overflow however long the text is.
        if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

PasswordEntry readPasswordField(std::string_view text)
{
    PasswordEntry entry;
    entry.value = readUnsignedField(text);
    // The count comes from the text, not the number: "007" gives value 7 and count 3.
    entry.digitCount = static_cast<std::uint8_t>(std::min(text.size(), PASSWORD_READ_LIMIT));
    return entry;
}

bool passwordTextFitsField(std::string_view text)
{
    // Empty text passes, as all_of holds for an empty range.
    return text.size() <= static_cast<std::size_t>(PASSWORD_DIGIT_LIMIT) &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string passwordFieldText(std::uint32_t value) { return value == 0 ? std::string() : std::to_string(value); }

DateTimeEntry readDateTimeFields(const std::array<std::string, 5>& fields)
{
    const auto field = [&](int i) { return static_cast<std::uint16_t>(readUnsignedField(fields[i])); };
    return {field(0), field(1), field(2), field(3), field(4)};
}

bool dateTimeEntryAccepted(const DateTimeEntry& entry) { return entry.hour <= 23 && entry.minute <= 59; }

std::array<std::string, 5> dateTimeFieldTexts(int day, int month, int fullYear, int hour, int minute)
{
    // The year 2005 is shown as "5".
    return {std::to_string(day), std::to_string(month), std::to_string(fullYear % 100), std::to_string(hour),
            std::to_string(minute)};
}

}  // namespace taxi
