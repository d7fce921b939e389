/*
 * Loads the profile into a local zeroed block, then walks the settings keys, setting the text each
 * key would be written with from that block against the text the profile really holds. Any
 * difference becomes a KeyProblem with its reason. Numbers are judged by form, then bounds, then
 * exact text; header lines by encoding, then exact text, then length. The first reason found is
 * the one reported.
 */
#include "files/written_form.h"

#include <cstdint>

#include "data/block_fields.h"
#include "data/code_pages.h"
#include "data/device_data.h"
#include "files/settings_file.h"

namespace taxi {

namespace {

// What an editor can store in a number: the tariff editor's seven digits, the switch-on time
// editor's clock times, the pulses editor's bounds.
struct NumberBounds {
    // Both bounds are inclusive. The text is the reason shown to the operator when a value falls
    // outside them.
    std::int64_t least;
    std::int64_t most;
    std::string text;
};

// Ten to the power of digits, less one: 7 gives 9999999. The 64-bit result holds up to 18 digits.
std::int64_t largestOfDigits(int digits)
{
    std::int64_t largest = 1;
    for (int i = 0; i < digits; ++i) largest *= 10;
    return largest - 1;
}

NumberBounds boundsOf(const BlockField& field)
{
    switch (field.kind) {
    case FieldKind::TARIFF: {
        const std::int64_t most = largestOfDigits(field.editor.fieldLimit);
        return {0, most, "сумма — от 0 до " + std::to_string(most) + " копеек"};
    }
    // The time is hours * 100 + minutes, so 2359 is the last one; minutes past 59 below it are
    // left to withinBounds.
    case FieldKind::SWITCH_ON_TIME: return {0, 2359, field.write.text};
    case FieldKind::WHOLE_NUMBER:
    case FieldKind::HEADER_LINE: break;
    }
    // The tighter of two limits counts: a most of 65535 in a field of four digits would give 9999,
    // as no more can be typed.
    const std::int64_t most = std::min<std::int64_t>(field.editor.most, largestOfDigits(field.editor.fieldLimit));
    return {field.editor.least, most, "от " + std::to_string(field.editor.least) + " до " + std::to_string(most)};
}

bool withinBounds(const BlockField& field, std::int64_t value)
{
    const NumberBounds bounds = boundsOf(field);
    if (value < bounds.least || value > bounds.most) return false;
    // 1260 lies below 2359 but its last two digits make minute 60, so the range alone would let it
    // through.
    return field.kind != FieldKind::SWITCH_ON_TIME || value % 100 <= 59;
}

// "0" or digits without a leading zero, with a minus sign before them or not.
bool isPlainDecimal(const std::string& text)
{
    const std::size_t digits = text.starts_with('-') ? 1 : 0;
    // Catches both the empty text and a lone minus sign, neither of which has a first digit to
    // look at.
    if (text.size() == digits) return false;
    if (text[digits] == '0' && text.size() > digits + 1) return false;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A value as the operator reads it: UTF-8 text as it stands, any other bytes as code page 866.
std::string shown(const std::string& bytes) { return looksLikeUtf8(bytes) ? bytes : oemToUtf8(bytes); }

std::optional<std::string> numberProblem(const SettingsKey& key, const std::string& value, const std::string& written)
{
    if (!isPlainDecimal(value)) return "не целое число в записи программы";
    // Digits past any 32-bit number are past every bound too.
    constexpr std::size_t MOST_DIGITS = 11;
    // Eleven characters hold "-2147483648", and std::stoll cannot overflow on so few. Longer text
    // would in the end make it throw, so it is replaced by an extreme that fails the bounds check.
    const std::int64_t meant = value.size() <= MOST_DIGITS ? std::stoll(value)
                               : value.starts_with('-')   ? INT64_MIN
                                                          : INT64_MAX;
    if (!withinBounds(*key.field, meant)) return boundsOf(*key.field).text;
    // "-0" has a plain form and lies within a tariff's bounds as 0, so only this comparison of
    // texts can turn it down.
    if (value != written) return "не в записи программы";
    return std::nullopt;
}

std::optional<std::string> headerLineProblem(const std::string& value, const std::string& written)
{
    // Encoding is judged before equality. A character that code page 866 lacks is named first,
    // since saving the line in that code page would not cure it.
    if (looksLikeUtf8(value)) {
        if (const std::optional<std::string> character = firstCharacterNotInCp866(value))
            return "символа «" + *character + "» нет в кодовой странице 866";
        return "строка записана в UTF-8, а не в кодовой странице 866";
    }
    if (value == written) return std::nullopt;
    // The "!" marker is not part of the length: with a limit of 24, a value of 25 bytes fits and
    // one of 26 does not.
    if (value.starts_with('!') && value.size() - 1 > HEADER_LINE_LENGTH)
        return "длиннее " + std::to_string(HEADER_LINE_LENGTH) + " байт";
    return "не в записи программы";
}

std::string loadedText(const DeviceData& block, const SettingsKey& key, const std::string& written)
{
    if (key.field->kind != FieldKind::HEADER_LINE) return written;
    return "«" + oemToUtf8(storedHeaderLineText(block, key.entry)) + "»";
}

}  // namespace

std::vector<KeyProblem> keysNotAsWritten(const IniProfile& profile)
{
    std::vector<KeyProblem> problems;
    DeviceData block{};
    // A header line without its marker stops the load; the keys after it are then the defaults'.
    static_cast<void>(loadSettingsFromProfile(profile, block));
    for (const SettingsKey& key : settingsKeys()) {
        const std::string written = writtenValue(block, key);
        // The raw bytes are compared; conversion to UTF-8 happens only for the report, so it
        // cannot hide a difference.
        const std::optional<std::string> value = profileValueAsWritten(profile, key.section, key.key);
        std::optional<std::string> why;
        if (!value)
            why = "нет ключа";
        else if (key.field->kind == FieldKind::HEADER_LINE)
            why = headerLineProblem(*value, written);
        else
            why = numberProblem(key, *value, written);
        if (!why) continue;
        problems.push_back({key.section, key.key, value ? std::optional<std::string>(shown(*value)) : std::nullopt,
                            loadedText(block, key, written), *why});
    }
    return problems;
}

std::string keyProblemText(const KeyProblem& problem)
{
    // A missing key reads "KEY (нет)" and an empty value "KEY=", so the operator can tell them
    // apart.
    const std::string value = problem.value ? "=" + *problem.value : " (нет)";
    return "[" + problem.section + "] " + problem.key + value + ": загрузка даст " + problem.loadsAs + " — " +
           problem.why;
}

}  // namespace taxi
