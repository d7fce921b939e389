#include "trace/trace_timeline.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "data/data_list.h"
#include "data/russian_plural.h"
#include "link/exchange_engine.h"
#include "trace/link_names.h"
#include "link/link_test.h"
#include "link/request_frame.h"
#include "link/transfer_layouts.h"

namespace taxi {

namespace {

constexpr std::size_t DIGIT_COUNT_AT = FRAME_PASSWORD_AT + PASSWORD_VALUE_LENGTH;
constexpr std::size_t NEW_DIGIT_COUNT_AT = NEW_PASSWORD_AT + PASSWORD_VALUE_LENGTH;
constexpr int WRITE_REQUESTS = HEADER_LINE_COUNT + TARIFF_COUNT;
// A retry opens the port again in the step that closed it: the open follows the close at once.
constexpr long long REOPEN_GAP_MS = 1000;
// A port closed this long before an answer was due closed before the answer was judged. The
// ticks are never early, but the stamps of the send and of the first read are a millisecond apart
// at either end.
constexpr long long CANCEL_MARGIN_MS = 5;

std::string digitCountText(const TraceByte& count)
{
    if (count.masked) return "скрыт";
    if (count.value == 0) return "пустой";
    return countText(count.value, "цифра", "цифры", "цифр");
}

std::string bytesText(long long n) { return countText(n, "байт", "байта", "байт"); }

// The payload's bytes where none is masked; nothing where the trace hid one.
std::optional<std::vector<std::uint8_t>> payloadOf(const std::vector<TraceByte>& frame)
{
    std::vector<std::uint8_t> payload;
    for (std::size_t i = FRAME_PAYLOAD_AT; i + 1 < frame.size(); ++i) {
        if (frame[i].masked) return std::nullopt;
        payload.push_back(frame[i].value);
    }
    return payload;
}

std::optional<std::uint8_t> commandOf(const TraceEvent& e)
{
    if (e.bytes.size() < 2 || e.bytes[1].masked) return std::nullopt;
    return e.bytes[1].value;
}

// The frame keeps the rules of its command: its length byte and the length its command comes in.
bool wellFormed(const std::vector<TraceByte>& frame)
{
    if (frame.size() < 2 || frame[0].masked || frame[1].masked) return false;
    const std::optional<std::uint8_t> length = requestFrameLength(frame[1].value);
    return length && *length == frame.size() && frame[0].value == frame.size();
}

// A list line without the blanks that pad a header line: nobody sees them.
std::string listLine(const DeviceData& block, int index)
{
    std::string line = dataListLineText(block, index).value_or("");
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

std::string twoDigits(int n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// What a write, date or time request carries, as the list or the date/time dialog shows it.
std::vector<std::string> payloadFields(std::uint8_t command, const std::vector<std::uint8_t>& p)
{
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
    if (n > DIGIT_COUNT_AT) fields.push_back("пароль доступа: " + digitCountText(frame[DIGIT_COUNT_AT]));
    if (n < 2 || frame[1].masked) return fields;
    const std::uint8_t command = frame[1].value;
    if (!wellFormed(frame)) {
        const std::optional<std::uint8_t> length = requestFrameLength(command);
        fields.push_back("кадр не по правилам: " + bytesText(static_cast<long long>(n)) +
                         (length ? ", а не " + std::to_string(*length) : ""));
        return fields;
    }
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

// A code the link's table does not name, by what the engine makes of it after its request: an
// answer its exchange takes (after a write or a single request, every code but the refusals),
// the read's answer without the block (the meter's to a wrong password), or none it expects.
const char* unnamedCodeName(std::uint8_t request, std::uint8_t code)
{
    const std::optional<ExchangeOperation> operation = operationSending(request);
    if (!operation) return "неожиданный код";
    const std::optional<ExchangeEnding> ending = endingAfter(*operation, request, code, 0);
    if (!ending || ending == ExchangeEnding::SUCCESS) return "принято";
    if (ending == ExchangeEnding::WRONG_PASSWORD) return "не блок настроек";
    return "неожиданный код";
}

std::string replyName(std::uint8_t code, std::optional<std::uint8_t> request)
{
    std::string name;
    if (const std::optional<std::string> known = replyCodeName(code))
        name = *known;
    else if (!request)
        name = "ответ";
    else
        name = unnamedCodeName(*request, code);
    return name + " (" + codeText(code) + ")";
}

// The request of the write exchange that a command is: 0..4 the header lines, 5..13 the tariffs.
std::optional<int> writeRequestOf(std::uint8_t command)
{
    if (const std::optional<int> line = headerLineOfCommand(command)) return *line;
    if (const std::optional<int> tariff = tariffOfCommand(command)) return HEADER_LINE_COUNT + *tariff;
    return std::nullopt;
}

}  // namespace

class TraceTimeline::Builder {
public:
    explicit Builder(Sink sink) : sink_(std::move(sink)) {}

    void take(const TraceEvent& e)
    {
        if (!firstMs_) firstMs_ = e.stampMs;
        wentBack_ = lastMs_ && e.stampMs < *lastMs_;
        lastMs_ = e.stampMs;
        switch (e.kind) {
        case TraceEventKind::RECEIVED: received(e); return;
        case TraceEventKind::READ_FAILED: readFailed(e); return;
        case TraceEventKind::DISCARDED:
            settle(&e);
            discarded(e);
            return;
        case TraceEventKind::OPEN:
        case TraceEventKind::OPEN_FAILED:
        case TraceEventKind::SENT:
        case TraceEventKind::SEND_FAILED:
        case TraceEventKind::CLOSE: break;
        }
        settle(&e);
        resolveClose(&e);
        switch (e.kind) {
        case TraceEventKind::OPEN:
            refusal_.reset();
            ++span_;
            spanReads_ = 0;
            spanIsLinkTest_ = false;
            port(TimelineKind::PORT_OPENED, e, "порт открыт");
            break;
        case TraceEventKind::OPEN_FAILED:
            refusal_ = e;
            port(TimelineKind::PORT_REFUSED, e, "порт не открылся");
            break;
        case TraceEventKind::CLOSE: closed(e); break;
        case TraceEventKind::SENT:
        case TraceEventKind::SEND_FAILED: send(e); break;
        case TraceEventKind::RECEIVED:
        case TraceEventKind::READ_FAILED:
        case TraceEventKind::DISCARDED: break;  // taken above
        }
    }

    void finish()
    {
        settle(nullptr);
        resolveClose(nullptr);
        if (refusal_) {
            wentBack_ = false;
            for (TracedEnding& e : judge_.portRefused(refusal_->reason)) ending(std::move(e), refusal_->stampMs);
        }
        ending(judge_.atEnd(), lastMs_.value_or(0));
    }

    const TraceSummary& summary() const { return summary_; }

private:
    struct Pending {
        TraceEvent sent;
        TracedRequest traced;
        long long dueMs = 0;  // after the send, when the program judges its answer
        std::vector<std::uint8_t> bytes;
        std::vector<ReplyRun> runs;
        int firstLine = 0;
        long long firstMs = 0;
        bool firstWentBack = false;
        long long lastMs = 0;
        long long bytesPastBuffer = 0;  // more than the program's reply buffer holds
        bool sendFailed = false;
        std::string readFailure;
    };

    // The request a later event speaks of, once its own answer is settled.
    struct Settled {
        std::string name;
        int line = 0;
    };

    long long since(long long stampMs) const { return stampMs - firstMs_.value_or(stampMs); }

    TimelineEvent event(TimelineKind kind, long long stampMs, int line, std::string name) const
    {
        TimelineEvent e;
        e.kind = kind;
        e.atMs = since(stampMs);
        e.line = line;
        e.name = std::move(name);
        e.timeWentBack = line > 0 && wentBack_;
        return e;
    }

    void emit(const TimelineEvent& e) { sink_(e); }

    void ending(std::optional<TracedEnding> ended, long long stampMs)
    {
        if (!ended) return;
        TimelineEvent e = event(TimelineKind::ENDING, stampMs, 0, ended->operation);
        e.fields.push_back(ended->text);
        emit(e);
        ++summary_.endingCount;
        if (summary_.endings.size() < ENDINGS_LISTED) summary_.endings.push_back(*ended);
        summary_.lastEnding = std::move(ended);
    }

    void port(TimelineKind kind, const TraceEvent& e, const char* name)
    {
        TimelineEvent p = event(kind, e.stampMs, e.line, name);
        if (!e.device.empty()) p.fields.push_back(e.device);
        if (!e.reason.empty()) p.fields.push_back(e.reason);
        emit(p);
    }

    // The link test holds the port from its opening until it is cancelled: its closing ends it.
    // Any other exchange still going when the port closes either opens it again for a retry, or
    // ended there, which the event after the closing tells.
    void closed(const TraceEvent& e)
    {
        if (judge_.inLinkTest()) ending(judge_.portClosed({}), e.stampMs);
        port(TimelineKind::PORT_CLOSED, e, "порт закрыт");
        if (judge_.running()) closing_ = e;
    }

    void resolveClose(const TraceEvent* next)
    {
        if (!closing_) return;
        const TraceEvent close = std::move(*closing_);
        closing_.reset();
        const bool reopened = judge_.awaitingRetry() && next &&
                              (next->kind == TraceEventKind::OPEN || next->kind == TraceEventKind::OPEN_FAILED) &&
                              next->stampMs >= close.stampMs && next->stampMs - close.stampMs <= REOPEN_GAP_MS;
        if (reopened) return;
        const bool back = wentBack_;
        wentBack_ = false;
        ending(judge_.portClosed(lineFailure_), close.stampMs);
        wentBack_ = back;
    }

    void send(const TraceEvent& e)
    {
        refusal_.reset();
        const std::optional<std::uint8_t> command = commandOf(e);
        TracedRequest traced;
        traced.command = command.value_or(0);
        traced.span = span_;
        if (traced.command == CommandCode::READ_SETTINGS) {
            traced.linkTest = spanIsLinkTest_;
            traced.judged = !spanIsLinkTest_ || spanReads_ % 2 == 0;
            ++spanReads_;
        }
        const int begunBefore = judge_.exchangesBegun();
        ending(judge_.beforeRequest(traced), e.stampMs);
        if (judge_.exchangesBegun() != begunBefore) exchangeBegun();
        const bool failed = e.kind == TraceEventKind::SEND_FAILED;
        TimelineEvent r = event(failed ? TimelineKind::NOT_SENT : TimelineKind::REQUEST, e.stampMs, e.line,
                                command ? requestName(*command) : "запрос");
        r.code = traced.command;
        r.length = e.bytes.size();
        r.fields = requestFields(e.bytes);
        if (!traced.judged) r.fields.push_back("подставной пароль проверки связи, ответ не читается");
        if (failed) r.fields.push_back("не отправлен: " + e.reason);
        emit(r);
        ++summary_.requests;
        lineFailure_ = failed ? e.reason : std::string();
        rememberWritten(e);
        Pending p;
        p.sent = e;
        p.traced = traced;
        p.dueMs = dueAfterSend(traced);
        p.sendFailed = failed;
        pending_ = std::move(p);
    }

    long long dueAfterSend(const TracedRequest& r) const
    {
        const int ticks = r.linkTest ? linkTestTicksToVerdict() : ticksToJudgement(judge_.engineOperation(), r.command);
        return static_cast<long long>(ticks) * EXCHANGE_TICK_MS;
    }

    void exchangeBegun()
    {
        if (judge_.engineOperation() == ExchangeOperation::WRITE) written_ = {};
    }

    // What a write sends, by its requests, to hold a read after it against.
    void rememberWritten(const TraceEvent& e)
    {
        if (judge_.engineOperation() != ExchangeOperation::WRITE || !wellFormed(e.bytes)) return;
        const std::optional<int> request = writeRequestOf(e.bytes[1].value);
        const std::optional<std::vector<std::uint8_t>> payload = payloadOf(e.bytes);
        if (e.kind == TraceEventKind::SENT && request && payload)
            written_[static_cast<std::size_t>(*request)] = *payload;
    }

    void received(const TraceEvent& e)
    {
        if (!pending_ || pending_->sendFailed) {
            // Bytes before any request, or after a request that never went out.
            Pending stray;
            addRun(stray, e);
            emit(reply(stray, std::nullopt, false));
            return;
        }
        addRun(*pending_, e);
    }

    // The bytes a collection gathered, as far as the program's reply buffer holds them.
    void addRun(Pending& p, const TraceEvent& e) const
    {
        if (p.runs.empty()) {
            p.firstLine = e.line;
            p.firstMs = e.stampMs;
            p.firstWentBack = wentBack_;
            p.lastMs = e.stampMs;
        }
        const std::size_t room = REPLY_CAPACITY - std::min(REPLY_CAPACITY, p.bytes.size());
        const std::size_t taken = std::min(room, e.bytes.size());
        for (std::size_t i = 0; i < taken; ++i) p.bytes.push_back(e.bytes[i].value);
        p.bytesPastBuffer += static_cast<long long>(e.bytes.size() - taken);
        if (taken > 0) p.runs.push_back({taken, p.runs.empty() ? 0 : e.stampMs - p.lastMs});
        p.lastMs = e.stampMs;
    }

    void readFailed(const TraceEvent& e)
    {
        TimelineEvent f = event(TimelineKind::READ_FAILED, e.stampMs, e.line, "чтение не удалось");
        f.fields.push_back(e.reason);
        emit(f);
        lineFailure_ = e.reason;
        if (pending_ && pending_->readFailure.empty()) pending_->readFailure = e.reason.empty() ? "?" : e.reason;
    }

    void discarded(const TraceEvent& e)
    {
        TimelineEvent d = event(TimelineKind::DISCARDED, e.stampMs, e.line, "отброшено очисткой перед отправкой");
        d.length = e.bytes.size();
        d.fields.push_back(bytesText(static_cast<long long>(d.length)));
        if (lastSettled_)
            d.fields.push_back("пришло после сбора ответа на «" + lastSettled_->name + "» из строки " +
                               std::to_string(lastSettled_->line));
        std::vector<std::uint8_t> bytes;
        for (const TraceByte& b : e.bytes) bytes.push_back(b.value);
        // Bytes that make up a whole reply are named as one.
        if (bytes.size() >= 2 && bytes[0] == bytes.size() && replyAccepted(bytes.data(), bytes.size()))
            d.fields.push_back("ответ: " + replyName(bytes[1], std::nullopt));
        emit(d);
        ++summary_.discarded;
        summary_.discardedBytes += static_cast<long long>(d.length);
    }

    // A request's answer is all in once the next event other than a received run comes: the
    // collection is over by then. next is that event, or nothing at the end of the trace.
    void settle(const TraceEvent* next)
    {
        if (!pending_) return;
        Pending p = std::move(*pending_);
        pending_.reset();
        TracedRequest& r = p.traced;
        const long long nowMs = next ? next->stampMs : lastMs_.value_or(p.sent.stampMs);
        // A second read in one opening of the port: the link test's, and so was this one.
        if (r.command == CommandCode::READ_SETTINGS && !r.linkTest && next && next->kind == TraceEventKind::SENT &&
            commandOf(*next) == CommandCode::READ_SETTINGS && r.span == span_) {
            r.linkTest = spanIsLinkTest_ = true;
            judge_.linkTestFound();
        }
        p.dueMs = dueAfterSend(r);
        lastSettled_ = Settled{requestNameOf(p.sent), p.sent.line};
        std::optional<DeviceData> block;
        if (p.sendFailed || !p.readFailure.empty()) {
            ++summary_.lineFailed;
            if (!p.runs.empty()) emit(reply(p, r.command, false));
        } else if (!p.runs.empty()) {
            TimelineEvent answer = reply(p, r.command, !r.linkTest);
            r.accepted = answer.accepted;
            r.code = answer.code;
            block = answer.block;
            emit(answer);
            count(r);
        } else if (!r.judged) {
            ++summary_.substitute;
        } else if (next && next->kind == TraceEventKind::CLOSE && cancelledBefore(p, next->stampMs)) {
            emit(event(TimelineKind::CANCELLED, nowMs, 0, "ответа не дождались: отменено"));
            ++summary_.cancelled;
            ending(judge_.cancelled(r), nowMs);
            return;
        } else {
            // Judged missing at its tick, which a port closed for a retry follows.
            emit(event(TimelineKind::NO_ANSWER, std::min(nowMs, p.sent.stampMs + p.dueMs), 0, "нет ответа"));
            ++summary_.silent;
        }
        conclude(r, nowMs, block);
    }

    static std::string requestNameOf(const TraceEvent& sent)
    {
        const std::optional<std::uint8_t> command = commandOf(sent);
        return command ? requestName(*command) : "запрос";
    }

    void count(const TracedRequest& r)
    {
        if (!r.judged)
            ++summary_.substitute;
        else
            ++(r.accepted ? summary_.answers : summary_.garbled);
    }

    // The ending the answer or the miss brings; and the block of a read that follows a write,
    // held against what the write sent.
    void conclude(const TracedRequest& r, long long nowMs, const std::optional<DeviceData>& block)
    {
        const ExchangeOperation operation = judge_.engineOperation();
        const bool linkTest = judge_.inLinkTest();
        const int exchange = judge_.exchangesBegun();
        std::optional<TracedEnding> ended = judge_.afterAnswer(r);
        if (!ended) return;
        const ExchangeEnding how = ended->ending;
        ending(std::move(ended), nowMs);
        if (operation == ExchangeOperation::WRITE &&
            (how == ExchangeEnding::SUCCESS || how == ExchangeEnding::TARIFFS_NOT_TAKEN)) {
            writeEndedIn_ = exchange;
            return;
        }
        if (operation == ExchangeOperation::READ && !linkTest && how == ExchangeEnding::SUCCESS && block &&
            writeEndedIn_ && *writeEndedIn_ + 1 == exchange)
            readBack(*block, nowMs);
        writeEndedIn_.reset();
    }

    bool cancelledBefore(const Pending& p, long long closedMs) const
    {
        const long long after = closedMs - p.sent.stampMs;
        return after >= 0 && after < p.dueMs - CANCEL_MARGIN_MS;
    }

    void readBack(const DeviceData& meter, long long nowMs)
    {
        DeviceData sent = meter;
        for (int request = 0; request < WRITE_REQUESTS; ++request) {
            const std::optional<std::vector<std::uint8_t>>& payload = written_[static_cast<std::size_t>(request)];
            if (!payload) continue;
            if (request < HEADER_LINE_COUNT)
                std::copy_n(payload->begin(), std::min<std::size_t>(payload->size(), HEADER_LINE_LENGTH),
                            sent.headerLines[request]);
            else
                storeTariffPayload(sent, request - HEADER_LINE_COUNT, payload->data());
        }
        TimelineEvent check = event(TimelineKind::READ_BACK, nowMs, 0, "сверка с записью");
        check.differences = differingLines(meter, sent);
        if (check.differences.empty()) {
            check.fields.push_back("таксометр держит записанное");
        } else {
            std::string lines;
            for (const LineDifference& d : check.differences)
                lines += (lines.empty() ? "" : ", ") + twoDigits(d.index + 1);
            check.fields.push_back(
                "таксометр держит не то, что записано: " +
                countText(static_cast<long long>(check.differences.size()), "строка", "строки", "строк") + " (" +
                lines + ")");
        }
        emit(check);
        // The read that brought the block succeeded; what it found is in the words.
        TracedEnding summaryLine{"сверка с записью", check.fields.front(), ExchangeEnding::SUCCESS};
        ++summary_.endingCount;
        if (summary_.endings.size() < ENDINGS_LISTED) summary_.endings.push_back(summaryLine);
        summary_.lastEnding = std::move(summaryLine);
    }

    // blockAsked: the request is a read whose block the program takes, not the link test's.
    TimelineEvent reply(const Pending& p, std::optional<std::uint8_t> request, bool blockAsked) const
    {
        TimelineEvent r = event(TimelineKind::REPLY, p.firstMs, p.firstLine, "");
        r.timeWentBack = p.firstWentBack;
        r.runs = p.runs;
        const std::vector<std::uint8_t>& bytes = p.bytes;
        r.code = bytes.size() > 1 ? bytes[1] : 0;  // a collection sets the code to 0 before it reads
        r.length = bytes.size();
        r.checksumHolds = byteSum(bytes.data(), bytes.size()) == 0;
        r.accepted = replyAccepted(bytes.data(), bytes.size());
        const bool settings =
            blockAsked && request == CommandCode::READ_SETTINGS && r.accepted && r.code == ReplyCode::SETTINGS_FOLLOW;
        // A block cut on its way is missed, as the engine misses it.
        const bool cut = settings && !readReplyHoldsItsFields(static_cast<std::int32_t>(r.length));
        if (cut) r.accepted = false;
        r.name = replyName(r.code, request);
        r.fields.push_back(bytesText(static_cast<long long>(r.length)));
        if (r.runs.size() > 1) {
            std::string split = "частями: " + bytesText(static_cast<long long>(r.runs[0].length));
            for (std::size_t k = 1; k < r.runs.size(); ++k)
                split += ", через " + std::to_string(r.runs[k].pauseMs) + " мс " +
                         bytesText(static_cast<long long>(r.runs[k].length));
            r.fields.push_back(split);
        }
        r.fields.push_back(r.checksumHolds ? "сумма сходится" : "сумма не сходится");
        if (p.bytesPastBuffer > 0)
            r.fields.push_back("и ещё " + bytesText(p.bytesPastBuffer) + " сверх буфера ответа программы");
        if (cut) r.fields.push_back("обрезан: не все поля блока до контрольной суммы");
        if (!r.accepted) r.fields.push_back("программа его не принимает");
        if (settings && !cut) {
            Reply whole;
            std::copy(bytes.begin(), bytes.end(), whole.buffer.begin());
            whole.count = static_cast<std::int32_t>(bytes.size());
            DeviceData block{};
            decodeReadReplyBlock(whole, block);
            r.block = block;
        }
        return r;
    }

    Sink sink_;
    ExchangeJudge judge_;
    std::optional<long long> firstMs_;
    std::optional<long long> lastMs_;
    bool wentBack_ = false;
    int span_ = 0;
    int spanReads_ = 0;
    bool spanIsLinkTest_ = false;
    std::optional<Pending> pending_;
    std::optional<Settled> lastSettled_;
    std::optional<TraceEvent> refusal_;  // a port that did not open, while no other has since
    std::optional<TraceEvent> closing_;  // a close whose meaning the next event tells
    std::string lineFailure_;            // why the system failed the last send or read, if it did
    std::array<std::optional<std::vector<std::uint8_t>>, WRITE_REQUESTS> written_{};
    std::optional<int> writeEndedIn_;  // the exchange a write ended in, sent through
    TraceSummary summary_;
};

TraceTimeline::TraceTimeline(Sink sink) : builder_(std::make_unique<Builder>(std::move(sink))) {}
TraceTimeline::~TraceTimeline() = default;
void TraceTimeline::take(const TraceEvent& event) { builder_->take(event); }
void TraceTimeline::finish() { builder_->finish(); }
const TraceSummary& TraceTimeline::summary() const { return builder_->summary(); }

Timeline traceTimeline(const std::vector<TraceEvent>& events)
{
    Timeline timeline;
    TraceTimeline teller([&](const TimelineEvent& e) { timeline.events.push_back(e); });
    for (const TraceEvent& e : events) teller.take(e);
    teller.finish();
    timeline.summary = teller.summary();
    return timeline;
}

}  // namespace taxi
