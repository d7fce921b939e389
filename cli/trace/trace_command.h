// The trace command: a line trace told as a timeline for the support desk.
#pragma once

#include "cli/common/cli_options.h"

namespace taxi::cli {

// It prints its own JSON, so it runs apart from the summary of the other commands.
int runTrace(const CliOptions& options);

}  // namespace taxi::cli
