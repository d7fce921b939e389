// The fleet's view as data, and its drawing by a thread of its own.
#include "cli/fleet/fleet_view.h"

#include <algorithm>

#include "cli/common/terminal_texts.h"
#include "trace/visible_text.h"

namespace taxi::cli {

// The sizes come from labels_, since the parameter is already moved from; labels_ must therefore
// be initialized before meters_. Widths are measured on the visible text because meterLine pads
// the escaped label.
FleetPicture::FleetPicture(std::vector<std::string> labels, bool inPlace)
    : labels_(std::move(labels)), inPlace_(inPlace), meters_(labels_.size()), changed_(inPlace)
{
    // In place, every meter's line shows from the start.
    for (const std::string& label : labels_) labelCells_ = std::max(labelCells_, displayWidth(visibleText(label)));
}

// Sets the part of the bar that later progress calls fill; nothing on screen changes yet, so no
// redraw is asked for.
void FleetPicture::span(std::size_t meter, int from, int to)
{
    meters_[meter].from = from;
    meters_[meter].to = to;
}

void FleetPicture::progress(std::size_t meter, const std::string& caption, int position)
{
    if (!inPlace_) return;
    // With a span of 50..100, position 40 gives 50 + 40 * 50 / 100 = 70; a retry at 10 would give
    // 55, so 70 stays.
    Meter& m = meters_[meter];
    m.line.caption = caption;
    // As the single bar: a retry, which moves the window's bar back, holds it.
    m.line.position = std::max(m.line.position, m.from + std::clamp(position, 0, 100) * (m.to - m.from) / 100);
    changed_ = true;
}

void FleetPicture::say(std::size_t meter, const std::string& text, bool toOutput)
{
    events_.push_back({eventLines(labels_[meter], text), toOutput});
    changed_ = true;
}

void FleetPicture::ended(std::size_t meter, const std::string& ending)
{
    meters_[meter].line.ended = true;
    meters_[meter].line.ending = ending;
    // On a pipe an ending draws nothing by itself, but a flag already raised by a waiting event
    // must survive.
    changed_ = changed_ || inPlace_;
}

std::vector<DrawnPiece> FleetPicture::draw(int columns)
{
    std::vector<DrawnPiece> pieces;
    // The order matters: the old block is cleared, the events take its place and scroll up, and
    // the block is drawn again under them.
    if (inPlace_ && shownLines_ > 0) pieces.push_back({backOverBlock(shownLines_), false});
    for (DrawnPiece& event : events_) pieces.push_back(std::move(event));
    events_.clear();
    if (inPlace_) {
        std::string block;
        for (std::size_t i = 0; i < meters_.size(); ++i)
            block += meterLine(labels_[i], labelCells_, meters_[i].line, columns) + "\n";
        pieces.push_back({block, false});
        // Holds only while meterLine gives exactly one unwrapped line per meter; otherwise the
        // next draw would go back too few lines.
        shownLines_ = meters_.size();
    }
    changed_ = false;
    return pieces;
}

FleetView::FleetView(std::vector<std::string> labels, FleetScreen screen)
    : screen_(std::move(screen)), picture_(std::move(labels), screen_.inPlace)
{
    // Started in the body, once the picture and screen it reads are built.
    drawer_ = std::thread([this] { drawWhileRunning(); });
}

FleetView::~FleetView() { finish(); }

template <class Change>
void FleetView::change(const Change& apply)
{
    const std::lock_guard lock(mutex_);
    apply(picture_);
    if (picture_.changed()) changed_.notify_one();
}

void FleetView::span(std::size_t meter, int from, int to)
{
    change([&](FleetPicture& p) { p.span(meter, from, to); });
}

void FleetView::progress(std::size_t meter, const std::string& caption, int position)
{
    change([&](FleetPicture& p) { p.progress(meter, caption, position); });
}

void FleetView::say(std::size_t meter, const std::string& text, bool toOutput)
{
    change([&](FleetPicture& p) { p.say(meter, text, toOutput); });
}

void FleetView::ended(std::size_t meter, const std::string& ending)
{
    change([&](FleetPicture& p) { p.ended(meter, ending); });
}

// May be called twice, as by runMeters and then the destructor: the second call finds nothing to
// join. The join stays outside the lock, which the drawer needs in order to wake and end.
void FleetView::finish()
{
    {
        const std::lock_guard lock(mutex_);
        finishing_ = true;
        changed_.notify_one();
    }
    if (drawer_.joinable()) drawer_.join();
}

void FleetView::drawWhileRunning()
{
    while (true) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return picture_.changed() || finishing_; });
        // Changes are looked at before finishing_, so whatever was queued before finish() is still
        // drawn.
        if (!picture_.changed()) return;  // finishing, and everything is shown
        const std::vector<DrawnPiece> pieces = picture_.draw(screen_.columns ? screen_.columns() : 0);
        // Written without the lock, so a slow terminal does not hold up the meters' threads; what
        // they report meanwhile gathers into the next draw.
        lock.unlock();
        for (const DrawnPiece& piece : pieces) (piece.toOutput ? screen_.output : screen_.error)(piece.text);
    }
}

}  // namespace taxi::cli
