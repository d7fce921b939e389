/*
 * Runs the modal editors for header lines, tariffs, switch-on times and the pulse count, and
 * checks what they show, refuse and store. Each test registers actions with the fixture's script
 * and then calls runEditor, which blocks while those actions type into the window and close it. A
 * confirmed edit comes back as a whole new data block that replaces the fixture's; a cancelled one
 * leaves it alone. Where a value is refused, the script has to deal with the editor, then the
 * message box, then the same editor again, so these actions are registered before the key press
 * that sets them off.
 */
#include "ui/value_editors.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

#include "data/data_list.h"
#include "data/device_data.h"
#include "forms/editor_rules.h"
#include "tests/support/modal_script.h"
#include "tests/support/widget_testing.h"
#include "ui/char_cell.h"
#include "ui/one_field_dialog.h"
#include "ui/tariff_editor.h"

namespace taxi {
namespace {

using testing::ModalScript;
using testing::typeText;

// A template because the editors name their fields with different id types: OneFieldControl, or
// what amountField() returns for a tariff.
template <typename Id>
QLineEdit* fieldOf(QWidget* dialog, Id id)
{
    return testing::controlOf<QLineEdit>(dialog, id);
}

// The editor's first field has the focus and all its text selected once it is up.
bool focusedWithTextSelected(QLineEdit* field)
{
    // The focus may arrive only after the event loop has run, so this waits up to two seconds and
    // compares the selection only once the focus is there.
    return QTest::qWaitFor([&] { return field->hasFocus(); }, 2000) && field->selectedText() == field->text();
}

// Replaces the whole text through key events, so the field can refuse characters as it does for an
// operator. An empty text just leaves the field empty.
void typeInto(QLineEdit* field, const QString& text)
{
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    typeText(field, text);
}

// An action must return before the next window can be handled: a press that opens a message
// box is queued.
void pressLater(QWidget* target, Qt::Key key)
{
    // The zero timer fires when control is back in an event loop, after the action has ended. With
    // target as its context object, the press is dropped if the window is destroyed first.
    QTimer::singleShot(0, target, [target, key] { QTest::keyClick(target, key); });
}

class ValueEditors : public ::testing::Test {
protected:
    // Field sizes follow the character cell; the expected 200 by 24 and 80 by 24 pixels hold for
    // this 8 by 16 cell.
    void SetUp() override { charCell = {8, 16}; }

    using Editor = std::optional<DeviceData> (*)(QWidget*, const DeviceData&, int);

    // Runs the editor of list line `line` of deviceData with `act` on its window; the block
    // it confirmed becomes deviceData. Gives 1 after OK, 0 after Cancel.
    int runEditor(int line, Editor editor, ModalScript::Action act)
    {
        // Matches whatever window is not a message box, so the tests need not name the editor
        // here; they check its title themselves.
        script.on([](QWidget* w) { return !ModalScript::isMessageBox(w); }, std::move(act));
        const std::optional<DeviceData> confirmed = editor(nullptr, deviceData, line);
        if (!confirmed) return 0;
        deviceData = *confirmed;
        return 1;
    }

