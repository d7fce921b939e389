// The serial line of taxiprog-cli for as long as the object lives: the platform's own line,
// or, with --device, that one device behind every port number.
#pragma once

#include <optional>
#include <string>

namespace taxi::cli {

class SerialLine {
public:
    explicit SerialLine(const std::optional<std::string>& device);
    ~SerialLine();  // the port closed and the line taken away
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;
};

}  // namespace taxi::cli
