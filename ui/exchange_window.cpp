#include "ui/exchange_window.h"

#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "link/exchange_engine.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_frames.h"
#include "ui/dialog_units.h"
#include "ui/dialog_host.h"
#include "ui/screen_centring.h"

namespace taxi {

namespace {

// The window's own control besides Cancel.
enum class ExchangeWindowControl : int {
    PROGRESS_BAR = 1015,
};

int tickPeriodMs = EXCHANGE_TICK_MS;
std::function<void()> tickObserver;

// Template 132: 187 x 63 dialog units, a modal frame with a caption bar and no system menu or close box.
class ExchangeWindow : public QDialog {
public:
    ExchangeWindow(QWidget* owner, Exchange& exchange, const MeterRecords& records)
        : QDialog(owner, CAPTION_ONLY_FRAME), exchange_(exchange), records_(records)
    {
        setObjectName(QStringLiteral("ExchangeWindow"));
        setFont(smallDialogFont());
        const DialogUnits units(font());
        setFixedSize(units.size(187, 63));
        centreOnScreenWhenShown(this);

        progress_ = new QProgressBar(this);
        progress_->setObjectName(controlName(ExchangeWindowControl::PROGRESS_BAR));
        progress_->setGeometry(units.rect(7, 7, 173, 18));
        progress_->setRange(0, 100);
        progress_->setTextVisible(false);

        auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(controlName(DialogButton::CANCEL));
        cancel->setGeometry(units.rect(65, 42, 50, 14));
        // Auto-default, as a dialog's push buttons are: Enter presses Cancel, which has the focus.
        connect(cancel, &QPushButton::clicked, this, &ExchangeWindow::reject);

        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(tickPeriodMs);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (tickObserver) tickObserver();
            exchangeTick(exchange_, records_, host_);
        });

        host_ = makeHost();
    }

    ExchangeResult run()
    {
        openExchange(exchange_, host_);
        exec();
        return exchange_.result;
    }

    // Esc, the Cancel button and a close request all end the exchange with 0.
    void reject() override { cancelExchange(exchange_, host_); }

private:
    WindowHost makeHost()
    {
        WindowHost host = dialogHost(this, &timer_, records_.portNumber);
        host.setCaption = [this](const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); };
        host.setProgress = [this](int position) { progress_->setValue(position); };
        return host;
    }

    Exchange& exchange_;
    const MeterRecords& records_;
    QProgressBar* progress_ = nullptr;
    QTimer timer_;
    WindowHost host_;
};

}  // namespace

ExchangeResult runExchangeWindow(QWidget* owner, Exchange& exchange, const MeterRecords& records)
{
    ExchangeWindow window(owner, exchange, records);
    return window.run();
}

void setExchangeTickPeriodForTest(int ms) { tickPeriodMs = ms > 0 ? ms : EXCHANGE_TICK_MS; }
void setExchangeTickObserverForTest(std::function<void()> observer) { tickObserver = std::move(observer); }

}  // namespace taxi
