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

// One write of a draw: to standard error, or standard output for a command's own lines.
struct DrawnPiece {
    std::string text;
    bool toOutput = false;
    bool operator==(const DrawnPiece&) const = default;
};

// The view as data: what each meter's line shows, and the events not shown yet. Each draw gives
// the writes that bring the terminal up to it.
class FleetPicture {
public:
    FleetPicture(std::vector<std::string> labels, bool inPlace);

    // Positions 0..100 of the meter's next exchange fill from..to of its bar.
    void span(std::size_t meter, int from, int to);
    void progress(std::size_t meter, const std::string& caption, int position);
    // A line the meter says: on standard error, or standard output when toOutput.
    void say(std::size_t meter, const std::string& text, bool toOutput);
    // The meter's line shows its ending from now on.
    void ended(std::size_t meter, const std::string& ending);

    bool changed() const { return changed_; }
    // In place: the block taken away, the events written, the block drawn again under them.
    std::vector<DrawnPiece> draw(int columns);

private:
    struct Meter {
        MeterLineState line;
        int from = 0;
        int to = 100;
    };

    std::vector<std::string> labels_;
    bool inPlace_;
    std::size_t labelCells_ = 0;
    std::vector<Meter> meters_;
    std::vector<DrawnPiece> events_;
    std::size_t shownLines_ = 0;
    bool changed_;
};

struct FleetScreen {
    std::function<void(std::string_view)> error;   // standard error
    std::function<void(std::string_view)> output;  // standard output
    std::function<int()> columns;                  // the terminal's width now; 0 when unknown
    bool inPlace = false;                          // one live line per meter
};

// The picture drawn on the screen by a thread of its own, whichever thread hands news over.
class FleetView {
public:
    // labels: each meter's port as its messages name it, in the order given.
    FleetView(std::vector<std::string> labels, FleetScreen screen);
    ~FleetView();  // finish()
    FleetView(const FleetView&) = delete;
    FleetView& operator=(const FleetView&) = delete;

    void span(std::size_t meter, int from, int to);
    void progress(std::size_t meter, const std::string& caption, int position);
    void say(std::size_t meter, const std::string& text, bool toOutput);
    void ended(std::size_t meter, const std::string& ending);
    // Returns once everything handed over is shown; nothing is drawn afterwards.
    void finish();

private:
    template <class Change>
    void change(const Change& apply);
    void drawWhileRunning();

    const FleetScreen screen_;
    std::mutex mutex_;
    std::condition_variable changed_;
    FleetPicture picture_;
    bool finishing_ = false;
    std::thread drawer_;
};

}  // namespace taxi::cli
