// Replacing a file so that a crash, a full disk or a power cut leaves either the old
// content or the new, never part of one.
#pragma once

#include <string>
#include <string_view>

namespace taxi {

// Writes the bytes to a temporary file beside path and renames it over path. False on any failure,
// in which case path is left as it was.
bool replaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace taxi
