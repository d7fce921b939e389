// The two columns of taxiprog-sim --help: a name and its text, the text starting in one column
// on a terminal whatever its letters (a Cyrillic letter is two bytes of UTF-8 and one column).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace taxi::sim {

// The columns a UTF-8 text takes on a terminal: one for each character.
std::size_t displayWidth(std::string_view utf8);

// The name, then the text from the given column on (at least one space after a name that
// reaches it), each further line of the text ('\n') under its first.
std::string helpEntry(std::string_view name, std::string_view text, std::size_t column);

}  // namespace taxi::sim
