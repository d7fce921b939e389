// The commands that talk to a meter: read, write, verify, the link test, and the commands
// that their rows of the meter-command tables describe whole (the date and time, the passwords).
#pragma once

#include "cli/common/session.h"

namespace taxi::cli {

Outcome runRead(Session& session);
Outcome runWrite(Session& session);
Outcome runVerify(Session& session);
Outcome runTest(Session& session);
// A meter command that its rows describe whole: its prompts, its exchange and its texts.
Outcome runMeterCommand(Session& session, const MeterCommandRow& command);

}  // namespace taxi::cli