    DeviceData deviceData{};
    ModalScript script{5000};
};

TEST_F(ValueEditors, HeaderLineEditorOpensTrimmedAndStoresWhatIsTyped)
{
    std::memcpy(deviceData.headerLines[2], "\x92\xa0\xaa\xe1\xa8   ", 8);  // "Такси" and blanks, then zeros
    QString caption, opened;
    QSize size;
    bool focused = false;
    const int result = runEditor(2, runHeaderLineEditor, [&](QWidget* w) {
        caption = w->windowTitle();
        QLineEdit* field = fieldOf(w, OneFieldControl::TEXT_FIELD);
        opened = field->text();
        size = field->size();
        focused = focusedWithTextSelected(field);
        // The part before the digits takes 13 of the 24 places, so 11 of the 15 digits fit and the
        // stored line ends in "12345678901".
        typeText(field, QStringLiteral("  Город-24   123456789012345"));  // replaces the selection
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(caption, QStringLiteral("Клише: строка 3"));
    EXPECT_EQ(opened, QStringLiteral("Такси"));
    EXPECT_EQ(size, QSize(25 * 8, 24));
    EXPECT_TRUE(focused);
    // 24 characters typed (the 25th refused), in code page 866, leading spaces kept.
    EXPECT_EQ(headerLineText(deviceData, 2), std::string("  \x83\xae\xe0\xae\xa4-24   12345678901", 24));
}

// A character that code page 866 cannot hold would reach the receipt as "?": it is refused,
// named and selected, and the editor stays open.
TEST_F(ValueEditors, HeaderLineEditorRefusesACharacterCodePage866CannotHold)
{
    // The first text holds two such characters, and only the first of them is named; in the second
    // the refused character comes last, after text that is fine.
    const struct {
        QString typed;
        std::string refused;
    } cases[] = {{QStringLiteral("«ЮГ»"), "«"}, {QStringLiteral("Цена 5 €"), "€"}};
    for (const auto& c : cases) {
        script.messages.clear();
        QString selected;
        const int result = runEditor(0, runHeaderLineEditor, [&](QWidget* w) {
            typeInto(fieldOf(w, OneFieldControl::TEXT_FIELD), c.typed);
            script.message();
            // After the message the same editor is met again, still open. This action reads the
            // selection and then leaves with Escape, which is why the result is 0.
            script.on(ModalScript::titled("Клише: строка 1"), [&](QWidget* again) {
                selected = fieldOf(again, OneFieldControl::TEXT_FIELD)->selectedText();
                QTest::keyClick(again, Qt::Key_Escape);
            });
            pressLater(w, Qt::Key_Return);
        });
        EXPECT_EQ(result, 0);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0], (testing::SeenMessage{"Неверное значение\nсимвола «" + c.refused +
                                                                "» нет в кодовой странице 866, таксометр его не напечатает",
                                                            "Ошибка ввода", QMessageBox::Critical}));
        EXPECT_EQ(selected, QString::fromStdString(c.refused));
        EXPECT_EQ(headerLineText(deviceData, 0), "") << "nothing stored";
    }
}

// A paste that does not fit is cut to fill the field, and the operator is told how much went.
TEST_F(ValueEditors, HeaderLineEditorCutsAPasteThatDoesNotFitAndSaysSo)
{
    // The limit is 24 characters. The first paste has 31, so 7 are cut; in the second, 23 are
    // already there, so one of the two pasted digits fits and one is cut. The first result keeps «
    // and », which code page 866 lacks: a paste is cut to length but not checked against the code
    // page.
    const struct {
        QString before;
        QString pasted;
        QString after;
        int cut;
    } cases[] = {
        {QString(), QStringLiteral("ООО «Такси» г. Москва, ул. Мира"), QStringLiteral("ООО «Такси» г. Москва, у"), 7},
        {QStringLiteral("Такси-24, тел. 222-30-0"), QStringLiteral("05"), QStringLiteral("Такси-24, тел. 222-30-00"), 1},
    };
    for (const auto& c : cases) {
        script.messages.clear();
        QString shown;
        runEditor(0, runHeaderLineEditor, [&](QWidget* w) {
            QLineEdit* field = fieldOf(w, OneFieldControl::TEXT_FIELD);
            typeInto(field, c.before);
            QApplication::clipboard()->setText(c.pasted);
            script.message();
            script.on(ModalScript::titled("Клише: строка 1"), [&](QWidget* again) {
                shown = fieldOf(again, OneFieldControl::TEXT_FIELD)->text();
                QTest::keyClick(again, Qt::Key_Escape);
            });
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        });
        EXPECT_EQ(shown, c.after) << c.pasted.toStdString();
        ASSERT_EQ(script.messages.size(), 1u);
        // The expected text comes from the program's own function, so this pins the number of
        // characters cut, not the wording.
        EXPECT_EQ(script.messages[0].text, headerLinePasteCutText(c.cut));
        EXPECT_EQ(script.messages[0].caption, "Внимание");
    }
}

// 900 would be accepted on OK, so it is the Escape alone that keeps 500 in place.
TEST_F(ValueEditors, CancelStoresNothing)
{
    deviceData.pulsesPerKm = 500;
    const int result = runEditor(16, runNumberEditor, [](QWidget* w) {
        typeInto(fieldOf(w, OneFieldControl::NUMBER_FIELD), QStringLiteral("900"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(deviceData.pulsesPerKm, 500);
}

TEST_F(ValueEditors, SwitchOnTimeRefusesBadValuesWithTheFocusOnTheBadField)
{
    struct Case {
        const char* hours;
        const char* minutes;
        OneFieldControl focusAfter;
    };
    using enum OneFieldControl;
    // With both values wrong the hours are reported first: 24:60 puts the focus on the hours
    // field.
    const Case cases[] = {{"24", "00", NUMBER_FIELD}, {"23", "60", SECOND_NUMBER_FIELD}, {"24", "60", NUMBER_FIELD}};
    for (const Case& c : cases) {
        deviceData.switchOnTimes[1] = 2230;
        QString focusAfter;
        bool labelsShown = false;
        script.messages.clear();
        const int result = runEditor(15, runSwitchOnTimeEditor, [&](QWidget* w) {
            labelsShown = testing::controlOf<QLabel>(w, HOURS_LABEL)->isVisible() &&
                          testing::controlOf<QLabel>(w, MINUTES_LABEL)->isVisible();
            typeInto(fieldOf(w, NUMBER_FIELD), QString::fromLatin1(c.hours));
            // Typing the minutes last leaves the focus in their field, so where the hours are bad
            // the editor itself must have moved it back.
            typeInto(fieldOf(w, SECOND_NUMBER_FIELD), QString::fromLatin1(c.minutes));
            script.message();
            script.on(ModalScript::titled("Время включения тарифа 2"), [&](QWidget* again) {
                focusAfter = again->focusWidget() ? again->focusWidget()->objectName() : QString();
                ModalScript::clickButton(again, controlName(DialogButton::CANCEL));
            });
            pressLater(w, Qt::Key_Return);
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(labelsShown);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, "Неверное значение");
        EXPECT_EQ(script.messages[0].caption, "Ошибка ввода");
        EXPECT_EQ(script.messages[0].icon, QMessageBox::Critical);
        EXPECT_EQ(focusAfter, controlName(c.focusAfter)) << c.hours << ":" << c.minutes;
        EXPECT_EQ(deviceData.switchOnTimes[1], 2230);
    }
}

// A time is stored as hours * 100 + minutes: 730 opens as "7" and "30", without a leading zero,
// and 22 with 05 is stored as 2205.
TEST_F(ValueEditors, SwitchOnTimeOpensSplitAndStoresHoursAndMinutes)
{
    deviceData.switchOnTimes[0] = 730;
    QString hours, minutes;
    const int result = runEditor(14, runSwitchOnTimeEditor, [&](QWidget* w) {
        using enum OneFieldControl;
        hours = fieldOf(w, NUMBER_FIELD)->text();
        minutes = fieldOf(w, SECOND_NUMBER_FIELD)->text();
        EXPECT_TRUE(focusedWithTextSelected(fieldOf(w, NUMBER_FIELD)));
        typeInto(fieldOf(w, NUMBER_FIELD), QStringLiteral("225"));  // the third digit is refused
        typeInto(fieldOf(w, SECOND_NUMBER_FIELD), QStringLiteral("05"));
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(hours, QStringLiteral("7"));
    EXPECT_EQ(minutes, QStringLiteral("30"));
    EXPECT_EQ(deviceData.switchOnTimes[0], 2205);
}

TEST_F(ValueEditors, PulsesRefusedBelow200AndAbove65535)
{
    struct Case {
        const char* typed;
        const char* message;  // nullptr: accepted
    };
    // 200 and 65535 are the limits, and 200 itself is accepted. An empty field is refused with the
    // message for too small a number. 65736 is 65536 + 200: cut to 16 bits it would pass as 200,
    // so the range has to be checked on the full number.
    const Case cases[] = {
        {"199", "Неверное значение\nдолжно быть больше 200"},
        {"", "Неверное значение\nдолжно быть больше 200"},
        {"65736", "Неверное значение\nдолжно быть не больше 65535"},
        {"200", nullptr},
    };
    for (const Case& c : cases) {
        // Set anew for each case and different from 200, so both an unwanted store and a missing
        // one show.
        deviceData.pulsesPerKm = 1000;
        script.messages.clear();
        QSize size;
        const int result = runEditor(16, runNumberEditor, [&](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Количество импульсов на 1 км"));
            size = fieldOf(w, OneFieldControl::NUMBER_FIELD)->size();
            typeInto(fieldOf(w, OneFieldControl::NUMBER_FIELD), QString::fromLatin1(c.typed));
            // An accepted value closes the editor at once, so the message and the second visit are
            // scripted only for refused ones.
            if (c.message) {
                script.message();
                script.on(ModalScript::titled("Количество импульсов на 1 км"),
                          [](QWidget* again) { QTest::keyClick(again, Qt::Key_Escape); });
            }
            pressLater(w, Qt::Key_Return);
        });
        EXPECT_EQ(size, QSize(80, 24));
        if (c.message) {
            EXPECT_EQ(result, 0) << c.typed;
            ASSERT_EQ(script.messages.size(), 1u) << c.typed;
            EXPECT_EQ(script.messages[0].text, c.message);
            EXPECT_EQ(script.messages[0].caption, "Ошибка ввода");
            EXPECT_EQ(deviceData.pulsesPerKm, 1000);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(script.messages.empty());
            EXPECT_EQ(deviceData.pulsesPerKm, 200);
        }
    }
}

// Amounts are signed in the block but shown as unsigned 32-bit numbers: -5 opens as 4294967291,
// which is 2^32 - 5. That text has ten digits although typing stops at seven, so an untouched
// field must keep its long text for -5 to come back.
TEST_F(ValueEditors, TariffEditorCaptionFieldsAndStore)
{
    deviceData.tariffs[2] = {1050, -5, 300, 0};
    QString caption;
    QStringList opened;
    const int result = runEditor(7, runTariffEditor, [&](QWidget* w) {
        caption = w->windowTitle();
        // The fields come in the order of the tariff's members, so index 0 is MOV, 1 is STOP and 2
        // is SET.
        for (std::size_t i = 0; i < 4; ++i) opened << fieldOf(w, amountField(i))->text();
        EXPECT_TRUE(focusedWithTextSelected(fieldOf(w, amountField(0))));
        EXPECT_EQ(fieldOf(w, amountField(0))->accessibleName(), QStringLiteral("Движение (за 1 км)"));
        typeInto(fieldOf(w, amountField(0)), QStringLiteral("99999999"));  // the eighth digit is refused
        typeInto(fieldOf(w, amountField(2)), QString());                   // emptied: reads 0
        QTest::keyClick(w, Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(caption, QStringLiteral("Тариф 3 (специальный)"));
    EXPECT_EQ(opened, (QStringList{"1050", "4294967291", "300", "0"}));
    EXPECT_EQ(deviceData.tariffs[2].MOV, 9999999);
    EXPECT_EQ(deviceData.tariffs[2].STOP, -5);  // shown unsigned, back unchanged
    EXPECT_EQ(deviceData.tariffs[2].SET, 0);

    const int second = runEditor(6, runTariffEditor, [&](QWidget* w) {
        caption = w->windowTitle();
        ModalScript::clickButton(w, controlName(DialogButton::CANCEL));
    });
    EXPECT_EQ(second, 0);
    EXPECT_EQ(caption, QStringLiteral("Тариф 2"));
}

}  // namespace
}  // namespace taxi
