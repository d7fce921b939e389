#include "ui/one_field_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "ui/char_cell.h"
#include "ui/dialog_frames.h"
#include "ui/dialog_units.h"
#include "ui/screen_centring.h"

namespace taxi {

FieldLimitValidator::FieldLimitValidator(QLineEdit* field, int limit, bool digitsOnly)
    : QValidator(field), limit_(limit), digitsOnly_(digitsOnly), lengthBefore_(int(field->text().size()))
{
    // textChanged follows every accepted edit and every setText, so the length kept here is
    // always that of the text an edit starts from.
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { lengthBefore_ = int(text.size()); });
}

QValidator::State FieldLimitValidator::validate(QString& input, int& position) const
{
    if (digitsOnly_) {
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
    }
    // The program's own setText leaves no undo step behind; every edit of the operator does.
    // So only an edit is held to the limit, and past the limit only a shorter text is let
    // through: the operator can delete from a long number the program showed, never lengthen it.
    const auto* field = static_cast<const QLineEdit*>(parent());
    const bool edited = field->isUndoAvailable();
    if (!edited || input.size() <= limit_ || input.size() < lengthBefore_) return Acceptable;
    return cutToLimit(input, position) ? Acceptable : Invalid;
}

// A paste (more than one character at once) into a text that fitted loses the end of what was
// pasted, the characters just before the cursor, so that the text fills the field.
bool FieldLimitValidator::cutToLimit(QString& input, int& position) const
{
    const int added = int(input.size()) - lengthBefore_;
    if (!onCut_ || added < 2 || lengthBefore_ > limit_) return false;
    int cut = int(input.size()) - limit_;
    int from = position - cut;
    // Never between the two halves of a character beyond the first 65536.
    if (from > 0 && input.at(from).isLowSurrogate() && input.at(from - 1).isHighSurrogate()) {
        --from;
        ++cut;
    }
    if (from < 0) return false;
    input.remove(from, cut);
    position = from;
    onCut_(cut);
    return true;
}

FieldLimitValidator* limitField(QLineEdit* field, int limit, bool digitsOnly)
{
    delete field->validator();
    auto* validator = new FieldLimitValidator(field, limit, digitsOnly);
    field->setValidator(validator);
    return validator;
}

namespace {

QLineEdit* makeField(const DialogControls& controls, OneFieldControl id, QRect place, bool digitsOnly)
{
    QLineEdit* field = controls.field(id, QString(), place);  // named by its user, setFieldLabel
    // Without a limit of its own a field takes the platform edit control's default of 30000.
    limitField(field, 30000, digitsOnly);
    field->hide();
    return field;
}

QLabel* makeLabel(const DialogControls& controls, OneFieldControl id, const QString& text, QRect place)
{
    QLabel* label = controls.label(id, text, place);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->hide();
    return label;
}

}  // namespace

// Template 129: 187 x 50 dialog units, "MS Sans Serif" 8 pt, a modal frame with a close box.
OneFieldDialog::OneFieldDialog(QWidget* owner) : QDialog(owner, MODAL_FRAME)
{
    setFont(smallDialogFont());
    const DialogControls controls(this);
    setFixedSize(controls.units().size(187, 50));
    centreOnScreenWhenShown(this);

    using enum OneFieldControl;
    ok_ = controls.button(DialogButton::OK, QStringLiteral("OK"), {7, 29, 50, 14});
    ok_->setDefault(true);
    cancel_ = controls.button(DialogButton::CANCEL, QStringLiteral("Cancel"), {130, 29, 50, 14});
    textField_ = makeField(controls, TEXT_FIELD, {7, 7, 10, 15}, false);
    hoursLabel_ = makeLabel(controls, HOURS_LABEL, QStringLiteral("час"), {65, 7, 18, 13});
    numberField_ = makeField(controls, NUMBER_FIELD, {19, 7, 40, 15}, true);
    minutesLabel_ = makeLabel(controls, MINUTES_LABEL, QStringLiteral("мин"), {139, 7, 18, 13});
    secondNumberField_ = makeField(controls, SECOND_NUMBER_FIELD, {87, 7, 40, 15}, true);

    // The tab order is the template order.
    setTabOrder(ok_, cancel_);
    setTabOrder(cancel_, textField_);
    setTabOrder(textField_, numberField_);
    setTabOrder(numberField_, secondNumberField_);

    connect(ok_, &QPushButton::clicked, this, &OneFieldDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &OneFieldDialog::reject);
}

void OneFieldDialog::setCaption(const QString& caption)
{
    setWindowTitle(caption);
    setAccessibleName(caption);
}

QLineEdit* OneFieldDialog::field(OneFieldControl id) const
{
    switch (id) {
    case OneFieldControl::TEXT_FIELD: return textField_;
    case OneFieldControl::NUMBER_FIELD: return numberField_;
    case OneFieldControl::SECOND_NUMBER_FIELD: return secondNumberField_;
    case OneFieldControl::HOURS_LABEL:
    case OneFieldControl::MINUTES_LABEL: break;  // labels, no fields
    }
    return nullptr;
}

QLabel* OneFieldDialog::label(OneFieldControl id) const
{
    switch (id) {
    case OneFieldControl::HOURS_LABEL: return hoursLabel_;
    case OneFieldControl::MINUTES_LABEL: return minutesLabel_;
    case OneFieldControl::TEXT_FIELD:
    case OneFieldControl::NUMBER_FIELD:
    case OneFieldControl::SECOND_NUMBER_FIELD: break;  // fields, no labels
    }
    return nullptr;
}

QWidget* OneFieldDialog::control(OneFieldControl id) const
{
    if (QLineEdit* edit = field(id)) return edit;
    return label(id);
}

FieldLimitValidator* OneFieldDialog::setFieldLimit(OneFieldControl id, int limit)
{
    return limitField(field(id), limit, id != OneFieldControl::TEXT_FIELD);
}

void OneFieldDialog::showFieldSized(OneFieldControl id, int k)
{
    QLineEdit* edit = field(id);
    const FieldSize size = fieldSizeFromCharCell(k);
    edit->resize(size.width, size.height);
    edit->show();
}

void OneFieldDialog::showAtTemplateSize(OneFieldControl id) { control(id)->show(); }

void OneFieldDialog::setFieldLabel(OneFieldControl id, const QString& name) { control(id)->setAccessibleName(name); }

void OneFieldDialog::setOkHandler(std::function<bool()> handler) { okHandler_ = std::move(handler); }

void OneFieldDialog::accept()
{
    if (okHandler_ && !okHandler_()) return;
    QDialog::accept();
}

QLineEdit* OneFieldDialog::firstShownField() const
{
    for (QLineEdit* edit : {textField_, numberField_, secondNumberField_})
        if (!edit->isHidden()) return edit;
    return nullptr;
}

void queueFocusWithSelection(QWidget* dialog, QLineEdit* field)
{
    QTimer::singleShot(0, dialog, [field] {
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

void OneFieldDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QLineEdit* first = firstShownField()) queueFocusWithSelection(this, first);
}

}  // namespace taxi
