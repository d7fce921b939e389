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

TEST(FieldLimit, RefusesWhatTheOperatorMayNotType)
{
    struct Case {
        int limit;
        bool digitsOnly;
        QString typed;
        QString kept;
    };
    const Case cases[] = {
        {2, true, QStringLiteral("1a2b3"), QStringLiteral("12")},
        {7, true, QStringLiteral("-12 345678"), QStringLiteral("1234567")},
        {24, false, QStringLiteral("Такси 24 часа, ул. Мира 1X"), QStringLiteral("Такси 24 часа, ул. Мира ")},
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
    charCell = {7, 14};
    OneFieldDialog dialog(nullptr);
    for (int id : {TEXT_FIELD_ID, NUMBER_FIELD_ID, SECOND_NUMBER_FIELD_ID})
        EXPECT_TRUE(dialog.field(id)->isHidden()) << id;
    for (int id : {HOURS_LABEL_ID, MINUTES_LABEL_ID}) EXPECT_TRUE(dialog.label(id)->isHidden()) << id;
    EXPECT_EQ(dialog.label(HOURS_LABEL_ID)->text(), QStringLiteral("час"));
    EXPECT_EQ(dialog.label(MINUTES_LABEL_ID)->text(), QStringLiteral("мин"));

    dialog.setCaption(QStringLiteral("Заголовок"));
    dialog.showFieldSized(SECOND_NUMBER_FIELD_ID, 8);
    dialog.field(SECOND_NUMBER_FIELD_ID)->setText(QStringLiteral("123"));
    EXPECT_EQ(dialog.field(SECOND_NUMBER_FIELD_ID)->size(), QSize(56, 21));
    int okCalls = 0;
    dialog.setOkHandler([&] { return ++okCalls == 2; });  // the first OK is refused

    bool focusedAndSelected = false;
    ModalScript script;
    script.on(ModalScript::titled("Заголовок"), [&](QWidget* w) {
        QLineEdit* field = dialog.field(SECOND_NUMBER_FIELD_ID);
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
        dialog.showFieldSized(NUMBER_FIELD_ID, 4);
        bool okRan = false;
        dialog.setOkHandler([&] { return okRan = true; });
        ModalScript script;
        script.on(ModalScript::titled("Отмена"), [useEsc](QWidget* w) {
            if (useEsc)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                ModalScript::clickButton(w, "2");
        });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_FALSE(okRan);
    }
}

}  // namespace
}  // namespace taxi
