// What a fleet shows while its meters run, on standard error: on a terminal that takes cursor
// movement, one line per meter redrawn in place under the lines of its events; elsewhere (a
// pipe, a file, --quiet) only the events, one line each, led by the meter's port. The meters'
// threads only hand their news over; one thread of the view's own writes it, so a terminal that
// is slow to take it never holds a meter back from its tick.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/fleet/fleet_lines.h"

namespace taxi::cli {

struct FleetScreen {
    std::function<void(std::string_view)> error;   // standard error
    std::function<void(std::string_view)> output;  // standard output, for the commands' own lines
    std::function<int()> columns;                  // the terminal's width now; 0 when unknown
    bool inPlace = false;                          // one live line per meter
};

class FleetView {
public:
    // labels: each meter's port as its messages name it, in the order given.
    FleetView(std::vector<std::string> labels, FleetScreen screen);
    ~FleetView();  // finish()
    FleetView(const FleetView&) = delete;
    FleetView& operator=(const FleetView&) = delete;

    // Positions 0..100 of the meter's next exchange fill from..to of its bar.
    void span(std::size_t meter, int from, int to);
    void progress(std::size_t meter, const std::string& caption, int position);
    // A line the meter says: on standard error, or standard output when toOutput.
    void say(std::size_t meter, const std::string& text, bool toOutput);
    // The meter's line shows its ending from now on.
    void ended(std::size_t meter, const std::string& ending);
    // Returns once everything handed over is shown; nothing is drawn afterwards.
    void finish();

private:
    struct Meter {
        MeterLineState line;
        int from = 0;
        int to = 100;
    };
    struct Event {
        std::string text;
        bool toOutput = false;
    };

    void drawWhileRunning();
    std::string block(const std::vector<MeterLineState>& lines) const;

    const std::vector<std::string> labels_;
    const FleetScreen screen_;
    std::size_t labelCells_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Meter> meters_;
    std::vector<Event> pending_;
    bool dirty_ = false;
    bool finishing_ = false;
    std::size_t shownLines_ = 0;  // the drawing thread's own
    std::thread drawer_;
};

}  // namespace taxi::cli
