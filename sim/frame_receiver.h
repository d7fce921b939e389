// The meter's receiver: it gathers bytes into request frames by their length byte and
// keeps only frames whose length suits their command and whose bytes sum to 0. Anything
// else puts it deaf until the line has been quiet for a moment, so that after garbage,
// a cut frame or an endless stream it is in step again for the next request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/meter_model.h"

namespace taxi::sim {

// A quiet line for longer than this ends a partial frame. The program writes each frame in
// one go, so its bytes never come this far apart.
inline constexpr long long RECEIVER_QUIET_MS = 10;

class FrameReceiver {
public:
    // Bytes that arrived at nowMs (a steady clock in milliseconds); the well-formed frames among them.
    std::vector<Bytes> receive(const std::uint8_t* bytes, std::size_t n, long long nowMs);

private:
    void reject();

    Bytes partial_;
    bool deaf_ = false;
    bool heardAnything_ = false;
    long long lastByteMs_ = 0;
};

}  // namespace taxi::sim
