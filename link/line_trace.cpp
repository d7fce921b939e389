#include "link/line_trace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <utility>

#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi {

namespace {

// One trace file, shared by the operations of one traced line. Every line is flushed at once,
// so a trace holds everything up to the moment a program was stopped.
class TraceWriter {
public:
    explicit TraceWriter(LineTrace trace) : trace_(std::move(trace)) {}

    void note(const std::string& event)
    {
        if (!out_.is_open()) return;
        const long long now = trace_.clockMs ? trace_.clockMs() : 0;
        out_ << traceStamp(now) << ' ' << event << '\n' << std::flush;
    }

    // The file is opened at each open of the line when it is not open and writable already, so
    // a trace that could not be written at first (a folder made later, a full disk) comes back.
    void reopenWhenBroken()
    {
        if (out_.is_open() && out_.good()) return;
        out_.close();
        out_.clear();
        out_.open(trace_.file, std::ios::binary | std::ios::app);
    }

private:
    LineTrace trace_;
    std::ofstream out_;
};

void mask(std::string& text, std::size_t at, std::size_t count, std::size_t frameLength)
{
    constexpr std::size_t CHARS_PER_BYTE = 3;  // "XX "
    for (std::size_t i = at; i < at + count && i < frameLength; ++i) text.replace(i * CHARS_PER_BYTE, 2, MASKED_BYTE);
}

std::string openNote(const std::string& device, bool opened, const SerialBackend& line)
{
    if (opened) return "open " + device;
    const std::string reason = line.openFailure ? line.openFailure() : std::string();
    return "open-failed " + device + (reason.empty() ? "" : ": " + reason);
}

}  // namespace

std::string traceStamp(long long msSinceEpoch)
{
    using namespace std::chrono;
    const sys_time<milliseconds> moment{milliseconds(msSinceEpoch)};
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> time{moment - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

std::string hexText(const std::uint8_t* bytes, std::size_t n)
{
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(n * 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) text += ' ';
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 0x0F];
    }
    return text;
}

std::string maskedFrameText(const std::uint8_t* frame, std::size_t n)
{
    std::string text = hexText(frame, n);
    mask(text, FRAME_PASSWORD_AT, PASSWORD_VALUE_LENGTH, n);
    if (n > 1 && isPasswordCommand(frame[1])) mask(text, NEW_PASSWORD_AT, PASSWORD_VALUE_LENGTH, n);
    // The checksum is minus the sum of every other byte: with the rest of the frame in view it
    // would give away the sum of the masked password bytes.
    if (n >= FRAME_HEADER_LENGTH) mask(text, n - 1, 1, n);
    return text;
}

SerialBackend tracedBackend(SerialBackend line, const LineTrace& trace)
{
    auto writer = std::make_shared<TraceWriter>(trace);
    SerialBackend traced = line;
    if (line.open)
        traced.open = [line, writer](const std::string& device) {
            writer->reopenWhenBroken();
            const bool opened = line.open(device);
            writer->note(openNote(device, opened, line));
            return opened;
        };
    // Noted before the write, so a write that hangs still shows what it was sending.
    if (line.write)
        traced.write = [write = line.write, writer](const std::uint8_t* bytes, std::size_t n) {
            writer->note("sent " + maskedFrameText(bytes, n));
            write(bytes, n);
        };
    if (line.read)
        traced.read = [read = line.read, writer](std::uint8_t* buffer, std::size_t max) {
            const std::size_t got = read(buffer, max);
            if (got > 0) writer->note("received " + hexText(buffer, std::min(got, max)));
            return got;
        };
    if (line.close)
        traced.close = [close = line.close, writer] {
            close();
            writer->note("close");
        };
    return traced;
}

}  // namespace taxi
