// The main window's title and the enabling of the commands that need a port: both follow
// the document state and portNumber only.
#pragma once

#include <cstddef>
#include <string>

#include "data/device_data.h"

namespace taxi {

// The title is built in a 500-byte text on the operator's platform, so it keeps at most 499 characters.
inline constexpr std::size_t TITLE_CAPACITY = 499;

// The model, then " (" fileName ["*"] ")" when there is a name or a modification, then
// "-(COMn)" or " - порт не выбран", then six spaces and "ver2.0". UTF-8, cut to
// TITLE_CAPACITY characters, never inside a character.
std::string windowTitle(const DocumentState& document, int portNumber);

// The meter commands that need a port are enabled only while one is chosen (read, write, date
// and time, the three passwords); the file buttons, the port button, "ТЕСТ" and the list stay
// enabled.
inline bool portCommandsEnabled(int portNumber) { return portNumber != 0; }

}  // namespace taxi
