// Any bytes from the meter, in any pieces: the collection judges them by its rules and never
// reads or writes past the reply buffer, the decoder takes whatever was collected, and the
// simulated meter's receiver, fed the same bytes as requests, never answers what does not hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/device_data.h"
#include "link/request_frame.h"
#include "link/serial_port.h"
#include "link/transfer_layouts.h"
#include "sim/simulated_meter.h"

namespace {

// The records the collection and the decoder work on.
taxi::Reply reply;
taxi::DeviceData deviceData{};
taxi::DocumentState documentState;

// The first byte sets the size of the pieces the line hands over; a piece that begins with
// 0xFE stands for a pause in the meter's output, which ends the collection.
struct FuzzLine {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pieceSize = 1;
    std::size_t at = 0;

    std::size_t read(std::uint8_t* buffer, std::size_t max)
    {
        if (at >= size || max == 0) return 0;
        if (data[at] == 0xFE) {
            ++at;
            return 0;
        }
        std::size_t n = std::min({max, pieceSize, size - at});
        for (std::size_t i = 0; i < n; ++i) buffer[i] = data[at + i];
        at += n;
        return n;
    }
};

FuzzLine line;
taxi::SerialLine serial;

void installLine()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    taxi::SerialBackend backend;
    backend.open = [](const std::string&) { return true; };
    backend.read = [](std::uint8_t* buffer, std::size_t max) {
        return taxi::LineResult::moved(line.read(buffer, max));
    };
    backend.close = [] {};
    backend.pause = [](int) {};
    backend.listPorts = [] { return std::vector<taxi::ListedPort>{{"fuzz", false}}; };
    serial.backend = backend;
    taxi::openPort(serial, 1);
}

void check(bool holds)
{
    if (!holds) std::abort();
}

void collectAndDecode(const std::uint8_t* data, std::size_t size)
{
    line = FuzzLine{data + 1, size - 1, static_cast<std::size_t>(data[0]) * 4 + 1, 0};
    const int result = taxi::collectReply(serial, reply);
    const taxi::Reply& r = reply;
    check(r.count >= 0 && r.count <= static_cast<int>(taxi::REPLY_CAPACITY));
    unsigned sum = 0;
    for (int i = 0; i < r.count; ++i) sum += r.buffer[static_cast<std::size_t>(i)];
    check(result == 0 || (result == r.count && sum % 256 == 0 && r.buffer[1] != 0x54));
    for (std::size_t i = static_cast<std::size_t>(r.count); i < taxi::REPLY_CAPACITY; ++i) check(r.buffer[i] == 0);
    taxi::decodeReadReply(reply, deviceData, documentState);
    check(deviceData.pulsesPerKm >= 0 && deviceData.pulsesPerKm <= 65535);
    if (r.count <= 202) check(deviceData.tariffs[3].MOV == 0 && deviceData.tariffs[8].ABON == 0);
}

void feedTheMeter(const std::uint8_t* data, std::size_t size)
{
    taxi::sim::SimulatedMeter meter;
    long long now = 0;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t n = std::min<std::size_t>(size - at, data[at] % 40 + 1);
        now += data[at] % 16;  // sometimes a pause long enough to put the receiver back in step
        for (const taxi::sim::Transmission& t : meter.receive(data + at, n, now).answers) {
            unsigned sum = 0;
            std::size_t length = 0;
            for (const taxi::sim::Piece& p : t.pieces)
                for (std::uint8_t b : p.bytes) sum += b, ++length;
            check(length >= 3 && sum % 256 == 0);
        }
        at += n;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    installLine();
    collectAndDecode(data, size);
    feedTheMeter(data, size);
    return 0;
}
