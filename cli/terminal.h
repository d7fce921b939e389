// The terminal taxiprog-cli runs in, on Linux and on Windows: whether a stream is one, a
// line read without echo, UTF-8 output and arguments, and Ctrl+C.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace taxi::cli {

bool standardInputIsTerminal();
bool standardErrorIsTerminal();

// Shows prompt on standard error and reads one line from the terminal on standard input
// with echo off, the echo restored afterwards; nothing when the input ends or Ctrl+C comes.
std::optional<std::string> askWithoutEcho(const std::string& prompt);

// Windows: the console shows UTF-8, the texts' own encoding. Elsewhere nothing to do.
void prepareConsole();

// The arguments after the program name, as UTF-8 (on Windows from the wide command line,
// so that file names outside the ANSI code page come through).
std::vector<std::string> utf8Arguments(int argc, char** argv);

// From now on Ctrl+C only asks to cancel; the running exchange sees it at its next tick.
void cancelOnInterrupt();
bool interruptRequested();

}  // namespace taxi::cli
