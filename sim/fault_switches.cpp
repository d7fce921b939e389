#include "sim/fault_switches.h"

#include <algorithm>
#include <charconv>

namespace taxi::sim {

namespace {

struct Switch {
    const char* name;
    const char* value;  // the value's name in the help, nullptr when it takes none
    long long low;
    long long high;
    long long byDefault;  // the value when none is given; below low when one is required
    const char* help;
    void (*apply)(FaultSwitches&, MeterState&, long long value);
};

constexpr long long REQUIRED = -1;

const Switch SWITCHES[] = {
    {"no-answer", nullptr, 0, 0, 0, "never answer",
     [](FaultSwitches& f, MeterState&, long long) { f.noAnswer = true; }},
    {"answer-after", "N", 0, 1000000, REQUIRED, "leave the first N requests unanswered, then answer",
     [](FaultSwitches& f, MeterState&, long long v) { f.answerAfter = static_cast<int>(v); }},
    {"silent", "CODE", 0, 255, REQUIRED, "never answer the command CODE (0x67 or 103); may be repeated",
     [](FaultSwitches& f, MeterState&, long long v) { f.silentCommands.insert(static_cast<std::uint8_t>(v)); }},
    {"late", "MS", 0, 60000, REQUIRED, "start every answer MS ms after its request",
     [](FaultSwitches& f, MeterState&, long long v) { f.lateMs = static_cast<int>(v); }},
    {"split", "MS", 1, 60000, 40, "send every answer in two halves, MS ms apart (40 when not given)",
     [](FaultSwitches& f, MeterState&, long long v) { f.splitMs = static_cast<int>(v); }},
    {"bad-checksum", nullptr, 0, 0, 0, "damage the checksum of every answer",
     [](FaultSwitches& f, MeterState&, long long) { f.badChecksum = true; }},
    {"marker-54", nullptr, 0, 0, 0, "put 0x54 in the code byte of every answer, checksum still right",
     [](FaultSwitches& f, MeterState&, long long) { f.markerT = true; }},
    {"shift-open", nullptr, 0, 0, 0, "leave the shift open: every request gets ReplyCode::SHIFT_OPEN",
     [](FaultSwitches&, MeterState& s, long long) { s.shiftOpen = true; }},
    {"refuse-date", nullptr, 0, 0, 0, "answer every date with ReplyCode::INVALID_DATA",
     [](FaultSwitches& f, MeterState&, long long) { f.refuseDate = true; }},
    {"refuse-time", nullptr, 0, 0, 0, "answer every time with ReplyCode::INVALID_DATA",
     [](FaultSwitches& f, MeterState&, long long) { f.refuseTime = true; }},
    {"short-read", "N", 2, static_cast<long long>(READ_REPLY_LENGTH), REQUIRED,
     "cut the read reply to N bytes (2..279), checksum still right",
     [](FaultSwitches& f, MeterState&, long long v) { f.shortRead = static_cast<std::size_t>(v); }},
    {"endless", nullptr, 0, 0, 0, "repeat every answer without end, until the next request",
     [](FaultSwitches& f, MeterState&, long long) { f.endless = true; }},
    {"trickle", "MS", 1, 60000, 24,
     "send every answer one byte at a time, MS ms apart (24 when not given), until the next request",
     [](FaultSwitches& f, MeterState&, long long v) { f.trickleMs = static_cast<int>(v); }},
    {"gone-after", "N", 0, 1000000, REQUIRED, "answer N requests; at the next one the device goes away",
     [](FaultSwitches& f, MeterState&, long long v) { f.goneAfter = static_cast<int>(v); }},
    {"keep-tariff", "N", 1, TARIFF_COUNT, REQUIRED,
     "acknowledge every write of tariff N (1..9) but keep its old amounts",
     [](FaultSwitches& f, MeterState&, long long v) { f.keptTariff = static_cast<int>(v); }},
    {"shift-open-after", "N", 0, 1000000, REQUIRED,
     "answer N requests, then find the shift open: every later request gets ReplyCode::SHIFT_OPEN",
     [](FaultSwitches& f, MeterState&, long long v) { f.shiftOpenAfter = static_cast<int>(v); }},
    {"zero-padded", nullptr, 0, 0, 0, "send the header lines' trailing spaces in the read reply as zero bytes",
     [](FaultSwitches& f, MeterState&, long long) { f.zeroPadded = true; }},
};

// Decimal, or hexadecimal after "0x".
bool parseNumber(std::string_view text, long long& out)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool setFault(FaultSwitches& faults, MeterState& state, std::string_view text, std::string& error)
{
    const std::size_t eq = text.find('=');
    const std::string name(text.substr(0, eq));
    const auto found =
        std::find_if(std::begin(SWITCHES), std::end(SWITCHES), [&](const Switch& s) { return name == s.name; });
    if (found == std::end(SWITCHES)) {
        error = "unknown fault: " + name;
        return false;
    }
    long long value = found->byDefault;
    if (eq != std::string_view::npos) {
        if (!found->value) {
            error = "fault " + name + " takes no value";
            return false;
        }
        if (!parseNumber(text.substr(eq + 1), value) || value < found->low || value > found->high) {
            error = "bad value for fault " + name + ": " + std::string(text.substr(eq + 1));
            return false;
        }
    } else if (value == REQUIRED) {
        error = "fault " + name + " needs =" + found->value;
        return false;
    }
    found->apply(faults, state, value);
    return true;
}

std::string faultHelp()
{
    std::string text;
    for (const Switch& s : SWITCHES) {
        std::string left = std::string("  ") + s.name + (s.value ? std::string("=") + s.value : "");
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        text += left + s.help + "\n";
    }
    return text;
}

}  // namespace taxi::sim
