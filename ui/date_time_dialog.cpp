#include "ui/date_time_dialog.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include <array>

#include "forms/prompt_rules.h"
#include "ui/dialog_controls.h"
#include "ui/dialog_frames.h"
#include "ui/dialog_units.h"
#include "ui/screen_centring.h"
#include "ui/one_field_dialog.h"

namespace taxi {

namespace {

// Overwrites five fields only: seconds, milliseconds and day of week keep the values of the clock
// the dialog was opened with.
void storeEntry(ClockSetting& clock, const DateTimeEntry& entry)
{
    clock.wDay = entry.day;
    clock.wMonth = entry.month;
    clock.wYear = entry.year;
    clock.wHour = entry.hour;
    clock.wMinute = entry.minute;
}

// Template 133: 151 x 82 dialog units, "MS Sans Serif" 8 pt, a modal frame with a close box.
class DateTimeDialog : public QDialog {
public:
    DateTimeDialog(QWidget* owner, const ClockSetting& shown) : QDialog(owner, MODAL_FRAME), clock_(shown)
    {
        setObjectName(QStringLiteral("DateTimeDialog"));
        setWindowTitle(QStringLiteral("Дата и время"));
        // The font must be set before controls is made, which measures it once for all the sizes
        // and places below.
        setFont(smallDialogFont());
        const DialogControls controls(this);
        setFixedSize(controls.units().size(151, 82));
        centreOnScreenWhenShown(this);

        QPushButton* ok = controls.button(DialogButton::OK, QStringLiteral("OK"), {94, 7, 50, 14});
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &DateTimeDialog::accept);

        QPushButton* cancel = controls.button(DialogButton::CANCEL, QStringLiteral("Cancel"), {94, 24, 50, 14});
        // Enter presses the focused button, Cancel too, and OK from a field: Qt's auto-default
        // push buttons, left as they are, do what the platform's dialog manager does.
        connect(cancel, &QPushButton::clicked, this, &DateTimeDialog::reject);

        controls.label(QStringLiteral("Сегодня"), {7, 7, 82, 11});
        controls.label(QStringLiteral("Сейчас"), {7, 38, 82, 9});

        using enum DateTimeControl;
        struct Place {
            DateTimeControl id;
            int x, y, width;
        };
        // Day, month, year, hour, minute: an index means the same field here, in fields_, in the
        // texts put in and in the texts read back, so a change of order must be made in all of
        // them.
        const Place places[5] = {
            {DAY_FIELD, 7, 19, 22},  {MONTH_FIELD, 29, 19, 23},  {YEAR_FIELD, 52, 19, 23},
            {HOUR_FIELD, 7, 50, 23}, {MINUTE_FIELD, 30, 50, 23},
        };
        for (int i = 0; i < 5; ++i)
            fields_[i] = makeField(controls, places[i].id, {places[i].x, places[i].y, places[i].width, 15});
        // Template order is the tab order: OK and Cancel come first there, the fields after.
        setTabOrder(ok, cancel);
        setTabOrder(cancel, fields_[0]);
        for (int i = 0; i + 1 < 5; ++i) setTabOrder(fields_[i], fields_[i + 1]);

        const auto texts = dateTimeFieldTexts(clock_.wDay, clock_.wMonth, clock_.wYear, clock_.wHour, clock_.wMinute);
        for (int i = 0; i < 5; ++i) fields_[i]->setText(QString::fromStdString(texts[i]));
    }

    const ClockSetting& confirmedClock() const { return clock_; }

    // The entry goes into clock_ even when it is then refused. That does no harm: the dialog stays
    // open, the next OK overwrites the same five fields, and Cancel discards the copy. The
    // validator lets an empty field through, so readDateTimeFields can receive empty texts.
    void accept() override
    {
        std::array<std::string, 5> texts;
        for (int i = 0; i < 5; ++i) texts[i] = fields_[i]->text().toStdString();
        const DateTimeEntry entry = readDateTimeFields(texts);
        storeEntry(clock_, entry);
        if (dateTimeEntryAccepted(entry)) QDialog::accept();
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QDialog::showEvent(event);
        // Typing starts at the day, although OK comes first in the tab order.
        queueFocusWithSelection(this, fields_[0]);
    }

private:
    static QLineEdit* makeField(const DialogControls& controls, DateTimeControl id, QRect place)
    {
        QLineEdit* field = controls.field(id, QString(), place);
        // Digits only, at most two typed; text the dialog puts in is not cut.
        field->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("\\d{0,%1}").arg(DATE_TIME_FIELD_LIMIT)), field));
        return field;
    }

    ClockSetting clock_;
    std::array<QLineEdit*, 5> fields_{};
};

}  // namespace

std::optional<ClockSetting> runDateTimeDialog(QWidget* owner, const ClockSetting& shown)
{
    DateTimeDialog dialog(owner, shown);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.confirmedClock();
}

}  // namespace taxi
