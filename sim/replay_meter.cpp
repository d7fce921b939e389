/*
 * Turns a stream of trace events into steps, a request with the timed pieces of its answer, and
 * plays those steps against the frames a client sends. Data is pulled, not pushed: ReplayMeter
 * asks its source for a step, ReplayFile passes that on to ReplaySteps, and ReplaySteps draws
 * events from the TraceReader until it meets the following request. AnswerBuilder turns recorded
 * time stamps into pauses between pieces while a step is gathered. Reading past the steps, as
 * skippedSummary does, uses up the same reader, so it has to come last.
 */
#include "sim/replay_meter.h"

#include <algorithm>

#include "data/russian_plural.h"
#include "link/exchange_engine.h"
#include "link/line_trace.h"
#include "trace/link_names.h"
#include "link/link_test.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi::sim {

namespace {

// A collection reads on while each pause of this length brings more.
constexpr long long COLLECTION_PAUSE_MS = 25;

bool isClockRequest(const std::vector<TraceByte>& frame)
{
    // The command is the frame's second byte; a masked one has no value to compare, so such a
    // request is not taken for a clock request.
    return frame.size() > 1 && !frame[1].masked &&
           (frame[1].value == CommandCode::SET_DATE || frame[1].value == CommandCode::SET_TIME);
}

std::string named(const std::string& hex, std::uint8_t command) { return hex + " (" + requestName(command) + ")"; }

// When, after the request, its program collected the answer that nothing came for: at the tick
// the engine judges it, or the link test its verdict; the link test's request with the substitute
// password is never collected.
long long collectedAfterMs(const std::vector<TraceByte>& request)
{
    // With no readable command the collection counts as made at the request itself, so discarded
    // bytes go out half way to their clearing.
    if (request.size() < 2 || request[1].masked) return 0;
    const std::uint8_t command = request[1].value;
    const std::optional<ExchangeOperation> operation = operationSending(command);
    // A read may be the link test's, whose verdict comes later than a read's judgement.
    const int ticks = operation == ExchangeOperation::READ
                          ? linkTestTicksToVerdict()
                          : ticksToJudgement(operation.value_or(ExchangeOperation::NONE), command);
    return static_cast<long long>(ticks) * EXCHANGE_TICK_MS;
}

Bytes valuesOf(const std::vector<TraceByte>& bytes)
{
    Bytes values;
    values.reserve(bytes.size());
    for (const TraceByte& b : bytes) values.push_back(b.value);
    return values;
}

// The answer of one step as it is built: every piece's moment after the request.
class AnswerBuilder {
public:
    AnswerBuilder(ReplayStep& step, long long requestMs) : step_(step), requestMs_(requestMs) {}

    void received(const TraceEvent& e)
    {
        // Times here count from the request. Take a first run recorded at 60 ms: just after an
        // opening it gives 60 - 100 = -40, which the max below raises to 0. A later run recorded
        // at 85 ms gives 73.
        const long long recordedMs = e.stampMs - requestMs_;
        long long at = recordedMs - REPLY_LEAD_MS;
        if (runs_ == 0) at = step_.afterOpen ? recordedMs - AFTER_OPEN_LEAD_MS : tickOf(recordedMs) - REPLY_LEAD_MS;
        add(valuesOf(e.bytes), std::max(sentMs_, at));
        ++runs_;
        lastRunMs_ = e.stampMs - requestMs_;
    }

    // Bytes that arrived after the collection and before the clearing that threw them away:
    // they go out half way between the two.
    void discarded(const TraceEvent& e)
    {
        const long long clearedMs = e.stampMs - requestMs_;
        // With the last run read at 100 ms and the clearing at 325 ms, the collection ended about
        // 125 ms, so the bytes go out at 225 ms: too late for the first collection, in time to be
        // thrown away.
        long long collectedMs = runs_ > 0 ? lastRunMs_ + COLLECTION_PAUSE_MS : collectedAfterMs(step_.request);
        if (collectedMs >= clearedMs) collectedMs = sentMs_;  // a request never collected: the substitute password's
        add(valuesOf(e.bytes), std::max(sentMs_, (collectedMs + clearedMs) / 2));
    }

private:
    // The tick a first run was read at: the one at or just before its recorded delay, for a
    // request sent at a tick; never later than the recorded delay.
    static long long tickOf(long long recordedMs)
    {
        constexpr long long STAMP_SLACK_MS = 2;  // a stamp each end of the delay, to the millisecond
        // Division rounds down to a whole tick. For a tick of T ms, a delay of 2T + 5 gives 2T,
        // while 2T - 1 is lifted to 2T by the slack and then held at 2T - 1 by the min below. A
        // delay short of the first tick rounds to 0 and is kept as recorded.
        const long long tick = (recordedMs + STAMP_SLACK_MS) / EXCHANGE_TICK_MS * EXCHANGE_TICK_MS;
        return std::min(recordedMs, tick > 0 ? tick : recordedMs);
    }

