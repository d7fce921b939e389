// Serves a simulated meter on a pseudo-terminal until a signal, the end of input, or a
// fault that takes the device away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "sim/sim_options.h"
#include "sim/simulated_meter.h"

namespace taxi::sim {

// The meter on the far side: bytes that arrived at a moment of the steady clock, and its answers.
using MeterOnLine = std::function<Reception(const std::uint8_t* bytes, std::size_t n, long long nowMs)>;

// Prints the terminal's path as the first line of standard output; returns the exit status.
int servePty(const MeterOnLine& meter, const SimOptions& options);

}  // namespace taxi::sim
