// The meters of a command line: --port's forms, --device again and again, and their checks.
#include "cli/fleet/fleet_choice.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "link/serial_port.h"

namespace taxi::cli {

namespace {

std::string inQuotes(std::string_view text) { return "«" + std::string(text) + "»"; }

std::optional<int> portNumberOf(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit and still reports success, so "3x"
    // is caught only by end falling short of the text's end. Spaces are refused the same way.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > MAX_PORT_NUMBER) return std::nullopt;
    return value;
}

std::string badPort(std::string_view text) { return "номер порта — от 1 до 4, а не " + inQuotes(text); }

// "3" or "1-4" appended to ports; an error text when it is neither.
std::string addItem(std::vector<int>& ports, std::string_view item)
{
    // The first dash splits the item: "1-2-3" leaves "2-3" as the upper end, which portNumberOf()
    // refuses, and "-3" has an empty lower end, refused too.
    const std::size_t dash = item.find('-');
    if (dash == std::string_view::npos) {
        const std::optional<int> n = portNumberOf(item);
        if (!n) return badPort(item);
        ports.push_back(*n);
        return {};
    }
    const std::optional<int> from = portNumberOf(item.substr(0, dash));
    const std::optional<int> to = portNumberOf(item.substr(dash + 1));
    if (!from || !to) return badPort(item);
    // The order given is the order of the exit code's rule, so a range runs one way only.
    if (*from > *to) return "порты диапазона — от меньшего к большему, а не " + inQuotes(item);
    // Both ends belong to the range: "2-4" appends 2, 3 and 4, and "3-3" just 3.
    for (int n = *from; n <= *to; ++n) ports.push_back(n);
    return {};
}

// Characters no file name may hold on one system or the other, and control characters.
char fileNameCharacter(char c)
{
    // The cast matters where char is signed: bytes of UTF-8 letters outside ASCII would be
    // negative there and count as control characters.
    const bool control = static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    return control || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos ? '_' : c;
}

}  // namespace

std::string addPorts(FleetChoice& choice, const std::string& value)
{
    if (value == EVERY_PORT_WORD) {
        choice.everyPort = true;
        return {};
    }
    // Items gather here first, so an error in a later one, as in "1,x", leaves choice.ports as it
    // was.
    std::vector<int> ports;
    std::string_view rest = value;
    while (true) {
        const std::size_t comma = rest.find(',');
        if (std::string error = addItem(ports, rest.substr(0, comma)); !error.empty()) return error;
        // The check comes after addItem(), so the piece behind the last comma is read too: "1,"
        // ends in an empty item and is an error.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Appended, not assigned: a repeated call adds to the ports already chosen, in the order
    // given.
    choice.ports.insert(choice.ports.end(), ports.begin(), ports.end());
    return {};
}

std::string addDevice(FleetChoice& choice, const std::string& value)
{
    if (value.empty()) return "параметру «--device» нужно имя устройства";
    choice.devices.push_back(value);
    return {};
}

std::string checkChoice(const FleetChoice& choice, const std::string& commandName, bool fleetAllowed)
{
    if (!choice.ports.empty() && !choice.devices.empty()) return "--port и --device вместе не задаются: выберите одно";
    if (choice.everyPort && !choice.ports.empty())
        return "--port all уже называет каждый порт: другие номера с ним не задаются";
    // Each port is looked for among those before it, with ranges already spread out: "1-3,2" is 1,
    // 2, 3, 2, and the last 2 is reported.
    for (std::size_t i = 0; i < choice.ports.size(); ++i)
        if (std::count(choice.ports.begin(), choice.ports.begin() + static_cast<std::ptrdiff_t>(i), choice.ports[i]))
            return "порт " + std::to_string(choice.ports[i]) + " назван дважды";
    for (std::size_t i = 0; i < choice.devices.size(); ++i)
        if (std::count(choice.devices.begin(), choice.devices.begin() + static_cast<std::ptrdiff_t>(i),
                       choice.devices[i]))
            return "устройство " + inQuotes(choice.devices[i]) + " названо дважды";
    if (choice.several() && !fleetAllowed) return "команде " + commandName + " нужен один порт";
    return {};
}

std::optional<std::string> blockFileNameOf(const std::optional<int>& port, const std::optional<std::string>& device)
{
    // A port number wins over a device name when both are set; with neither there is no file name.
    if (port) return "COM" + std::to_string(*port) + ".dRk";
    if (!device) return std::nullopt;
    // Its last name, after the last separator of either system.
    const std::size_t separator = device->find_last_of("/\\");
    std::string name = separator == std::string::npos ? *device : device->substr(separator + 1);
    // A device ending in a separator leaves an empty name, and "." and ".." name folders, so none
    // of them gives a file name.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // Works byte by byte after the folders are cut off: "/dev/ttyUSB0" becomes "ttyUSB0.dRk", and
    // "a:b" becomes "a_b.dRk".
    std::transform(name.begin(), name.end(), name.begin(), fileNameCharacter);
    return name + ".dRk";
}

}  // namespace taxi::cli
