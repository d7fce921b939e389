// taxiprog-cli restore N: the settings the meter held before the write of journal record N,
// written back. The meter is read first (its block kept as the new record's "before"), the lines
// that will change are shown and, on a terminal, the operator confirms (--yes in a script); the
// write is recorded as a restore and read back.
#pragma once

#include "cli/common/session.h"

namespace taxi::cli {

Outcome runRestore(Session& session);

}  // namespace taxi::cli
