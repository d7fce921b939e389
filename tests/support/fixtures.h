// The fixtures of tests/fixtures/: a settings file as the program saves it, a read reply as the
// meter sends it, and a line trace as the program writes it, kept there as text to read and to
// change by hand.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixture_bytes.h"

namespace taxi::test {

// settings.dRk: header lines "Такси", a telephone line and "Спасибо!" (code page 866), switch-on
// times 6:00 and 22:00, 1000 pulses per km, tariff 1 MOV=1050; every key of every section.
inline const std::string& settingsFileFixture() { return FIXTURE_settings_dRk; }

// read_reply.txt: the 279 bytes of a read reply; tariff t holds t*1000 + 1..4, switch-on
// times 22:30 and 6:05, 1000 pulses per km.
inline std::vector<std::uint8_t> readReplyFixture()
{
    std::vector<std::uint8_t> bytes;
    const std::string& text = FIXTURE_read_reply_txt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (std::isxdigit(static_cast<unsigned char>(text[i]))) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
            ++i;
        }
    }
    return bytes;
}

// read_write_trace.txt: the line trace of taxiprog-cli's read -o park.dRk and then its write of
// park.dRk with the read-back, against a fresh simulator (its recognisable block and empty
// password), recorded on an idle machine: a replay's timing is held against it.
inline const std::string& readWriteTraceFixture() { return FIXTURE_read_write_trace_txt; }

}  // namespace taxi::test
