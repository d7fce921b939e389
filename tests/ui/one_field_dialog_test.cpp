/*
 * Checks the input limit on a bare line edit, then the dialog that holds such fields. The limit is
 * tried with typed keys, a paste and text set by the program, which follow different rules. The
 * dialog is run with exec(), which returns only once it is closed, so a ModalScript queued
 * beforehand presses the keys from inside it. An OK handler that returns false keeps the dialog
 * open.
 */
#include "ui/one_field_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "tests/support/modal_script.h"
#include "tests/support/widget_testing.h"
#include "ui/char_cell.h"

namespace taxi {
namespace {

using testing::ModalScript;
using testing::typeText;

// A refused character does not stop those after it: from "1a2b3" with limit 2 the field takes 1,
// skips a, takes 2, skips b, and has no room for 3. In the last case the kept text is exactly 24
// characters, its final space included.
TEST(FieldLimit, RefusesWhatTheOperatorMayNotType)
{
    struct Case {
        int limit;
        bool digitsOnly;
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {.limit = 2, .digitsOnly = true, .typed = QStringLiteral("1a2b3"), .kept = QStringLiteral("12")},
        {.limit = 7, .digitsOnly = true, .typed = QStringLiteral("-12 345678"), .kept = QStringLiteral("1234567")},
        {.limit = 24,
         .digitsOnly = false,
         .typed = QStringLiteral("Такси 24 часа, ул. Мира 1X"),
         .kept = QStringLiteral("Такси 24 часа, ул. Мира ")},
    };
    for (const Case& c : cases) {
        QLineEdit field;
        limitField(&field, c.limit, c.digitsOnly);
        typeText(&field, c.typed);
        EXPECT_EQ(field.text(), c.kept) << c.typed.toStdString();
        field.clear();
        field.insert(c.typed);  // a paste: refused whole when it does not fit
        EXPECT_TRUE(field.text().isEmpty()) << c.typed.toStdString();
    }
}

// The program may set ten characters in a field limited to seven, where QLineEdit's own maximum
// length would cut them. An edit may shorten the text even if it stays too long, as ten to nine,
// and replacing everything by one digit fits again.
TEST(FieldLimit, TextPutInByTheProgramIsNotCutButCannotGrow)
{
    QLineEdit field;
    limitField(&field, 7, true);
    field.setText(QStringLiteral("4294967291"));
    EXPECT_EQ(field.text(), QStringLiteral("4294967291"));
    field.end(false);
    QTest::keyClick(&field, Qt::Key_5);
    EXPECT_EQ(field.text(), QStringLiteral("4294967291"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("429496729"));
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_8);
    EXPECT_EQ(field.text(), QStringLiteral("8"));
}

TEST(OneFieldDialog, UsersShowWhatTheyNeedAndTheFirstShownFieldTakesTheFocus)
{
    using enum OneFieldControl;
    // Field widths are counted in these cells, so the cell is fixed before a field is sized: 8
    // characters of 7 pixels give the width of 56 checked below.
    charCell = {7, 14};
    OneFieldDialog dialog(nullptr);
    // isHidden, not isVisible: before the dialog is shown no child is visible, whether it was
    // hidden on purpose or not.
    for (OneFieldControl id : {TEXT_FIELD, NUMBER_FIELD, SECOND_NUMBER_FIELD})
        EXPECT_TRUE(dialog.field(id)->isHidden()) << controlId(id);
    for (OneFieldControl id : {HOURS_LABEL, MINUTES_LABEL}) EXPECT_TRUE(dialog.label(id)->isHidden()) << controlId(id);
    EXPECT_EQ(dialog.label(HOURS_LABEL)->text(), QStringLiteral("час"));
    EXPECT_EQ(dialog.label(MINUTES_LABEL)->text(), QStringLiteral("мин"));

    dialog.setCaption(QStringLiteral("Заголовок"));
    dialog.showFieldSized(SECOND_NUMBER_FIELD, 8);
    dialog.field(SECOND_NUMBER_FIELD)->setText(QStringLiteral("123"));
    EXPECT_EQ(dialog.field(SECOND_NUMBER_FIELD)->size(), QSize(56, 21));
    int okCalls = 0;
    dialog.setOkHandler([&] { return ++okCalls == 2; });  // the first OK is refused

    bool focusedAndSelected = false;
    ModalScript script;
    script.on(ModalScript::titled("Заголовок"), [&](QWidget* w) {
        QLineEdit* field = dialog.field(SECOND_NUMBER_FIELD);
        // Focus arrives through the event loop some time after the window opens, hence the wait.
        focusedAndSelected = QTest::qWaitFor([&] { return field->hasFocus(); }, 2000) && field->selectedText() == "123";
        QTest::keyClick(w, Qt::Key_Return);  // refused: stays open
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_TRUE(focusedAndSelected);
    EXPECT_EQ(okCalls, 2);
    EXPECT_TRUE(script.finished());
}

TEST(OneFieldDialog, EscAndTheCancelButtonEndWithZero)
{
    for (bool useEsc : {true, false}) {
        OneFieldDialog dialog(nullptr);
        dialog.setCaption(QStringLiteral("Отмена"));
        dialog.showFieldSized(OneFieldControl::NUMBER_FIELD, 4);
        bool okRan = false;
        // Would accept at once if it were called, so okRan staying false shows that neither way of
        // cancelling passes through OK.
        dialog.setOkHandler([&] { return okRan = true; });
        ModalScript script;
        script.on(ModalScript::titled("Отмена"), [useEsc](QWidget* w) {
            if (useEsc)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                ModalScript::clickButton(w, controlName(DialogButton::CANCEL));
        });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_FALSE(okRan);
    }
}

}  // namespace
}  // namespace taxi
