/*
 * Builds the readable timeline of a trace in two passes over its events. The first sorts requests
 * by port opening and marks those of a link test; the second walks the events in order, holds each
 * request until its reply runs are in, and adds the reply or the miss. Each request and its
 * outcome also go to the ExchangeJudge, whose endings are placed among the events and in the
 * summary. The free functions before the class put frame bytes into words.
 */
#include "link/trace_timeline.h"

#include <cstdio>
#include <optional>

#include "data/data_list.h"
#include "data/device_data.h"
#include "link/link_names.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi {

namespace {

// In both passwords the digit count is the byte right after the password's value.
constexpr std::size_t DIGIT_COUNT_AT = FRAME_PASSWORD_AT + PASSWORD_VALUE_LENGTH;
constexpr std::size_t NEW_DIGIT_COUNT_AT = NEW_PASSWORD_AT + PASSWORD_VALUE_LENGTH;

// A masked count says nothing about the password, while a count of 0 means there is none; 6 gives
// "6 цифр".
std::string digitCountText(const TraceByte& count)
{
    if (count.masked) return "скрыт";
    if (count.value == 0) return "пустой";
    return countText(count.value, "цифра", "цифры", "цифр");
}

// The payload's bytes where none is masked; nothing where the trace hid one.
std::optional<std::vector<std::uint8_t>> payloadOf(const std::vector<TraceByte>& frame)
{
    std::vector<std::uint8_t> payload;
    // Stops one byte short of the end, because the last byte is the checksum and not payload.
    // Written as i + 1 < size, the test also holds for an empty frame, where size - 1 would wrap
    // round.
    for (std::size_t i = FRAME_PAYLOAD_AT; i + 1 < frame.size(); ++i) {
        if (frame[i].masked) return std::nullopt;
        payload.push_back(frame[i].value);
    }
    return payload;
}

// A list line without the blanks that pad a header line: nobody sees them.
std::string listLine(const DeviceData& block, int index)
{
    std::string line = dataListLineText(block, index).value_or("");
    // For a line of blanks alone the search gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string twoDigits(int n)
{
    char text[16];
    // The width is a minimum: 7 becomes "07", while 2026 stays whole. The buffer holds any 32-bit
    // int with its sign.
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// What a write, date or time request carries, as the list or the date/time dialog shows it.
std::vector<std::string> payloadFields(std::uint8_t command, const std::vector<std::uint8_t>& p)
{
    // The payload is stored into an empty block and read back through the list's own formatter, so
    // the wording matches the list. No length is checked here: requestFields has already held the
    // frame to the length of its command, and the copies below rely on that.
    DeviceData block{};
    if (const std::optional<int> line = headerLineOfCommand(command)) {
        std::copy(p.begin(), p.end(), block.headerLines[*line]);
        return {listLine(block, *line)};
    }
    if (const std::optional<int> tariff = tariffOfCommand(command)) {
        storeTariffPayload(block, *tariff, p.data());
        std::vector<std::string> lines;
        for (const int index : linesOfTariffPayload(*tariff)) lines.push_back(listLine(block, index));
        return lines;
    }
    if (command == CommandCode::SET_DATE) {
        const ClockSetting clock = clockFromDatePayload(p.data());
        return {twoDigits(clock.wDay) + "." + twoDigits(clock.wMonth) + "." + twoDigits(clock.wYear)};
    }
    if (command == CommandCode::SET_TIME) {
        const ClockSetting clock = clockFromTimePayload(p.data());
        return {twoDigits(clock.wHour) + ":" + twoDigits(clock.wMinute)};
    }
    return {};
}

std::vector<std::string> requestFields(const std::vector<TraceByte>& frame)
{
    std::vector<std::string> fields;
    const std::size_t n = frame.size();
    // Added before the frame is checked, so that a malformed frame still shows it if it is long
    // enough to have the byte.
    if (n > DIGIT_COUNT_AT) fields.push_back("пароль доступа: " + digitCountText(frame[DIGIT_COUNT_AT]));
    if (n < 2 || frame[1].masked) return fields;
    const std::uint8_t command = frame[1].value;
    const std::optional<std::uint8_t> length = requestFrameLength(command);
    // The frame's real size must agree with both the command's length in the table and the frame's
    // own first byte. A command the table does not know has no expected length, so the text then
    // leaves out ", а не ...".
    if (!length || *length != n || frame[0].masked || frame[0].value != n) {
        fields.push_back("кадр не по правилам: " + countText(static_cast<long long>(n), "байт", "байта", "байт") +
                         (length ? ", а не " + std::to_string(*length) : ""));
        return fields;
    }
    // Handled before the payload is read, so a new password is shown by its digit count and its
    // bytes are not put into words.
    if (isPasswordCommand(command)) {
        fields.push_back("новый пароль: " + digitCountText(frame[NEW_DIGIT_COUNT_AT]));
        return fields;
    }
    const std::optional<std::vector<std::uint8_t>> payload = payloadOf(frame);
    if (!payload) {
        fields.push_back("значения скрыты");
        return fields;
    }
    for (std::string& field : payloadFields(command, *payload)) fields.push_back(std::move(field));
    return fields;
}

// A code the link's table does not name, by what the program makes of it after its request.
std::string replyName(std::uint8_t code, std::optional<std::uint8_t> request)
{
    // A name from the link's table wins whatever the request was; the request decides only for the
    // codes the table lacks.
    std::string name;
    if (const std::optional<std::string> known = replyCodeName(code))
        name = *known;
    else if (!request)
        name = "ответ";
    else if (*request == CommandCode::READ_SETTINGS)
        name = "не блок настроек";
    else if (headerLineOfCommand(*request) || tariffOfCommand(*request) || isPasswordCommand(*request))
        name = "принято";  // after a write or a password, every code but the shift's is success
    else
        name = "неожиданный код";
    return name + " (" + codeText(code) + ")";
}

// Keeps a reference to the events, which must outlive the builder. Link tests are marked in the
// constructor because the walk in build reads those marks with each request.
class TimelineBuilder {
public:
    explicit TimelineBuilder(const std::vector<TraceEvent>& events) : events_(events) { markLinkTests(); }

    Timeline build()
    {
        for (std::size_t i = 0; i < events_.size(); ++i) take(i);
        // The last request has no later event to close it, so it is settled here, and before the
        // judge is asked for what is left: its answer may itself end the exchange.
        settle(events_.empty() ? 0 : events_.back().stampMs);
        if (refusal_)
            for (TracedEnding& e : judge_.portRefused(refusal_->reason)) ending(std::move(e), refusal_->stampMs);
        ending(judge_.atEnd(), events_.empty() ? 0 : events_.back().stampMs);
        // The timeline is moved out, so a builder can be used for one build.
        return std::move(timeline_);
    }

private:
    // The request still waiting for its answer; runs holds the indexes of the received events that
    // came after it.
    struct Pending {
        std::size_t sent;  // index of the request's event
        TracedRequest traced;
        std::vector<std::size_t> runs;
    };

    // The link test sends its reads in one opening of the port; a read exchange opens the port
    // for each of its attempts. Every second read of the link test carries the substitute
    // password, and nothing reads its answer.
    void markLinkTests()
    {
        int span = 0;
        // The first entry takes requests sent before any opening, as in a trace that starts
        // midway, so spans.back() is valid from the start.
        std::vector<std::vector<std::size_t>> spans(1);
        for (std::size_t i = 0; i < events_.size(); ++i) {
            if (events_[i].kind == TraceEventKind::OPEN) {
                ++span;
                spans.emplace_back();
            }
            if (events_[i].kind == TraceEventKind::SENT) spans.back().push_back(i);
        }
        requests_.assign(events_.size(), TracedRequest{});
        span = 0;
        for (const std::vector<std::size_t>& sent : spans) {
            // One read alone in an opening is not a link test. A request whose command is masked
            // or missing compares unequal to the read command, so it rules the link test out as
            // well.
            bool allReads = sent.size() > 1;
            for (std::size_t i : sent) allReads = allReads && commandOf(events_[i]) == CommandCode::READ_SETTINGS;
            for (std::size_t k = 0; k < sent.size(); ++k) {
                TracedRequest& r = requests_[sent[k]];
                r.command = commandOf(events_[sent[k]]).value_or(0);
                r.span = span;
                r.linkTest = allReads;
                // Of four link test reads, k = 0 and 2 are judged, 1 and 3 are not.
                r.judged = !allReads || k % 2 == 0;
            }
            ++span;
        }
    }

    // The command is the frame's second byte.
    static std::optional<std::uint8_t> commandOf(const TraceEvent& e)
    {
        if (e.bytes.size() < 2 || e.bytes[1].masked) return std::nullopt;
        return e.bytes[1].value;
    }

    // Needs at least one event, since the first one is the zero of the timeline.
    long long since(long long stampMs) const { return stampMs - events_.front().stampMs; }

    TimelineEvent event(TimelineKind kind, long long stampMs, int line, std::string name)
    {
        TimelineEvent e;
        e.kind = kind;
        e.atMs = since(stampMs);
        e.line = line;
        e.name = std::move(name);
        return e;
    }

    // Takes the judge's result as it comes, with nothing to do when it is empty. The ending goes
    // both into the events and into the summary; the summary comes last because it moves the text
    // away.
    void ending(std::optional<TracedEnding> ended, long long stampMs)
    {
        if (!ended) return;
        TimelineEvent e = event(TimelineKind::ENDING, stampMs, 0, ended->operation);
        e.fields.push_back(ended->text);
        timeline_.events.push_back(std::move(e));
        timeline_.summary.endings.push_back(std::move(*ended));
    }

    void take(std::size_t i)
    {
        const TraceEvent& e = events_[i];
        // A received line does not settle the request, so several in a row gather into one reply.
        // Without a request before it, each becomes a reply of its own, named without a request
        // and not passed to the judge.
        if (e.kind == TraceEventKind::RECEIVED) {
            if (pending_)
                pending_->runs.push_back(i);
            else
                timeline_.events.push_back(reply({i}, std::nullopt, false));
            return;
        }
        // Before anything else is added, the open request gets its reply or miss, so that these
        // stand ahead of the event that closed it.
        settle(e.stampMs);
        switch (e.kind) {
        case TraceEventKind::OPEN:
            refusal_.reset();
            port(TimelineKind::PORT_OPENED, e, "порт открыт");
            break;
        case TraceEventKind::OPEN_FAILED:
            refusal_ = e;
            port(TimelineKind::PORT_REFUSED, e, "порт не открылся");
            break;
        case TraceEventKind::CLOSE: port(TimelineKind::PORT_CLOSED, e, "порт закрыт"); break;
        case TraceEventKind::SENT: send(i); break;
        case TraceEventKind::RECEIVED: break;
        }
    }

    void port(TimelineKind kind, const TraceEvent& e, const char* name)
    {
        TimelineEvent p = event(kind, e.stampMs, e.line, name);
        if (!e.device.empty()) p.fields.push_back(e.device);
        if (!e.reason.empty()) p.fields.push_back(e.reason);
        timeline_.events.push_back(std::move(p));
    }

    void send(std::size_t i)
    {
        const TraceEvent& e = events_[i];
        // A request after a refused opening shows that something followed, so the refusal no
        // longer ends an exchange by itself.
        refusal_.reset();
        const TracedRequest& traced = requests_[i];
        // Asked before the request is added, so that the ending of an exchange cut short stands
        // above the request that cut it.
        ending(judge_.beforeRequest(traced), e.stampMs);
        const std::optional<std::uint8_t> command = commandOf(e);
        TimelineEvent r = event(TimelineKind::REQUEST, e.stampMs, e.line, command ? requestName(*command) : "запрос");
        r.code = command.value_or(0);
        r.length = e.bytes.size();
        r.fields = requestFields(e.bytes);
        if (!traced.judged) r.fields.push_back("подставной пароль проверки связи, ответ не читается");
        timeline_.events.push_back(std::move(r));
        ++timeline_.summary.requests;
        pending_ = Pending{i, traced, {}};
    }

    // The request's answer is all in once the next event comes: the collection is over by then.
    void settle(long long nowMs)
    {
        if (!pending_) return;
        // Taken out and cleared first, so that a request is settled once, however often this is
        // called.
        Pending p = std::move(*pending_);
        pending_.reset();
        if (!p.runs.empty()) {
            TimelineEvent answer = reply(p.runs, p.traced.command, !p.traced.linkTest);
            p.traced.accepted = answer.accepted;
            p.traced.code = answer.code;
            timeline_.events.push_back(std::move(answer));
        } else if (p.traced.judged) {
            timeline_.events.push_back(event(TimelineKind::NO_ANSWER, nowMs, 0, "нет ответа"));
        }
        // Requests that are not judged count in neither, so the two need not add up to the number
        // of requests: a link test of four reads, all with good replies, gives 4 requests, 2
        // answers and 0 misses.
        if (p.traced.judged) ++(p.traced.accepted ? timeline_.summary.answers : timeline_.summary.misses);
        ending(judge_.afterAnswer(p.traced), nowMs);
    }

    // blockAsked: the request is a read whose block the program takes, not the link test's.
    TimelineEvent reply(const std::vector<std::size_t>& runs, std::optional<std::uint8_t> request, bool blockAsked)
    {
        const TraceEvent& first = events_[runs.front()];
        std::vector<std::uint8_t> bytes;
        // The reply takes the time and line of its first run; the name needs the code and is
        // filled in below.
        TimelineEvent r = event(TimelineKind::REPLY, first.stampMs, first.line, "");
        long long before = first.stampMs;
        for (std::size_t i : runs) {
            const TraceEvent& run = events_[i];
            for (const TraceByte& b : run.bytes) bytes.push_back(b.value);
            // Each pause is measured from the run before, not from the first: runs at 100, 130 and
            // 135 ms give 0, 30 and 5.
            r.runs.push_back({run.bytes.size(), run.stampMs - before});
            before = run.stampMs;
        }
        unsigned sum = 0;
        for (std::uint8_t b : bytes) sum += b;
        r.code = bytes.size() > 1 ? bytes[1] : 0;  // a collection sets the code to 0 before it reads
        r.length = bytes.size();
        // The checksum byte is in the sum and brings it to a multiple of 256: 06 70 8A gives 6 +
        // 112 + 138 = 256, so it holds.
        r.checksumHolds = sum % 256 == 0;
        r.accepted = r.checksumHolds && r.code != ReplyCode::NOT_A_REPLY;
        // A block cut on its way is missed, as the engine misses it.
        const bool cut = blockAsked && request == CommandCode::READ_SETTINGS && r.accepted &&
                         r.code == ReplyCode::SETTINGS_FOLLOW &&
                         !readReplyHoldsItsFields(static_cast<std::int32_t>(r.length));
        // Must come before the fields are written and the reply is returned: settle passes this
        // flag to the judge, so a cut block counts as a miss although its checksum holds.
        if (cut) r.accepted = false;
        r.name = replyName(r.code, request);
        r.fields.push_back(countText(static_cast<long long>(r.length), "байт", "байта", "байт"));
        if (r.runs.size() > 1) {
            // Example: runs of 8 and 4 bytes, 30 ms apart, give "частями: 8 байт, через 30 мс 4
            // байта".
            std::string split =
                "частями: " + countText(static_cast<long long>(r.runs[0].length), "байт", "байта", "байт");
            for (std::size_t k = 1; k < r.runs.size(); ++k)
                split += ", через " + std::to_string(r.runs[k].pauseMs) + " мс " +
                         countText(static_cast<long long>(r.runs[k].length), "байт", "байта", "байт");
            r.fields.push_back(split);
        }
        r.fields.push_back(r.checksumHolds ? "сумма сходится" : "сумма не сходится");
        if (cut) r.fields.push_back("обрезан: не все поля блока до контрольной суммы");
        if (!r.accepted) r.fields.push_back("программа его не принимает");
        return r;
    }

    const std::vector<TraceEvent>& events_;
    // As long as the events, so one index serves both; entries of other events keep their
    // defaults.
    std::vector<TracedRequest> requests_;  // by event index, for the requests
    Timeline timeline_;
    ExchangeJudge judge_;
    // One request at most, since sending the next settles this one first.
    std::optional<Pending> pending_;
    std::optional<TraceEvent> refusal_;  // a port that did not open, while no other has since
};

}  // namespace

// Picks the Russian plural form by the last digit, with the teens as the exception, for which the
// last two digits are needed: 21 takes one, 22 takes few, but 11 and 112 (last two digits 12) take
// many.
std::string countText(long long n, const char* one, const char* few, const char* many)
{
    const long long tens = n % 100;
    const long long units = n % 10;
    const char* word = many;
    if (units == 1 && tens != 11)
        word = one;
    else if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        word = few;
    return std::to_string(n) + " " + word;
}

// The builder lives only within this call, so its reference to the events stays valid throughout.
Timeline traceTimeline(const std::vector<TraceEvent>& events) { return TimelineBuilder(events).build(); }

}  // namespace taxi