    void add(Bytes bytes, long long atMs)
    {
        if (sentBytes_ + bytes.size() > LONGEST_ANSWER) {
            // Keeps only what still fits: with 65530 bytes already taken, a run of 10 is cut to 6.
            // Later runs shrink to nothing and are dropped below.
            bytes.resize(LONGEST_ANSWER - std::min(LONGEST_ANSWER, sentBytes_));
            step_.cut = true;
        }
        // Leaves sentMs_ alone, so the next pause is still measured from the last piece really
        // stored.
        if (bytes.empty()) return;
        sentBytes_ += bytes.size();
        // A piece carries its pause after the piece before, not its moment: pieces due at 88 and
        // 113 ms are stored with 88 and 25. The size is added above, before the move empties the
        // bytes.
        step_.answer.push_back({std::move(bytes), static_cast<int>(atMs - sentMs_)});
        sentMs_ = atMs;
    }

    ReplayStep& step_;
    long long requestMs_;
    long long sentMs_ = 0;  // the moment the last piece goes out, after the request
    long long lastRunMs_ = 0;
    int runs_ = 0;
    std::size_t sentBytes_ = 0;
};

}  // namespace

ReplaySteps::ReplaySteps(TraceEventSource events) : events_(std::move(events)) {}

std::optional<ReplayStep> ReplaySteps::next()
{
    // A request the system refused to write is one the replayed program sends; it gets what its
    // program got: nothing.
    const auto isRequest = [](const TraceEvent& e) {
        return e.kind == TraceEventKind::SENT || e.kind == TraceEventKind::SEND_FAILED;
    };
    // Passes over whatever precedes the first request. Later calls normally find request_ already
    // filled by the loop below; after the last step they ask events_ again, so the source must go
    // on returning nothing once it has ended.
    while (!request_) {
        std::optional<TraceEvent> e = events_();
        if (!e) return std::nullopt;
        if (e->kind == TraceEventKind::OPEN) opened_ = true;
        if (isRequest(*e)) request_ = std::move(e);
    }
    ReplayStep step{std::move(request_->bytes), {}, request_->line, false, opened_};
    // Cleared before reading on, so that an opening met in the loop below counts for the next
    // request and not for this one.
    opened_ = false;
    const long long requestMs = request_->stampMs;
    const bool sent = request_->kind == TraceEventKind::SENT;
    request_.reset();
    AnswerBuilder answer(step, requestMs);
    while (std::optional<TraceEvent> e = events_()) {
        if (isRequest(*e)) {
            request_ = std::move(e);
            break;
        }
        if (e->kind == TraceEventKind::OPEN) opened_ = true;
        // Comes after the check for an opening, which has to be noted even while the events after
        // a failed send are being dropped.
        if (!sent) continue;
        if (e->kind == TraceEventKind::RECEIVED) answer.received(*e);
        if (e->kind == TraceEventKind::DISCARDED) answer.discarded(*e);
    }
    return step;
}

std::vector<ReplayStep> replaySteps(const std::vector<TraceEvent>& events)
{
    std::size_t next = 0;
    ReplaySteps steps([&]() -> std::optional<TraceEvent> {
        if (next == events.size()) return std::nullopt;
        return events[next++];
    });
    std::vector<ReplayStep> all;
    while (std::optional<ReplayStep> step = steps.next()) all.push_back(std::move(*step));
    return all;
}

ReplayFile::ReplayFile(const std::string& path, std::function<void(const std::string&)> warn)
    : path_(path), warn_(std::move(warn)), file_(std::make_unique<FileInPieces>(path, LARGEST_TRACE_FILE))
{
    // A refused file leaves steps_ and reader_ null, which next() and skippedSummary() both allow
    // for.
    error_ = pieceFileFailure(*file_, path, "файл журнала");
    if (!error_.empty()) return;
    reader_ = std::make_unique<TraceReader>(file_->source());
    // The lambda holds this, so the object must stay where it was built; copying is deleted in the
    // class.
    steps_ = std::make_unique<ReplaySteps>([this] {
        std::optional<TraceEvent> e = reader_->next();
        reportSkipped();
        return e;
    });
    // The first step is read at once, so that a file without requests is refused before anything
    // is served. Reading may itself fail, hence the second look at the file, which takes
    // precedence over the other two messages.
    first_ = steps_->next();
    if (const std::string failure = pieceFileFailure(*file_, path, "файл журнала"); !failure.empty())
        error_ = failure;
    else if (reader_->eventsRead() == 0)
        error_ = "Файл «" + path + (reader_->skipped().count == 0 ? "» пуст" : "» — не журнал обмена");
    else if (!first_)
        error_ = "В файле «" + path + "» нет ни одного запроса";
}

