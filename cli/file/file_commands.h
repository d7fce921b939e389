// The commands on a settings file alone, with no meter: show prints its 17 list lines, diff
// compares two files line by line.
#pragma once

#include "cli/common/session.h"

namespace taxi::cli {

Outcome runShow(Session& session);
Outcome runDiff(Session& session);

}  // namespace taxi::cli
