#include "link/line_trace.h"

#include <algorithm>
#include <array>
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

    long long now() const { return trace_.clockMs ? trace_.clockMs() : 0; }

    void note(const std::string& event) { noteAt(now(), event); }

    void noteAt(long long stampMs, const std::string& event)
    {
        if (!out_.is_open()) return;
        out_ << traceStamp(stampMs) << ' ' << event << '\n' << std::flush;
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

// A reason as one trace line holds it: line breaks become spaces.
std::string oneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// The bytes waiting on the line, read until a read finds none (at most a reply buffer's worth,
// so an endless stream cannot hold the send), in hex; empty when none waited.
std::string drainedText(const std::function<LineResult(std::uint8_t*, std::size_t)>& read)
{
    std::array<std::uint8_t, REPLY_CAPACITY> waiting{};
    std::size_t count = 0;
    while (count < waiting.size()) {
        const LineResult got = read(waiting.data() + count, waiting.size() - count);
        if (got.count == 0 || got.failed) break;
        count += std::min(got.count, waiting.size() - count);
    }
    return hexText(waiting.data(), count);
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
    // What the clearing throws away is read first, so that a late answer shows in the trace.
    if (line.clear)
        traced.clear = [clear = line.clear, read = line.read, writer] {
            if (read) {
                const std::string waiting = drainedText(read);
                if (!waiting.empty()) writer->note("discarded " + waiting);
            }
            clear();
        };
    // Stamped when the write began, so the trace keeps the moment the frame went out; noted once
    // the system has said whether it took the frame, so a refused frame is never shown as sent.
    if (line.write)
        traced.write = [write = line.write, writer](const std::uint8_t* bytes, std::size_t n) {
            const long long began = writer->now();
            const LineResult result = write(bytes, n);
            const std::string frame = maskedFrameText(bytes, n);
            if (result.failed || result.count < n)
                writer->noteAt(began, "send-failed " + frame + ": " + oneLine(result.reason));
            else
                writer->noteAt(began, "sent " + frame);
            return result;
        };
    if (line.read)
        traced.read = [read = line.read, writer](std::uint8_t* buffer, std::size_t max) {
            const LineResult result = read(buffer, max);
            if (result.count > 0) writer->note("received " + hexText(buffer, std::min(result.count, max)));
            if (result.failed) writer->note("read-failed " + oneLine(result.reason));
            return result;
        };
    if (line.close)
        traced.close = [close = line.close, writer] {
            close();
            writer->note("close");
        };
    return traced;
}

}  // namespace taxi
