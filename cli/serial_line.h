// The serial line of a taxiprog-cli run, made by its entry: the platform's own line, or, with
// --device, that one device behind every port number.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "link/serial_port.h"

namespace taxi::cli {

// The line over the platform's backend, traced into trace when one is named; portNames gives the
// devices named for port numbers, asked at every open. With device, every port number stands for
// that device alone.
SerialLine toolSerialLine(const std::optional<std::string>& device, std::function<PortNames()> portNames,
                          const std::optional<std::filesystem::path>& trace);

}  // namespace taxi::cli
