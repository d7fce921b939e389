// Whether read -o can save where it is told, asked before the meter is read, so that a read
// is not wasted on a file that cannot be written. The save itself decides in the end.
#pragma once

#include <optional>
#include <string>

namespace taxi::cli {

// Why the settings file at path could not be saved, in the operator's words; nothing when
// it looks as if it could: its folder takes a new file (one is made there and removed at
// once), or it is a settings file that opens for writing in place.
std::optional<std::string> whyOutputNotWritable(const std::string& path);

}  // namespace taxi::cli
