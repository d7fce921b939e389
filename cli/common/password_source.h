// Where taxiprog-cli takes its passwords from: a file named on the command line, the
// environment, or the terminal without echo; never the command line itself, where every
// user's process list would show it. A password that the prompt's field could not hold is
// refused before anything is sent, and its text is never repeated in a message.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "link/request_frame.h"

namespace taxi::cli {

inline constexpr const char* PASSWORD_VARIABLE = "TAXIPROG_PASSWORD";

// Asks on the terminal without echo; nothing when the input ended or a signal cancelled.
using AskWithoutEcho = std::function<std::optional<std::string>(const std::string& prompt)>;

struct PasswordSources {
    std::optional<std::string> file;         // --password-file
    std::optional<std::string> environment;  // TAXIPROG_PASSWORD, when set (also when empty)
    AskWithoutEcho ask;                      // empty when there is no controlling terminal
};

struct PasswordChoice {
    std::optional<AccessPassword> password;  // the value and the count of digits, as the prompt gives them
    std::string error;                       // why there is none
    bool cancelled = false;                  // the prompt was ended by a signal or the end of input
};

// The file first, then the environment, then the terminal.
PasswordChoice accessPasswordFrom(const PasswordSources& sources);

// From the file, or asked twice on the terminal with caption; the two must match.
PasswordChoice newPasswordFrom(const std::optional<std::string>& file, const AskWithoutEcho& ask,
                               const std::string& caption);

}  // namespace taxi::cli
