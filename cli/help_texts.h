// The Russian help of taxiprog-cli: the tool's page with every command, option and exit
// code, and a page of each command with examples.
#pragma once

#include <string>

#include "cli/cli_options.h"

namespace taxi::cli {

// The page of one command; the tool's page for Command::NONE.
std::string commandHelp(Command command);

}  // namespace taxi::cli
