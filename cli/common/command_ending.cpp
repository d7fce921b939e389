// A command's ending as its --json summary.
#include "cli/common/command_ending.h"

#include "cli/common/exit_codes.h"

namespace taxi::cli {

Summary summaryOf(const CliOptions& options, const Ending& ending)
{
    Summary summary{commandName(options.command), resultWord(ending.outcome.code), ending.message,
                    ending.outcome.fields};
    if (ending.port) summary.fields["port"] = ending.port->json();
    if (!ending.reason.empty()) summary.fields["reason"] = ending.reason;
    return summary;
}

}  // namespace taxi::cli
