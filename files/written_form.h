// Whether a settings file holds each of its keys exactly as the window program's editors and
// its save could have written it. The window program loads any file by the lenient rules of the
// profile functions and shows what it loaded; taxiprog-cli has no eyes, so before a block goes
// to a meter (or is held against one) it asks this, and refuses a file with a value nobody chose:
// a number in any other form, out of its editor's bounds, a pulse count below 200, a missing key,
// a header line past 24 bytes or written in UTF-8. Core, and of one file: the fleet's commands
// ask it for each meter's file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/ini_profile.h"

namespace taxi {

// One key that is not as the program writes it.
struct KeyProblem {
    std::string section;
    std::string key;
    std::optional<std::string> value;  // as UTF-8; nothing when the key is missing
    std::string loadsAs;               // what the load makes of it, as UTF-8
    std::string why;                   // in the operator's words
};

// The keys of the profile that are not as written, in the order a save writes them.
std::vector<KeyProblem> keysNotAsWritten(const IniProfile& profile);

// "[RATES1] MOV=12abc: загрузка даст 12 — не целое число в записи программы"
std::string keyProblemText(const KeyProblem& problem);

}  // namespace taxi
