// How a command ended, for its --json summary: the outcome, the last message, the port and the
// reason. A fleet's summary holds one of these for each meter, each as the single-meter
// command would print it.
#pragma once

#include <optional>
#include <string>

#include "cli/common/cli_options.h"
#include "cli/common/json_text.h"
#include "cli/common/session.h"

namespace taxi::cli {

struct Ending {
    Outcome outcome;
    std::string message;
    std::optional<PortChoice> port;
    std::string reason;
};

// The summary of any ending, usage errors included: the port and the reason where there are any.
Summary summaryOf(const CliOptions& options, const Ending& ending);

}  // namespace taxi::cli
