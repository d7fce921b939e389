// Program entry: the start-up directory, the serial line, the file dialogs, and the main
// window run modally.
#pragma once

namespace taxi {

// The whole run; the command line is not used. Returns 0 however the window ended.
int runProgram(int argc, char** argv);

}  // namespace taxi