std::optional<ReplayStep> ReplayFile::next()
{
    if (first_) {
        std::optional<ReplayStep> step = std::move(first_);
        // A moved-from optional still holds a value, so without the reset the first step would be
        // handed out again, emptied.
        first_.reset();
        return step;
    }
    return steps_ ? steps_->next() : std::nullopt;
}

void ReplayFile::reportSkipped()
{
    // namedSoFar_ remembers how far the list was reported, so a line is warned of once although
    // this runs after every event read.
    const std::vector<int>& named = reader_->skipped().named;
    for (; namedSoFar_ < named.size(); ++namedSoFar_)
        if (warn_) warn_("строка " + std::to_string(named[namedSoFar_]) + " — не строка журнала, пропущена");
}

std::string ReplayFile::skippedSummary()
{
    if (!reader_) return {};
    // Reads straight from the reader, past steps_, so steps not yet taken are lost. Whoever needs
    // them, or their number, must ask first.
    while (reader_->next()) {}
    reportSkipped();
    // With 25 lines skipped and 20 of them named, 5 remain for the summary.
    const long long unnamed = reader_->skipped().count - static_cast<long long>(reader_->skipped().named.size());
    if (unnamed <= 0) return {};
    return "и ещё " + countText(unnamed, "строка", "строки", "строк") + " не журнала пропущено";
}

bool requestMatches(const std::vector<TraceByte>& expected, const Bytes& frame)
{
    if (expected.size() != frame.size()) return false;
    const bool clock = isClockRequest(expected);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // For a clock request the payload is passed over but the last byte is not: it is compared
        // unless the trace masks it.
        if (expected[i].masked || (clock && i >= FRAME_PAYLOAD_AT && i + 1 < frame.size())) continue;
        if (expected[i].value != frame[i]) return false;
    }
    return true;
}

ReplayMeter::ReplayMeter(StepSource steps, std::function<void(const std::string&)> report)
    : steps_(std::move(steps)), report_(std::move(report))
{
}

// The steps sit behind a shared pointer because a std::function copies its callable along with
// itself; a copy then shares the steps instead of duplicating them.
ReplayMeter::ReplayMeter(std::vector<ReplayStep> steps, std::function<void(const std::string&)> report)
    : ReplayMeter(
          [all = std::make_shared<std::vector<ReplayStep>>(std::move(steps)),
           next = std::size_t{0}]() mutable -> std::optional<ReplayStep> {
              if (next == all->size()) return std::nullopt;
              return (*all)[next++];
          },
          std::move(report))
{
}

// Fetches a step only when none is waiting, and stops asking the source once it has ended. The
// pointer holds until expected_ is reset.
const ReplayStep* ReplayMeter::expected()
{
    if (!expected_ && !traceOver_) {
        expected_ = steps_();
        traceOver_ = !expected_;
    }
    return expected_ ? &*expected_ : nullptr;
}

Reception ReplayMeter::receive(const std::uint8_t* bytes, std::size_t n, long long nowMs)
{
    Reception result;
    for (const Bytes& frame : receiver_.receive(bytes, n, nowMs)) {
        result.requestArrived = true;
        ++arrived_;
        const ReplayStep* step = expected();
        if (step && requestMatches(step->request, frame)) {
            // The answer is copied out before the reset below destroys the step. A step without an
            // answer adds nothing here but still counts as served.
            if (!step->answer.empty()) result.answers.push_back({step->answer, false, 0});
            expected_.reset();
            ++served_;
            continue;
        }
        // The expected step stays in place, so a stray request does not shift the replay: for a
        // trace of A, B and a client sending A, X, B, two are served and one is a mismatch.
        ++mismatches_;
        reportMismatch(frame);
    }
    return result;
}

std::size_t ReplayMeter::requestsInTrace()
{
    // Uses up the remaining steps, so requests arriving afterwards match nothing. left_ keeps
    // their number: 3 served and 4 left give 7, on a second call too.
    while (expected()) {
        expected_.reset();
        ++left_;
    }
    return served_ + left_;
}

// left_ is tested as well because after requestsInTrace() nothing is expected any more, even if
// the client stopped early.
bool ReplayMeter::followedTheTrace() { return mismatches_ == 0 && left_ == 0 && expected() == nullptr; }

void ReplayMeter::reportMismatch(const Bytes& frame)
{
    if (!report_) return;
    std::string text = "запрос " + std::to_string(arrived_) + ", " +
                       named(maskedFrameText(frame.data(), frame.size()), frame[1]) + ", не следующий в журнале";
    if (const ReplayStep* step = expected()) {
        // A recorded request too short to hold a command is named as command 0.
        const std::uint8_t command = step->request.size() > 1 ? step->request[1].value : 0;
        text +=
            ": ожидался " + named(traceBytesText(step->request), command) + " из строки " + std::to_string(step->line);
    } else {
        text += ": в журнале больше нет запросов";
    }
    report_(text + "; без ответа");
}

}  // namespace taxi::sim
