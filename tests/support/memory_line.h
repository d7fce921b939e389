// An in-memory serial line for tests: a SerialBackend with a meter at the far end that
// the test scripts. Nothing sleeps: the line keeps its own clock in milliseconds, which
// moves only when the code under test pauses the line (the 25 ms pauses of a reply
// collection), so every pause can be counted and every timing is exact. It is also the
// backend's clock, by which a collection bounds its reading.
//
// Typical use:
//
//     taxi::test::MemoryLine line;                  // lists /dev/ttyUSB0..3 (COM1..4 on Windows)
//     taxi::SerialLine serial = line.serialLine();  // the port operations on serial run over it
//     line.meter = [](const taxi::test::Bytes& frame) {
//         return taxi::test::replyWithCode(0x71);  // the answer to every request
//     };
//     taxi::openPort(serial, 1);                    // opens devices[0]
//     taxi::sendRequest(serial, ...);               // recorded in line.writes
//     EXPECT_EQ(taxi::collectReply(serial, reply), 3);
//
// How bytes arrive. The far end's bytes wait in a queue of pieces. A piece is there to be
// read at once when it is first in the queue; the next piece arrives gapMs after the
// previous one was read, counted on the line's clock. So a reply queued as two pieces with
// a gap of 40 ms is cut by a collection (its 25 ms pause finds nothing), while a gap of
// 20 ms or less is joined into one collection. clear() (the start of every send) empties
// the queue, as the driver's purge does.
//
// The scripted meter. When set, `meter` is called with the bytes of every write, after
// the write is recorded; what it returns is queued as one piece. It may instead queue
// pieces itself (line.queuePieces(...)) and return nothing: that is how a test answers
// with a reply split by a pause, or not at all.
//
// Opening. open(name) succeeds when the name is in `devices` or `unlistedDevices` and not
// in `busyDevices` (which the line gives as the reasons "нет такого устройства" and "занят
// другой программой"); `devices` is also what listPorts() returns, the ones in `usbDevices` as
// USB adapters, so port n (with no name handed in, see named_ports.h) is the n-th of them as the
// port-name rules sort them: USB adapters first, each group by name.
// Every call is noted in `events`, in order: "open <name>" (or "open-failed <name>"),
// "clear", "write <n>", "close", "pause <ms>"; reads are not noted, they would flood it.
//
// A device that goes away: from the write numbered `goneAtWrite` (from 0) on, every write and read
// fails as the system fails them on a pulled adapter (deviceGone); with `goneAfterTheWrite` that
// write still goes out (and is answered), and only what follows it fails. A write numbered in
// `refusedWrites` fails with the device still there: the frame does not go out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/open_failures.h"
#include "link/request_frame.h"
#include "link/serial_port.h"

namespace taxi::test {

using Bytes = std::vector<std::uint8_t>;

// A reply of the given bytes with the checksum appended, so that all of them add up to 0 mod 256.
inline Bytes withChecksum(Bytes bytes)
{
    const unsigned sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
    bytes.push_back(static_cast<std::uint8_t>(0x100 - (sum & 0xFF)));
    return bytes;
}

// The shortest accepted reply with a reply code: length 3, the code, the checksum.
inline Bytes replyWithCode(std::uint8_t code) { return withChecksum({3, code}); }

// One write of the code under test, as the far end saw it.
struct WrittenFrame {
    Bytes bytes;
    int index = 0;       // 0 for the first write since the line was made, then 1, 2...
    std::string device;  // the device that was open
    std::uint8_t command() const { return bytes.size() > 1 ? bytes[1] : 0; }
};

class MemoryLine {
public:
    struct Piece {
        Bytes bytes;
        int gapMs = 0;  // time after the previous piece was read before this one arrives
    };

