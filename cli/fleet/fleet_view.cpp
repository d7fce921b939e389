#include "cli/fleet/fleet_view.h"

#include <algorithm>

#include "cli/common/terminal_texts.h"

namespace taxi::cli {

FleetView::FleetView(std::vector<std::string> labels, FleetScreen screen)
    : labels_(std::move(labels)), screen_(std::move(screen)), meters_(labels_.size())
{
    for (const std::string& label : labels_) labelCells_ = std::max(labelCells_, displayWidth(label));
    dirty_ = screen_.inPlace;  // every meter's line shows from the start
    drawer_ = std::thread([this] { drawWhileRunning(); });
}

FleetView::~FleetView() { finish(); }

void FleetView::span(std::size_t meter, int from, int to)
{
    const std::lock_guard lock(mutex_);
    meters_[meter].from = from;
    meters_[meter].to = to;
}

void FleetView::progress(std::size_t meter, const std::string& caption, int position)
{
    if (!screen_.inPlace) return;
    const std::lock_guard lock(mutex_);
    Meter& m = meters_[meter];
    m.line.caption = caption;
    // As the single bar: a retry, which moves the window's bar back, holds it.
    m.line.position = std::max(m.line.position, m.from + std::clamp(position, 0, 100) * (m.to - m.from) / 100);
    dirty_ = true;
    changed_.notify_one();
}

void FleetView::say(std::size_t meter, const std::string& text, bool toOutput)
{
    const std::lock_guard lock(mutex_);
    pending_.push_back({eventLines(labels_[meter], text), toOutput});
    dirty_ = true;
    changed_.notify_one();
}

void FleetView::ended(std::size_t meter, const std::string& ending)
{
    const std::lock_guard lock(mutex_);
    meters_[meter].line.ended = true;
    meters_[meter].line.ending = ending;
    dirty_ = screen_.inPlace || dirty_;
    changed_.notify_one();
}

void FleetView::finish()
{
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
        changed_.notify_one();
    }
    if (drawer_.joinable()) drawer_.join();
}

std::string FleetView::block(const std::vector<MeterLineState>& lines) const
{
    const int columns = screen_.columns ? screen_.columns() : 0;
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += meterLine(labels_[i], labelCells_, lines[i], columns) + "\n";
    return text;
}

void FleetView::drawWhileRunning()
{
    while (true) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return dirty_ || finishing_; });
        if (!dirty_) return;  // finishing, and everything is shown
        dirty_ = false;
        std::vector<Event> events;
        events.swap(pending_);
        std::vector<MeterLineState> lines;
        if (screen_.inPlace)
            for (const Meter& m : meters_) lines.push_back(m.line);
        lock.unlock();

        // The events go above the block: it is taken away, they are written, it comes back under them.
        if (screen_.inPlace) screen_.error(backOverBlock(shownLines_));
        for (const Event& event : events) (event.toOutput ? screen_.output : screen_.error)(event.text);
        if (!screen_.inPlace) continue;
        screen_.error(block(lines));
        shownLines_ = lines.size();
    }
}

}  // namespace taxi::cli
