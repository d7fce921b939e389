// The line trace support asks for, started by the entries of the program and of taxiprog-cli
// when TAXIPROG_TRACE (LINE_TRACE_VARIABLE) names a file; the core never reads the environment.
#pragma once

#include <filesystem>
#include <optional>

#include "link/serial_port.h"

namespace taxi {

// The backend traced into that file, stamped by the system clock; the backend as it is without one.
SerialBackend withLineTrace(SerialBackend backend, const std::optional<std::filesystem::path>& file);

}  // namespace taxi
