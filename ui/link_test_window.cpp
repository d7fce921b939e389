#include "ui/link_test_window.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <qdrawutil.h>

#include "link/exchange_engine.h"
#include "link/link_test.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_frames.h"
#include "ui/dialog_units.h"
#include "ui/link_window.h"
#include "ui/screen_centring.h"

namespace taxi {

namespace {

// The indicator draws only from the test's meterFound: a disabled flat button, so it can be
// neither clicked nor focused, whose look never depends on its own state.
class LinkIndicator : public QPushButton {
public:
    LinkIndicator(const LinkTest& test, QWidget* parent) : QPushButton(parent), test_(test) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        const bool found = test_.meterFound != 0;
        const QColor fill = found ? QColor(0, 255, 0) : QColor(255, 0, 0);
        const QColor ink = found ? QColor(0, 0, 0) : QColor(255, 255, 255);
        QPainter painter(this);
        painter.fillRect(rect(), fill);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromUtf8(found ? METER_FOUND_TEXT : METER_SILENT_TEXT));
    }

private:
    const LinkTest& test_;
};

// The status text: a static with a border and a dialog-frame edge, drawn in those two layers:
// a dark line all round, and inside it a raised edge, light at the top and left and dark at the
// bottom and right. Every side shows on the light window, as a frame must; a thin sunken panel
// would draw its bottom and right sides white there, and look open on two sides.
class StatusBox : public QLabel {
public:
    explicit StatusBox(QWidget* parent) : QLabel(parent)
    {
        setContentsMargins(FRAME_WIDTH, FRAME_WIDTH, FRAME_WIDTH, FRAME_WIDTH);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        qDrawWinPanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false);
    }

private:
    static constexpr int FRAME_WIDTH = 3;  // the line and the two-pixel edge
};

// Template 134: 300 x 178 dialog units, caption "Проверка таксометров", a modal frame with a close box.
class LinkTestWindow : public LinkWindow {
public:
    LinkTestWindow(QWidget* owner, LinkTest& test, const MeterRecords& records, std::function<void()> portChanged)
        : LinkWindow(owner, MODAL_FRAME, records, std::move(portChanged)), test_(test), records_(records)
    {
        setObjectName(QStringLiteral("LinkTest"));
        setWindowTitle(QStringLiteral("Проверка таксометров"));
        setFont(smallDialogFont());
        const DialogControls controls(this);
        setFixedSize(controls.units().size(300, 178));
        centreOnScreenWhenShown(this);

        QLabel* help = controls.add(new QLabel(this), LinkTestControl::HELP_TEXT, QString(), {13, 16, 268, 68});
        help->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        help->setWordWrap(true);

        status_ = controls.add(new StatusBox(this), LinkTestControl::STATUS_TEXT, QString(), {14, 87, 269, 27});

        indicator_ =
            controls.add(new LinkIndicator(test_, this), LinkTestControl::INDICATOR, QString(), {14, 118, 269, 26});
        indicator_->setFlat(true);
        indicator_->setEnabled(false);
        indicator_->setFocusPolicy(Qt::NoFocus);

        addCancelButton(controls, {137, 157, 50, 14});

        tickEvery(EXCHANGE_TICK_MS, [this] { linkTestTick(test_, records_, host_); });
        host_.redrawIndicator = [this] { indicator_->update(); };
        host_.setStatusText = [this](const std::string& text) { status_->setText(QString::fromStdString(text)); };
        help->setText(QString::fromUtf8(LINK_TEST_HELP_TEXT));
    }

    int run()
    {
        if (!openLinkTest(test_, records_, host_)) return 0;
        return exec();
    }

    // Esc, the Cancel button and the close box.
    void reject() override { cancelLinkTest(test_, records_, host_); }

private:
    LinkTest& test_;
    const MeterRecords& records_;
    QLabel* status_ = nullptr;
    LinkIndicator* indicator_ = nullptr;
};

}  // namespace

int runLinkTestWindow(QWidget* owner, LinkTest& test, const MeterRecords& records, std::function<void()> portChanged)
{
    LinkTestWindow window(owner, test, records, std::move(portChanged));
    window.run();
    return 0;
}

}  // namespace taxi
