// The password prompt: up to six digits on the one-field template, for the access password
// of every request or the new password of a password command.
#pragma once

#include <optional>
#include <string>

#include "link/request_frame.h"

class QWidget;

namespace taxi {

// Opens the prompt modally over owner, its field filled with shown (empty for 0); an empty
// caption selects "Введите пароль доступа". After OK: the password typed (the digits as a number,
// and the characters typed, leading zeros counted); after Cancel: nothing.
std::optional<AccessPassword> runPasswordPrompt(QWidget* owner, const AccessPassword& shown,
                                                const std::string& caption = {});

}  // namespace taxi
