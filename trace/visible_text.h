// Text from outside the program (a trace's device names and the system's reasons, the characters
// of a header line) made safe to show on a terminal: every control character, every character
// that reorders the text around it, and every byte that is no UTF-8 is written as an escape a
// reader sees ("\x1b", "\u202e"), so no such text can move the cursor, retitle the window, write
// to the clipboard or hide what follows it. Everything else passes as it is.
#pragma once

#include <string>
#include <string_view>

namespace taxi {

std::string visibleText(std::string_view text);

}  // namespace taxi
