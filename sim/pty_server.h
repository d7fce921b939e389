// Serves a simulated meter on a pseudo-terminal until a signal, the end of input, or a
// fault that takes the device away.
#pragma once

#include "sim/sim_options.h"
#include "sim/simulated_meter.h"

namespace taxi::sim {

// Prints the terminal's path as the first line of standard output; returns the exit status.
int servePty(SimulatedMeter& meter, const SimOptions& options);

}  // namespace taxi::sim
