// The line trace support asks for, started by the entries of the program and of taxiprog-cli
// when TAXIPROG_TRACE (LINE_TRACE_VARIABLE) names a file; the core never reads the environment.
#pragma once

#include <filesystem>
#include <optional>

namespace taxi {

// Starts the line trace into that file, stamped by the system clock; does nothing without one.
void startLineTrace(const std::optional<std::filesystem::path>& file);

}  // namespace taxi
