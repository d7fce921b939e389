// The line trace support asks for: TAXIPROG_TRACE=path in the environment of the program or of
// taxiprog-cli. Their entries call this; the core never reads the environment.
#pragma once

#include <filesystem>
#include <optional>

namespace taxi {

// The file the variable names, or nothing when it is unset or empty. The value is the
// system's own text: UTF-8 outside Windows, the wide environment on Windows, so a path in any
// script reaches the file it names.
std::optional<std::filesystem::path> traceFileFromEnvironment();

// Starts the line trace into that file, stamped by the system clock; does nothing without one.
void traceLineWhenAsked();

}  // namespace taxi