    // Decides the answer to each written frame; see the header comment.
    std::function<Bytes(const Bytes& frame)> meter;

#ifdef _WIN32
    std::vector<std::string> devices{"COM1", "COM2", "COM3", "COM4"};  // port n is "COMn" there
#else
    std::vector<std::string> devices{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyUSB3"};
#endif
    std::set<std::string> usbDevices;       // listed as USB adapters
    std::set<std::string> unlistedDevices;  // open, but the system does not list them
    std::set<std::string> busyDevices;      // held by another program: open fails

    bool streamAnswers = false;  // the meter's answers repeat without end, until the next send clears them
    int goneAtWrite = -1;        // see the header comment; -1: the device stays
    bool goneAfterTheWrite = false;
    LineResult goneFailure = LineResult::failure("Input/output error", true);
    std::set<int> refusedWrites;
    LineResult refusedFailure = LineResult::failure("записано 0 байт из 8", false);
    bool gone() const { return gone_; }

    // What the line saw.
    std::vector<WrittenFrame> writes;
    std::vector<std::string> events;
    std::vector<int> pauses;  // every pause in ms, in order
    long long clockMs = 0;    // the sum of all pauses
    std::optional<std::string> openDevice;
    int openCount = 0;  // successful opens
    int clearCount = 0;

    // Bytes for the next read: one piece, there at once.
    void queue(Bytes bytes) { queuePieces({Piece{std::move(bytes), 0}}); }

    // Several pieces; each piece's gapMs is counted from the reading of the one before it.
    void queuePieces(std::vector<Piece> pieces)
    {
        for (Piece& p : pieces) incoming_.push_back(std::move(p));
        if (!incoming_.empty() && !pendingSince_) pendingSince_ = clockMs;
    }

    // An endless stream: every read finds max bytes of this pattern, repeated, until cleared.
    void streamForever(Bytes pattern) { stream_ = std::move(pattern); }

    // Bytes still waiting (not yet read), as one run.
    std::size_t waitingBytes() const
    {
        std::size_t n = 0;
        for (const Piece& p : incoming_) n += p.bytes.size();
        return n;
    }

    int pauseCount() const { return static_cast<int>(pauses.size()); }

    // The frames written with a given command code.
    std::vector<WrittenFrame> writesOf(std::uint8_t command) const
    {
        std::vector<WrittenFrame> found;
        for (const WrittenFrame& w : writes)
            if (w.command() == command) found.push_back(w);
        return found;
    }

    // Forgets what was seen (writes, events, pauses); the queue, devices and meter stay.
    void forgetHistory()
    {
        writes.clear();
        events.clear();
        pauses.clear();
    }

    SerialBackend backend()
    {
        SerialBackend b;
        b.open = [this](const std::string& name) { return open(name); };
        b.openFailure = [this] { return openFailure_; };
        b.clear = [this] { clear(); };
        b.write = [this](const std::uint8_t* bytes, std::size_t n) { return write(bytes, n); };
        b.read = [this](std::uint8_t* buffer, std::size_t max) { return read(buffer, max); };
        b.close = [this] { close(); };
        b.pause = [this](int ms) { pause(ms); };
        b.clockMs = [this] { return clockMs; };
        b.listPorts = [this] {
            std::vector<ListedPort> ports;
            for (const std::string& device : devices) ports.push_back({device, usbDevices.count(device) != 0});
            return ports;
        };
        return b;
    }

    // A serial line over this one, no port named and none open, as a program's entry makes its own.
    SerialLine serialLine() { return SerialLine{backend(), {}, std::nullopt}; }

private:
    bool open(const std::string& name)
    {
        const bool exists =
            std::find(devices.begin(), devices.end(), name) != devices.end() || unlistedDevices.count(name) != 0;
        if (!exists || gone_ || busyDevices.count(name) != 0 || openDevice) {
            openFailure_ = !exists || gone_ ? NO_SUCH_DEVICE : DEVICE_IN_USE;
            events.push_back("open-failed " + name);
            return false;
        }
        openDevice = name;
        ++openCount;
        events.push_back("open " + name);
        return true;
    }

    void close()
    {
        openDevice.reset();
        events.push_back("close");
    }

    void clear()
    {
        ++clearCount;
        incoming_.clear();
        pendingSince_.reset();
        stream_.clear();
        events.push_back("clear");
    }

    LineResult write(const std::uint8_t* bytes, std::size_t n)
    {
        const int index = writeIndex_++;
        if (index == goneAtWrite && !goneAfterTheWrite) gone_ = true;
        if (gone_) {
            events.push_back("write-failed " + std::to_string(n));
            return goneFailure;
        }
        if (refusedWrites.count(index) != 0) {
            events.push_back("write-failed " + std::to_string(n));
            return refusedFailure;
        }
        WrittenFrame frame{Bytes(bytes, bytes + n), index, openDevice.value_or("")};
        writes.push_back(frame);
        events.push_back("write " + std::to_string(n));
        if (meter) {
            Bytes answer = meter(frame.bytes);
            if (streamAnswers && !answer.empty())
                streamForever(std::move(answer));
            else if (!answer.empty())
                queue(std::move(answer));
        }
        if (index == goneAtWrite) gone_ = true;
        return LineResult::moved(n);
    }

    LineResult read(std::uint8_t* buffer, std::size_t max)
    {
        if (gone_) return goneFailure;
        if (max == 0) return {};
        if (!stream_.empty()) {
            for (std::size_t i = 0; i < max; ++i) buffer[i] = stream_[(streamPos_++) % stream_.size()];
            return LineResult::moved(max);
        }
        if (incoming_.empty() || !pendingSince_) return {};
        Piece& next = incoming_.front();
        if (clockMs - *pendingSince_ < next.gapMs) return {};
        const std::size_t n = std::min(max, next.bytes.size());
        std::copy_n(next.bytes.begin(), n, buffer);
        next.bytes.erase(next.bytes.begin(), next.bytes.begin() + static_cast<std::ptrdiff_t>(n));
        if (next.bytes.empty()) {
            incoming_.pop_front();
            pendingSince_ = clockMs;  // the next piece's gap runs from now
        } else {
            next.gapMs = 0;  // the rest of a piece that did not fit is there at once
        }
        return LineResult::moved(n);
    }

    void pause(int ms)
    {
        pauses.push_back(ms);
        clockMs += ms;
        events.push_back("pause " + std::to_string(ms));
    }

    std::string openFailure_;
    std::deque<Piece> incoming_;
    std::optional<long long> pendingSince_;
    Bytes stream_;
    std::size_t streamPos_ = 0;
    int writeIndex_ = 0;
    bool gone_ = false;
};

}  // namespace taxi::test
