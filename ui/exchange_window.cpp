#include "ui/exchange_window.h"

#include <QProgressBar>

#include "link/exchange_engine.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_frames.h"
#include "ui/dialog_units.h"
#include "ui/link_window.h"
#include "ui/screen_centring.h"

namespace taxi {

namespace {

// Read when a window is constructed, so a change affects only windows opened later; the observer
// is looked up at every tick.
int tickPeriodMs = EXCHANGE_TICK_MS;
std::function<void()> tickObserver;

// Template 132: 187 x 63 dialog units, a modal frame with a caption bar and no system menu or close box.
class ExchangeWindow : public LinkWindow {
public:
    ExchangeWindow(QWidget* owner, Exchange& exchange, const MeterRecords& records, std::function<void()> portChanged)
        : LinkWindow(owner, CAPTION_ONLY_FRAME, records, std::move(portChanged)), exchange_(exchange), records_(records)
    {
        setObjectName(QStringLiteral("ExchangeWindow"));
        setFont(smallDialogFont());
        const DialogControls controls(this);
        setFixedSize(controls.units().size(187, 63));
        centreOnScreenWhenShown(this);

        progress_ =
            controls.add(new QProgressBar(this), ExchangeWindowControl::PROGRESS_BAR, QString(), {7, 7, 173, 18});
        progress_->setRange(0, 100);
        progress_->setTextVisible(false);
        addCancelButton(controls, {65, 42, 50, 14});

        tickEvery(tickPeriodMs, [this] {
            if (tickObserver) tickObserver();
            exchangeTick(exchange_, records_, host_);
        });
        host_.setCaption = [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); };
        host_.setProgress = [this](int position) { progress_->setValue(position); };
    }

    ExchangeResult run()
    {
        openExchange(exchange_, host_);
        exec();
        // The code exec returns is dropped, as the result kept in exchange_ tells how the
        // operation ended.
        return exchange_.result;
    }

    // Esc, the Cancel button and a close request all cancel the exchange, ending it with 0; a
    // write cancelled after the meter took a request is then told as a partial write.
    void reject() override { cancelExchange(exchange_, records_, host_); }

private:
    Exchange& exchange_;
    const MeterRecords& records_;
    QProgressBar* progress_ = nullptr;
};

}  // namespace

ExchangeResult runExchangeWindow(QWidget* owner, Exchange& exchange, const MeterRecords& records,
                                 std::function<void()> portChanged)
{
    ExchangeWindow window(owner, exchange, records, std::move(portChanged));
    return window.run();
}

void setExchangeTickPeriodForTest(int ms) { tickPeriodMs = ms > 0 ? ms : EXCHANGE_TICK_MS; }
void setExchangeTickObserverForTest(std::function<void()> observer) { tickObserver = std::move(observer); }

}  // namespace taxi
