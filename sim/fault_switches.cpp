#include "sim/fault_switches.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "sim/help_columns.h"

namespace taxi::sim {

namespace {

struct Switch {
    const char* name;
    const char* value;  // the value's name in the help, nullptr when it takes none
    long long low;
    long long high;
    long long byDefault;  // the value when none is given; below low when one is required
    const char* help;  // "{bounds}" in it is shown as "low..high"
    // Gets a value already in range, which is what makes the narrowing casts in the table
    // lossless: silent allows 0..255, just what a byte holds. Flags are passed their default 0 and
    // ignore it.
    void (*apply)(FaultSwitches&, MeterState&, long long value);
};

// Works as a mark because no row has a low bound or a real default below 0.
constexpr long long REQUIRED = -1;

// Where a switch's text starts in the help: two columns after the longest name with its value.
constexpr std::size_t FAULT_COLUMN = 22;

const Switch SWITCHES[] = {
    {"no-answer", nullptr, 0, 0, 0, "никогда не отвечать",
     [](FaultSwitches& f, MeterState&, long long) { f.noAnswer = true; }},
    {"answer-after", "N", 0, 1000000, REQUIRED, "первые N запросов оставить без ответа, затем отвечать",
     [](FaultSwitches& f, MeterState&, long long v) { f.answerAfter = static_cast<int>(v); }},
    {"silent", "CODE", 0, 255, REQUIRED, "не отвечать команде CODE (0x67 или 103); можно повторять",
     [](FaultSwitches& f, MeterState&, long long v) { f.silentCommands.insert(static_cast<std::uint8_t>(v)); }},
    {"refuse", "CODE", 0, 255, REQUIRED, "отвечать INVALID_DATA команде CODE; можно повторять",
     [](FaultSwitches& f, MeterState&, long long v) { f.refusedCommands.insert(static_cast<std::uint8_t>(v)); }},
    {"late", "MS", 0, 60000, REQUIRED, "начинать каждый ответ через MS мс после запроса",
     [](FaultSwitches& f, MeterState&, long long v) { f.lateMs = static_cast<int>(v); }},
    {"split", "MS", 1, 60000, 40, "ответ двумя половинами с паузой MS мс (40 по умолчанию)",
     [](FaultSwitches& f, MeterState&, long long v) { f.splitMs = static_cast<int>(v); }},
    {"bad-checksum", nullptr, 0, 0, 0, "портить контрольную сумму каждого ответа",
     [](FaultSwitches& f, MeterState&, long long) { f.badChecksum = true; }},
    {"marker-54", nullptr, 0, 0, 0, "ставить 0x54 в байт кода каждого ответа, сумма верна",
     [](FaultSwitches& f, MeterState&, long long) { f.markerT = true; }},
    {"shift-open", nullptr, 0, 0, 0, "оставить смену открытой: на каждый запрос — SHIFT_OPEN",
     [](FaultSwitches&, MeterState& s, long long) { s.shiftOpen = true; }},
    {"refuse-date", nullptr, 0, 0, 0, "на каждую дату отвечать INVALID_DATA",
     [](FaultSwitches& f, MeterState&, long long) { f.refuseDate = true; }},
    {"refuse-time", nullptr, 0, 0, 0, "на каждое время отвечать INVALID_DATA",
     [](FaultSwitches& f, MeterState&, long long) { f.refuseTime = true; }},
    {"short-read", "N", 2, static_cast<long long>(READ_REPLY_LENGTH), REQUIRED,
     "обрезать ответ на чтение до N байт ({bounds}), сумма верна",
     [](FaultSwitches& f, MeterState&, long long v) { f.shortRead = static_cast<std::size_t>(v); }},
    {"endless", nullptr, 0, 0, 0, "повторять каждый ответ без конца, до следующего запроса",
     [](FaultSwitches& f, MeterState&, long long) { f.endless = true; }},
    {"trickle", "MS", 1, 60000, 24, "ответ по байту через MS мс (24 по умолчанию), до запроса",
     [](FaultSwitches& f, MeterState&, long long v) { f.trickleMs = static_cast<int>(v); }},
    {"gone-after", "N", 0, 1000000, REQUIRED, "ответить на N запросов, затем устройство исчезает",
     [](FaultSwitches& f, MeterState&, long long v) { f.goneAfter = static_cast<int>(v); }},
    {"keep-tariff", "N", 1, TARIFF_COUNT, REQUIRED, "подтверждать запись тарифа N ({bounds}), но суммы не менять",
     [](FaultSwitches& f, MeterState&, long long v) { f.keptTariff = static_cast<int>(v); }},
    {"shift-open-after", "N", 0, 1000000, REQUIRED, "ответить на N запросов, затем смена открыта (SHIFT_OPEN)",
     [](FaultSwitches& f, MeterState&, long long v) { f.shiftOpenAfter = static_cast<int>(v); }},
    {"zero-padded", nullptr, 0, 0, 0, "давать конечные пробелы строк клише нулевыми байтами",
     [](FaultSwitches& f, MeterState&, long long) { f.zeroPadded = true; }},
};

std::string inQuotes(std::string_view text) { return "«" + std::string(text) + "»"; }

// Decimal, or hexadecimal after "0x".
bool parseNumber(std::string_view text, long long& out)
{
    int base = 10;
    // "0x67" is read as 67 in base 16, giving 103. A bare "0x" is too short for this branch and
    // fails below, because decimal reading stops at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    // The whole text must be used up, so "12a" is refused, as are an empty text and a number too
    // large for long long. A minus sign does parse; the caller's range check turns negative values
    // away.
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool setFault(FaultSwitches& faults, MeterState& state, std::string_view text, std::string& error)
{
    const std::size_t eq = text.find('=');
    // Without '=' the position is npos and substr takes the whole text as the name.
    const std::string name(text.substr(0, eq));
    const auto found =
        std::find_if(std::begin(SWITCHES), std::end(SWITCHES), [&](const Switch& s) { return name == s.name; });
    if (found == std::end(SWITCHES)) {
        error = "неизвестная неисправность " + inQuotes(name);
        return false;
    }
    long long value = found->byDefault;
    if (eq != std::string_view::npos) {
        // Even an empty value counts as given, so "no-answer=" is refused.
        if (!found->value) {
            error = "неисправность " + inQuotes(name) + " не принимает значения";
            return false;
        }
        // Parsing has to come first, as it fills the value the range checks compare. "split="
        // fails here and does not fall back to 40; "silent=256" parses but exceeds 255.
        if (!parseNumber(text.substr(eq + 1), value) || value < found->low || value > found->high) {
            error = "неверное значение неисправности " + inQuotes(name) + ": " + inQuotes(text.substr(eq + 1));
            return false;
        }
    } else if (value == REQUIRED) {
        // found->value is not null here, because each row marked REQUIRED also names its value.
        error = "неисправности " + inQuotes(name) + " нужно значение: " + name + "=" + found->value;
        return false;
    }
    // Reached only when every check has passed. Repeating silent adds another command to its set,
    // while repeating any other valued switch replaces the earlier value.
    found->apply(faults, state, value);
    return true;
}

namespace {

// The switch's help with its bounds, taken from its row, in place of "{bounds}".
std::string helpWithBounds(const Switch& s)
{
    std::string help = s.help;
    constexpr std::string_view BOUNDS = "{bounds}";
    if (const std::size_t at = help.find(BOUNDS); at != std::string::npos)
        help.replace(at, BOUNDS.size(), std::to_string(s.low) + ".." + std::to_string(s.high));
    return help;
}

}  // namespace

std::string faultHelp()
{
    std::string text;
    for (const Switch& s : SWITCHES)
        text += helpEntry(std::string("  ") + s.name + (s.value ? std::string("=") + s.value : ""), helpWithBounds(s),
                          FAULT_COLUMN);
    return text;
}

}  // namespace taxi::sim
