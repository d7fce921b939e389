/*
 * Turns the bytes of a trace into events in two stages that meet in TraceReader::next. The lower
 * stage pulls pieces from the source into one reused buffer, hands them out byte by byte and
 * gathers a line. The upper stage is stateless: traceLine splits the stamp from the rest,
 * traceStampMs checks the one, and traceEvent matches the word that opens the other. A line
 * refused at any step yields nothing and is noted as skipped, so reading goes on to the next line.
 */
#include "trace/trace_reading.h"

#include <algorithm>
#include <chrono>

#include "link/line_trace.h"

namespace taxi {

namespace {

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr std::size_t STAMP_LENGTH = 24;  // "2026-12-22T06:18:00.123Z"
constexpr std::size_t READ_PIECE = 64 * 1024;

// Does no bounds check: the caller must know that text holds at + count characters, as
// traceStampMs does by testing the length first. Signs and spaces are refused, as only 0 to 9
// pass.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count)
{
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

std::optional<int> hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

// "08 70 ** ..." as bytes: two hex digits or the mask each, one space apart, at least one.
std::optional<std::vector<TraceByte>> traceBytes(std::string_view text, bool maskAllowed)
{
    std::vector<TraceByte> bytes;
    // Each step covers a pair and its space: in "08 70" the pairs start at 0 and 3, and 3 + 2
    // equals the size, which ends the run. Empty text and a trailing space both fail the length
    // test.
    for (std::size_t at = 0;; at += 3) {
        if (at + 2 > text.size()) return std::nullopt;
        const std::string_view pair = text.substr(at, 2);
        if (pair == MASKED_BYTE && maskAllowed) {
            bytes.push_back({0, true});
        } else {
            const std::optional<int> high = hexDigit(pair[0]);
            const std::optional<int> low = hexDigit(pair[1]);
            if (!high || !low) return std::nullopt;
            // "70" gives 7 * 16 + 0 = 112.
            bytes.push_back({static_cast<std::uint8_t>(*high * 16 + *low), false});
        }
        if (at + 2 == text.size()) return bytes;
        if (text[at + 2] != ' ') return std::nullopt;
    }
}

// "08 70 ** ...: reason" of a frame the system would not write; a line without the reason is taken too.
bool bytesAndReason(std::string_view text, TraceEvent& event)
{
    // The first ": " divides the two, so a reason may hold more of them. Without one, colon is
    // npos and substr takes the whole text as bytes.
    const std::size_t colon = text.find(": ");
    std::optional<std::vector<TraceByte>> bytes = traceBytes(text.substr(0, colon), true);
    if (!bytes) return false;
    event.bytes = std::move(*bytes);
    if (colon != std::string_view::npos) event.reason = text.substr(colon + 2);
    return true;
}

// What follows the stamp: the event the line records, or nothing for a line of something else.
std::optional<TraceEvent> traceEvent(std::string_view what)
{
    TraceEvent event;
    // The word must be followed by a space, which keeps "open" from matching "open-failed ...",
    // whose next character is a hyphen.
    auto after = [&](std::string_view word) -> std::optional<std::string_view> {
        if (what.size() <= word.size() || !what.starts_with(word) || what[word.size()] != ' ') return std::nullopt;
        return what.substr(word.size() + 1);
    };
    auto takeBytes = [&](std::string_view text, bool maskAllowed) {
        std::optional<std::vector<TraceByte>> bytes = traceBytes(text, maskAllowed);
        if (bytes) event.bytes = std::move(*bytes);
        return bytes.has_value();
    };
    if (what == "close") {
        event.kind = TraceEventKind::CLOSE;
    } else if (const std::optional<std::string_view> device = after("open")) {
        event.kind = TraceEventKind::OPEN;
        event.device = *device;
    } else if (const std::optional<std::string_view> refused = after("open-failed")) {
        event.kind = TraceEventKind::OPEN_FAILED;
        const std::size_t colon = refused->find(": ");
        event.device = refused->substr(0, colon);
        if (colon != std::string_view::npos) event.reason = refused->substr(colon + 2);
    } else if (const std::optional<std::string_view> sent = after("sent")) {
        event.kind = TraceEventKind::SENT;
        if (!takeBytes(*sent, true)) return std::nullopt;
    } else if (const std::optional<std::string_view> notSent = after("send-failed")) {
        event.kind = TraceEventKind::SEND_FAILED;
        if (!bytesAndReason(*notSent, event)) return std::nullopt;
    } else if (const std::optional<std::string_view> received = after("received")) {
        // No mask is taken here or for discarded bytes: a "**" makes the whole line no trace line.
        event.kind = TraceEventKind::RECEIVED;
        if (!takeBytes(*received, false)) return std::nullopt;
    } else if (const std::optional<std::string_view> readFailed = after("read-failed")) {
        event.kind = TraceEventKind::READ_FAILED;
        event.reason = *readFailed;
    } else if (const std::optional<std::string_view> discarded = after("discarded")) {
        event.kind = TraceEventKind::DISCARDED;
        if (!takeBytes(*discarded, false)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    // "open " with nothing after the space gets through the word match with an empty device, and
    // is refused here.
    if ((event.kind == TraceEventKind::OPEN || event.kind == TraceEventKind::OPEN_FAILED) && event.device.empty())
        return std::nullopt;
    return event;
}

}  // namespace

std::optional<TraceEvent> traceLine(std::string_view line)
{
    // The least that can pass is the stamp, a space and one character; this also keeps the index
    // and both substr calls within the line.
    if (line.size() < STAMP_LENGTH + 2 || line[STAMP_LENGTH] != ' ') return std::nullopt;
    const std::optional<long long> stamp = traceStampMs(line.substr(0, STAMP_LENGTH));
    if (!stamp) return std::nullopt;
    std::optional<TraceEvent> event = traceEvent(line.substr(STAMP_LENGTH + 1));
    if (event) event->stampMs = *stamp;
    return event;
}

std::optional<long long> traceStampMs(std::string_view s)
{
    using namespace std::chrono;
    // Must come before the digits are read, as it fixes the length they rely on.
    if (s.size() != STAMP_LENGTH || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
        s[19] != '.' || s[23] != 'Z')
        return std::nullopt;
    const std::optional<int> y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2), h = digits(s, 11, 2),
                             mi = digits(s, 14, 2), sec = digits(s, 17, 2), ms = digits(s, 20, 3);
    if (!y || !mo || !d || !h || !mi || !sec || !ms || *h > 23 || *mi > 59 || *sec > 59) return std::nullopt;
    const year_month_day date{year(*y), month(static_cast<unsigned>(*mo)), day(static_cast<unsigned>(*d))};
    // A day such as 02-30 has to be stopped here, since sys_days would otherwise count on into
    // March.
    if (!date.ok()) return std::nullopt;
    // "1970-01-02T00:00:01.500Z" gives 86400000 + 1500 = 86401500.
    const milliseconds sinceEpoch =
        sys_days(date).time_since_epoch() + hours(*h) + minutes(*mi) + seconds(*sec) + milliseconds(*ms);
    return static_cast<long long>(sinceEpoch.count());
}

TraceReader::TraceReader(TraceSource source) : source_(std::move(source)), buffer_(READ_PIECE) {}

int TraceReader::nextByte()
{
    // Both start at 0, so the first call fills the buffer. An empty source function reads as an
    // empty trace, and once the end is met, ended_ keeps the source from being called again.
    if (at_ == filled_) {
        if (ended_) return -1;
        filled_ = source_ ? source_(buffer_.data(), buffer_.size()) : 0;
        at_ = 0;
        if (filled_ == 0) {
            ended_ = true;
            return -1;
        }
    }
    // The cast keeps bytes above 0x7F from coming out negative, where 0xFF would look like the -1
    // of the end.
    return static_cast<unsigned char>(buffer_[at_++]);
}

bool TraceReader::nextLine()
{
    line_.clear();
    lineTooLong_ = false;
    int c = nextByte();
    // Only an end met before any byte means no more lines: an empty line still counts, a last line
    // without a line end is returned, and a closing LF adds no extra line.
    if (c < 0) return false;
    for (; c >= 0 && c != '\n'; c = nextByte()) {
        if (c == '\r') {
            // CR LF is one line end, and a CR alone is one too.
            const int after = nextByte();
            // Gives back the first byte of the next line. This works even when that byte came from
            // a fresh piece, since nextByte has just moved at_ to at least 1.
            if (after >= 0 && after != '\n') --at_;
            break;
        }
        if (line_.size() < LONGEST_TRACE_LINE)
            line_ += static_cast<char>(c);
        else
            lineTooLong_ = true;  // passed over as it is read, never gathered
    }
    ++number_;
    // Done before parsing, as the mark would shift the stamp and lose the first event.
    if (number_ == 1 && std::string_view(line_).starts_with(BYTE_ORDER_MARK)) line_.erase(0, BYTE_ORDER_MARK.size());
    return true;
}

void TraceReader::skip(int line)
{
    if (skipped_.named.size() < SKIPPED_LINES_NAMED) skipped_.named.push_back(line);
    ++skipped_.count;
}

std::optional<TraceEvent> TraceReader::next()
{
    while (nextLine()) {
        // A line too long is not parsed, because line_ then holds only its beginning, which could
        // pass for an event with bytes missing.
        std::optional<TraceEvent> event = lineTooLong_ ? std::nullopt : traceLine(line_);
        if (!event) {
            skip(number_);
            continue;
        }
        event->line = number_;
        ++events_;
        return event;
    }
    return std::nullopt;
}

TraceSource textSource(std::string_view text)
{
    // The lambda keeps its place by shortening its own view, and returns 0 once that is empty. The
    // text itself is not copied, so it must outlive the source.
    return [text](char* buffer, std::size_t size) mutable {
        const std::size_t n = std::min(size, text.size());
        std::copy_n(text.data(), n, buffer);
        text.remove_prefix(n);
        return n;
    };
}

TraceReading readTrace(std::string_view text)
{
    TraceReading reading;
    TraceReader reader(textSource(text));
    while (std::optional<TraceEvent> event = reader.next()) reading.events.push_back(std::move(*event));
    // Holds at most SKIPPED_LINES_NAMED numbers; the full count stays behind in the reader.
    reading.skippedLines = reader.skipped().named;
    return reading;
}

std::string traceBytesText(const std::vector<TraceByte>& bytes)
{
    std::string text;
    for (const TraceByte& b : bytes) {
        if (!text.empty()) text += ' ';
        // The flag decides, not the value: a masked byte carries 0, which would otherwise read as
        // a real zero byte.
        text += b.masked ? std::string(MASKED_BYTE) : hexText(&b.value, 1);
    }
    return text;
}

}  // namespace taxi
