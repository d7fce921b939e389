// What the password prompt and the date/time dialog make of their fields, apart from
// any window: the number and character count of a password, the five date and time
// fields and the rule by which the dialog accepts them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace taxi {

inline constexpr int PASSWORD_DIGIT_LIMIT = 6;
inline constexpr int PASSWORD_FIELD_WIDTH_CELLS = 8;     // k of the field sized from the character cell
inline constexpr std::size_t PROMPT_CAPTION_LIMIT = 51;  // characters kept of a prompt's caption
inline constexpr const char* ACCESS_PASSWORD_CAPTION = "Введите пароль доступа";
// A new password is typed twice, since nobody sees it: the second prompt's caption, and what
// the operator is told when the two differ.
inline constexpr const char* REPEAT_NEW_PASSWORD_CAPTION = "Повторите новый пароль";
inline constexpr const char* PASSWORDS_DIFFER_TEXT = "Пароли не совпадают";
// The first prompt for each of the meter's three new passwords, in both programs.
inline constexpr const char* NEW_TAXIMETER_PASSWORD_CAPTION = "Введите новый пароль таксометра";
inline constexpr const char* NEW_SHIFT_PASSWORD_CAPTION = "Введите новый пароль сменного отчета";
inline constexpr const char* NEW_ADMIN_PASSWORD_CAPTION = "Введите новый пароль администратора";

// A field read the way a dialog reads an unsigned number: its digits as an unsigned
// 32-bit value; empty, non-digits or a value past 32 bits read as 0.
std::uint32_t readUnsignedField(std::string_view text);

// The field read characters in hand: the count is what was typed, leading zeros included,
// as at most 18 characters (what the field's read buffer holds).
struct PasswordEntry {
    std::uint32_t value = 0;
    std::uint8_t digitCount = 0;
};
PasswordEntry readPasswordField(std::string_view text);

// A password that arrives as text from outside the prompt (a file, the environment) holds
// only what the prompt's field could: at most six digits, or nothing for the empty password.
bool passwordTextFitsField(std::string_view text);

// What the prompt opens with for the password held: empty for 0, else the number.
std::string passwordFieldText(std::uint32_t value);

// The five fields of the date/time dialog, each read as unsigned and kept as 16 bits.
inline constexpr int DATE_TIME_FIELD_LIMIT = 2;
struct DateTimeEntry {
    std::uint16_t day = 0;
    std::uint16_t month = 0;
    std::uint16_t year = 0;  // two digits as typed
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
};

// Fields in the dialog's order: day, month, year, hour, minute.
DateTimeEntry readDateTimeFields(const std::array<std::string, 5>& fields);

// The dialog closes on OK only for an hour up to 23 and a minute up to 59; the date is
// the meter's to judge.
bool dateTimeEntryAccepted(const DateTimeEntry& entry);

// The texts the dialog opens with for a full date and time: the year shown modulo 100,
// no leading zeros.
std::array<std::string, 5> dateTimeFieldTexts(int day, int month, int fullYear, int hour, int minute);

}  // namespace taxi
