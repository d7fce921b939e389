// The password prompt: up to six digits on the one-field template, for the access password
// of every request or the new password of a password command.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace taxi {

// Opens the prompt modally over owner. An absent (null) target selects the matching field of
// accessPassword; an empty caption selects "Введите пароль доступа". The field opens with the
// target value (empty for 0). Returns 1 after OK with value and digitCount written (the digits
// as a number, and the characters typed, leading zeros counted), 0 after Cancel with nothing written.
int runPasswordPrompt(QWidget* owner, std::uint32_t* value = nullptr, std::uint8_t* digitCount = nullptr,
                      const std::string& caption = {});

}  // namespace taxi
