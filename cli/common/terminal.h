// The terminal and the streams taxiprog-cli runs with, on Linux and on Windows: text out to
// standard output and error, the controlling terminal's prompt without echo, the width of
// the terminal, UTF-8 arguments, and the signals that cancel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace taxi::cli {

// UTF-8 text to standard output or error, at once. A Windows console is given the text as
// UTF-16 (WriteConsoleW), so it shows right whatever its code page, which stays as it was;
// a file or a pipe gets the UTF-8 bytes.
void writeStandardOutput(std::string_view utf8);
void writeStandardError(std::string_view utf8);

// False once a write to standard output has failed (a full disk, a closed pipe), the last
// flush included: what the command printed did not all arrive.
bool standardOutputWritten();

bool standardErrorIsTerminal();
// The columns of the terminal behind standard error (on Windows the console's buffer); 0
// when that is no terminal or it does not say.
int standardErrorColumns();

// Asks on the controlling terminal (/dev/tty, on Windows CONIN$ and CONOUT$), as ssh and sudo
// do, so that standard input and error may go anywhere; no echo while the answer is typed,
// the echo restored afterwards. Nothing when the input ends or a signal cancels.
using AskOnTerminal = std::function<std::optional<std::string>(const std::string& prompt)>;
// Empty when the process has no controlling terminal.
AskOnTerminal controllingTerminalPrompt();
// The same for a question whose answer may show as it is typed (a confirmation).
AskOnTerminal controllingTerminalQuestion();

// The arguments after the program name, as UTF-8 (on Windows from the wide command line,
// so that file names outside the ANSI code page come through).
std::vector<std::string> utf8Arguments(int argc, char** argv);

// From now on Ctrl+C, SIGTERM, SIGHUP and SIGQUIT (on Windows Ctrl+C, Ctrl+Break and the
// console's closing) only ask to cancel; the running exchange sees it at its next tick. A
// signal that was ignored when the program started stays ignored, as under nohup. A closed
// pipe on standard output, or a file grown past the file-size limit, is a failed write, not the
// end of the program.
void cancelOnSignals();
bool cancelRequested();

}  // namespace taxi::cli
