/*
 * Turns a recorded trace into request and answer steps, then plays them back to a live client.
 * Loading reads the whole file, parses it into events and groups each sent event with the received
 * ones after it. During play the receiver cuts incoming bytes into frames, and next_ marks the
 * single step a frame may match. It advances only on a match, so an unexpected request leaves the
 * same step waiting for the next one.
 */
#include "sim/replay_meter.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "files/paths.h"
#include "link/line_trace.h"
#include "link/link_names.h"
#include "link/request_frame.h"

namespace taxi::sim {

namespace {

bool isClockRequest(const std::vector<TraceByte>& frame)
{
    return frame.size() > 1 && !frame[1].masked &&
           (frame[1].value == CommandCode::SET_DATE || frame[1].value == CommandCode::SET_TIME);
}

std::string named(const std::string& hex, std::uint8_t command) { return hex + " (" + requestName(command) + ")"; }

}  // namespace

std::vector<ReplayStep> replaySteps(const std::vector<TraceEvent>& events)
{
    std::vector<ReplayStep> steps;
    long long lastMs = 0;
    for (const TraceEvent& e : events) {
        // Each sent event opens a step. Runs received before the first one belong to no request
        // and are passed over.
        if (e.kind == TraceEventKind::SENT) {
            steps.push_back({e.bytes, {}, e.line});
            lastMs = e.stampMs;
        } else if (e.kind == TraceEventKind::RECEIVED && !steps.empty()) {
            std::vector<Piece>& answer = steps.back().answer;
            Bytes run;
            for (const TraceByte& b : e.bytes) run.push_back(b.value);
            // Only the first run is moved ahead. A request at 1000 ms with runs read at 1250 and
            // 1300 gives delays of 150 and 50. A first run read at 1040 would give -60, which
            // becomes 0.
            const long long delay = e.stampMs - lastMs - (answer.empty() ? REPLY_LEAD_MS : 0);
            answer.push_back({std::move(run), static_cast<int>(std::max(0LL, delay))});
            lastMs = e.stampMs;
        }
    }
    return steps;
}

LoadedReplay loadReplay(const std::string& path)
{
    LoadedReplay loaded;
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    std::string text;
    // A folder opens and fails at its first read, which the stream reports by throwing.
    try {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        // Turns the exception into a stream state, so the one test below covers both a file that
        // did not open and one that failed while being read.
        in.setstate(std::ios::badbit);
    }
    if (!in.is_open() || in.bad()) {
        loaded.error = "файл «" + path + "» не читается";
        return loaded;
    }
    const TraceReading reading = readTrace(text);
    loaded.skippedLines = reading.skippedLines;
    // Skipped lines tell the two failures apart: with some, the file has text but no trace; with
    // none, it is empty.
    if (reading.events.empty())
        loaded.error = reading.skippedLines.empty() ? "файл «" + path + "» пуст"
                                                    : "в файле «" + path + "» нет ни одной строки журнала";
    else
        loaded.steps = replaySteps(reading.events);
    return loaded;
}

bool requestMatches(const std::vector<TraceByte>& expected, const Bytes& frame)
{
    if (expected.size() != frame.size()) return false;
    const bool clock = isClockRequest(expected);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // The clock exemption ends before the last byte, which is passed over only when the trace
        // masks it.
        if (expected[i].masked || (clock && i >= FRAME_PAYLOAD_AT && i + 1 < frame.size())) continue;
        if (expected[i].value != frame[i]) return false;
    }
    return true;
}

ReplayMeter::ReplayMeter(std::vector<ReplayStep> steps, std::function<void(const std::string&)> report)
    : steps_(std::move(steps)), report_(std::move(report))
{
}

Reception ReplayMeter::receive(const std::uint8_t* bytes, std::size_t n, long long nowMs)
{
    Reception result;
    for (const Bytes& frame : receiver_.receive(bytes, n, nowMs)) {
        result.requestArrived = true;
        ++arrived_;
        if (next_ < steps_.size() && requestMatches(steps_[next_].request, frame)) {
            // A step without an answer is still used up: the request counts as served and the
            // meter stays silent.
            const ReplayStep& step = steps_[next_++];
            if (!step.answer.empty()) result.answers.push_back({step.answer, false, 0});
            continue;
        }
        ++mismatches_;
        reportMismatch(frame);
    }
    return result;
}

void ReplayMeter::reportMismatch(const Bytes& frame) const
{
    if (!report_) return;
    std::string text = "запрос " + std::to_string(arrived_) + ", " +
                       named(maskedFrameText(frame.data(), frame.size()), frame[1]) + ", не следующий в журнале";
    if (next_ < steps_.size()) {
        const ReplayStep& expected = steps_[next_];
        // The trace may hold a request too short to have a command byte; 0 stands in so that the
        // report can still be written.
        const std::uint8_t command = expected.request.size() > 1 ? expected.request[1].value : 0;
        text += ": ожидался " + named(traceBytesText(expected.request), command) + " из строки " +
                std::to_string(expected.line);
    } else {
        text += ": в журнале больше нет запросов";
    }
    report_(text + "; без ответа");
}

}  // namespace taxi::sim
