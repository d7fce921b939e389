// A window host made of recorders: what the engine asked its window to do, in order,
// with the tick on which it happened. Nothing is drawn and nothing waits.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "link/serial_port.h"
#include "link/window_host.h"

namespace taxi::test {

struct ErrorBox {
    std::string text;
    std::string caption;
    bool operator==(const ErrorBox&) const = default;
};

struct RecordingHost {
    int tick = 0;  // the tick being delivered, set by the driver
    std::vector<std::string> captions;
    std::vector<int> positions;
    std::vector<ErrorBox> errors;
    std::vector<std::string> statusTexts;
    std::vector<int> pauses;
    std::vector<int> endResults;
    int endTick = 0;
    int portDialogRuns = 0;
    int timerStarts = 0;
    int timerStops = 0;
    int redraws = 0;

    // What the port dialog answers, one entry per run; each answer also becomes portNumber,
    // as the real dialog leaves its choice there. An empty queue answers 0.
    std::deque<int> portDialogAnswers;
    int* dialogPort = nullptr;  // where the port dialog leaves its choice
    // Run inside the nested modal loops, where a real window still receives timer ticks.
    std::function<void()> insideErrorBox;
    std::function<void()> insidePortDialog;

    bool ended() const { return !endResults.empty(); }

    WindowHost host()
    {
        WindowHost h;
        h.setCaption = [this](const std::string& caption) { captions.push_back(caption); };
        h.setProgress = [this](int position) { positions.push_back(position); };
        h.showError = [this](const std::string& text, const std::string& caption) {
            errors.push_back({text, caption});
            if (insideErrorBox) insideErrorBox();
        };
        h.runPortDialog = [this] {
            ++portDialogRuns;
            if (insidePortDialog) insidePortDialog();
            const int answer = portDialogAnswers.empty() ? 0 : portDialogAnswers.front();
            if (!portDialogAnswers.empty()) portDialogAnswers.pop_front();
            if (dialogPort) *dialogPort = answer;
            return answer;
        };
        h.endWindow = [this](int result) {
            if (endResults.empty()) endTick = tick;
            endResults.push_back(result);
        };
        h.pause = [this](int ms) { pauses.push_back(ms); };
        h.startTimer = [this] { ++timerStarts; };
        h.stopTimer = [this] { ++timerStops; };
        h.redrawIndicator = [this] { ++redraws; };
        h.setStatusText = [this](const std::string& text) { statusTexts.push_back(text); };
        return h;
    }
};

// A recording host whose port dialog leaves its choice in portNumber.
inline RecordingHost recordingInto(int& portNumber)
{
    RecordingHost rec;
    rec.dialogPort = &portNumber;
    return rec;
}

}  // namespace taxi::test
