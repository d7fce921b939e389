// taxiprog-sim on a pty for tests of whole commands, with its traffic log read back as the
// frames the program sent.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/sim_process.h"

namespace taxi::testing {

struct LoggedFrame {
    std::vector<std::uint8_t> bytes;  // a byte the log masks (a password's, the checksum) as 0
    std::vector<bool> masked;         // which of them the log masks as "**"
    double seconds = 0;               // arrival, from the simulator's start

    // As the log has it: hex, "**" for a masked byte; what maskedFrameText gives for a whole frame.
    std::string text() const
    {
        static constexpr char DIGITS[] = "0123456789ABCDEF";
        std::string hex;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (i > 0) hex += ' ';
            hex += masked[i] ? std::string("**") : std::string{DIGITS[bytes[i] >> 4], DIGITS[bytes[i] & 0x0F]};
        }
        return hex;
    }
};

class SimMeter {
public:
    SimMeter(const std::string& folder, std::vector<std::string> options)
        : log_(folder + "/sim.log"), sim_(withLog(std::move(options), log_))
    {
    }

    bool started() const { return sim_.started(); }
    std::string failure() const { return sim_.failure(); }
    std::string device() const { return sim_.ptyPath(); }

    // The meter goes away as a pulled cable would: the simulator ends and its pty is gone.
    // The raw wait status of its end.
    int stop() { return sim_.stop(); }

    // Each read of the program's bytes, as the simulator logged it; every frame goes out in
    // one write and they are far apart, so one read is one frame.
    std::vector<LoggedFrame> frames() const
    {
        std::vector<LoggedFrame> found;
        std::ifstream in(log_);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            LoggedFrame frame;
            std::string direction;
            if (!(fields >> frame.seconds >> direction) || direction != "in") continue;
            std::string byte;
            while (fields >> byte) {
                const bool hidden = byte == "**";
                frame.bytes.push_back(hidden ? 0 : static_cast<std::uint8_t>(std::stoul(byte, nullptr, 16)));
                frame.masked.push_back(hidden);
            }
            found.push_back(std::move(frame));
        }
        return found;
    }

    // The frames once at least n have been logged, or what there is after timeoutMs: the
    // last frame of a window that ends right after sending it may still be on its way.
    std::vector<LoggedFrame> framesOnceThere(std::size_t n, int timeoutMs = 3000) const
    {
        std::vector<LoggedFrame> found = frames();
        for (int waited = 0; found.size() < n && waited < timeoutMs; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            found = frames();
        }
        return found;
    }

    std::vector<std::uint8_t> commands() const
    {
        std::vector<std::uint8_t> codes;
        for (const auto& frame : frames()) codes.push_back(frame.bytes.size() > 1 ? frame.bytes[1] : 0);
        return codes;
    }

private:
    static std::vector<std::string> withLog(std::vector<std::string> options, const std::string& log)
    {
        options.insert(options.end(), {"--log", log});
        return options;
    }

    std::string log_;
    test::SimProcess sim_;
};

}  // namespace taxi::testing
