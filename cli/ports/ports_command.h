// The ports command: which of the ports open, and what device each one is.
#pragma once

#include "cli/common/session.h"

namespace taxi::cli {

Outcome runPorts(Session& session);

}  // namespace taxi::cli
