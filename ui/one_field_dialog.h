// The one-field template (dialog 129) shared by the header-line, switch-on time and pulses
// editors and by the password prompt.
//
// Every field and both labels start hidden; each user of the template shows, sizes and
// labels what it needs. A user does, in this order:
//
//   OneFieldDialog dialog(owner);                       // modal, owned by owner
//   dialog.setCaption("...");                           // the window title
//   using enum OneFieldControl;
//   dialog.setFieldLimit(NUMBER_FIELD, 6);              // characters the operator may type
//   dialog.showFieldSized(NUMBER_FIELD, 8);             // k x charCell.width by 3 x charCell.height / 2,
//                                                       // at its template position, and shown
//       (or dialog.showAtTemplateSize(id) for a field or label kept at its template size)
//   dialog.setFieldLabel(NUMBER_FIELD, "...");          // the accessible name screen readers announce
//   dialog.field(NUMBER_FIELD)->setText("...");         // fill; the limit does not cut this text
//   dialog.setOkHandler([&] { ...; return true; });     // read, check, store; false keeps it open
//   int result = dialog.exec();                         // 1 after OK, 0 after Cancel, Esc, close box
//
// On opening, the first shown field (in the order text, number, second number) takes the focus
// with its whole text selected, after the dialog has set its own initial focus. Enter is OK (the
// OK button is the default button); Esc and the close box are Cancel. The OK handler runs for the
// OK button and for Enter; a handler that returns false (a refused value) leaves the dialog
// open with nothing stored, and may move the focus itself. Without a handler OK ends with 1.
//
// The number fields accept digits only; the text field takes any characters. Read numbers with
// readUnsignedField (forms/prompt_rules.h) and show them with std::to_string of the unsigned value.
#pragma once

#include <QDialog>
#include <QValidator>

#include <functional>

#include "ui/dialog_controls.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace taxi {

// The template's own controls besides OK and Cancel (DialogButton).
enum class OneFieldControl : int {
    TEXT_FIELD = 1009,           // any characters
    NUMBER_FIELD = 1010,         // digits only (also the hours field)
    SECOND_NUMBER_FIELD = 1011,  // digits only (the minutes field)
    HOURS_LABEL = 1012,          // "час"
    MINUTES_LABEL = 1013,        // "мин"
};

// An edit field's character limit, and for number fields the digits-only rule. The limit holds
// for typing and pasting only: text the program puts in with setText is never cut, and an
// over-long text put in that way may still be shortened by the operator. A character typed past
// the limit is refused, as the platform's field refuses it. A paste past the limit is refused
// too, unless the field cuts pastes (cutPastes): then its end is cut so that the text fills the
// field, and onCut is told how many characters went, so that the operator is told.
class FieldLimitValidator : public QValidator {
public:
    FieldLimitValidator(QLineEdit* field, int limit, bool digitsOnly);
    State validate(QString& input, int& position) const override;
    void cutPastes(std::function<void(int cut)> onCut) { onCut_ = std::move(onCut); }

private:
    bool cutToLimit(QString& input, int& position) const;

    int limit_;
    bool digitsOnly_;
    int lengthBefore_ = 0;  // length of the field's text before the edit being checked
    std::function<void(int cut)> onCut_;
};

// Installs a FieldLimitValidator on field (the field owns it) and returns it.
FieldLimitValidator* limitField(QLineEdit* field, int limit, bool digitsOnly);

// Gives field the focus with its whole text selected, queued so that it takes effect after the
// dialog has given the focus to its default button. Every dialog with fields calls it from its
// showEvent, so each opens with its first field focused and selected.
void queueFocusWithSelection(QWidget* dialog, QLineEdit* field);

class OneFieldDialog : public QDialog {
public:
    explicit OneFieldDialog(QWidget* owner);

    void setCaption(const QString& caption);
    QLineEdit* field(OneFieldControl id) const;  // one of the three fields, else nullptr
    QLabel* label(OneFieldControl id) const;     // one of the two labels, else nullptr
    FieldLimitValidator* setFieldLimit(OneFieldControl id, int limit);
    void showFieldSized(OneFieldControl id, int k);
    void showAtTemplateSize(OneFieldControl id);  // a field or a label
    void setFieldLabel(OneFieldControl id, const QString& name);
    void setOkHandler(std::function<bool()> handler);

    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* control(OneFieldControl id) const;
    QLineEdit* firstShownField() const;

    QPushButton* ok_;
    QPushButton* cancel_;
    QLineEdit* textField_;
    QLineEdit* numberField_;
    QLineEdit* secondNumberField_;
    QLabel* hoursLabel_;
    QLabel* minutesLabel_;
    std::function<bool()> okHandler_;
};

}  // namespace taxi
