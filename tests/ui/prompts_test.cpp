// The password prompt and the date/time dialog, driven as the operator would.
#include <QDateTime>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "link/request_frame.h"
#include "link/transfer_layouts.h"
#include "tests/support/modal_script.h"
#include "tests/support/widget_testing.h"
#include "ui/char_cell.h"
#include "link/local_clock.h"
#include "ui/date_time_dialog.h"
#include "ui/one_field_dialog.h"
#include "ui/password_prompt.h"

namespace taxi {
namespace {

using testing::ModalScript;

// The scripts find the prompt by this window title, so it must equal the caption that
// runPasswordPrompt uses when it is called without one.
constexpr const char* ACCESS = "Введите пароль доступа";

using enum DateTimeControl;
// The order matters: the clock test collects the opening texts and hands out its typed values by
// walking this array, so index 2 means the year in both.
constexpr DateTimeControl DATE_TIME_FIELDS[] = {DAY_FIELD, MONTH_FIELD, YEAR_FIELD, HOUR_FIELD, MINUTE_FIELD};

class PasswordPromptTest : public ::testing::Test {
protected:
    // The prompt's size is counted in character cells, so the cell is fixed here; without it the
    // expected 72 by 24 pixels would depend on the font in use.
    void SetUp() override { charCell = {9, 16}; }

    // The access prompt on accessPassword: what OK confirmed becomes it; 1 after OK, 0 after Cancel.
    int accessPrompt()
    {
        const std::optional<AccessPassword> typed = runPasswordPrompt(nullptr, accessPassword);
        // An empty result means the prompt was cancelled; returning before the assignment leaves
        // the fixture's password as it was, which CancelWritesNothing relies on.
        if (!typed) return 0;
        accessPassword = *typed;
        return 1;
    }

    AccessPassword accessPassword;
};

// What the prompt showed when it opened, before anything was typed.
struct Opening {
    QString text;
    // Starts as Normal, the opposite of what the test expects, so an Opening that was never filled
    // in fails the check.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QSize size;
    bool focusedAndSelected = false;
};

// The returned action keeps a reference to seen, so the Opening has to outlive the prompt. The
// tests call the action by hand inside their own, before they type, because typing would replace
// the text and the selection.
ModalScript::Action noteOpening(Opening& seen)
{
    return [&seen](QWidget* w) {
        QLineEdit* field = testing::controlOf<QLineEdit>(w, OneFieldControl::NUMBER_FIELD);
        ASSERT_NE(field, nullptr);
        // For an empty field the selection test holds trivially, as both strings are empty; there
        // the flag really tells whether the field has the focus.
        seen = {field->text(), field->echoMode(), field->size(),
                field->hasFocus() && field->selectedText() == field->text()};
    };
}

// A password is a number together with its count of typed digits: "000123" gives value 123 and
// digitCount 6, so it stays distinct from "123" with a count of 3.
TEST_F(PasswordPromptTest, TypedDigitsBecomeTheAccessPasswordWithLeadingZerosCounted)
{
    ModalScript script;
    Opening first;
    // The action has to be registered before accessPrompt(), which does not return until the
    // prompt has been closed.
    script.on(ModalScript::titled(ACCESS), [&](QWidget* w) {
        QTest::qWait(50);  // the queued focus request has run
        noteOpening(first)(w);
        QTest::keyClicks(ModalScript::firstVisibleField(w), QStringLiteral("000123"));
        ModalScript::clickButton(w, controlName(DialogButton::OK));
    });
    EXPECT_EQ(accessPrompt(), 1);
    EXPECT_EQ(accessPassword.value, 123u);
    EXPECT_EQ(accessPassword.digitCount, 6);
    EXPECT_TRUE(first.text.isEmpty());
    EXPECT_EQ(first.echo, QLineEdit::Password);  // masked, what is shown and what is typed
    // With the 9 by 16 cell this is 72 by 24: eight cells wide, one and a half high.
    EXPECT_EQ(first.size, QSize(8 * 9, 3 * 16 / 2));
    EXPECT_TRUE(first.focusedAndSelected);
}

// The prompt opens with the value, not with the digits once typed: {123, 6} shows "123" without
// its zeros, and {0, 3} shows an empty field. The second half depends on the first, which leaves
// {0, 3} in accessPassword.
TEST_F(PasswordPromptTest, OpensWithTheLastConfirmedPasswordAndEmptyAfterZeros)
{
    accessPassword = {123, 6};
    ModalScript script;
    Opening seen;
    script.on(ModalScript::titled(ACCESS), [&](QWidget* w) {
        // There is no wait for the focus here, so only the text of this Opening is meaningful.
        noteOpening(seen)(w);
        ModalScript::firstVisibleField(w)->setText(QStringLiteral("000"));
        ModalScript::clickButton(w, controlName(DialogButton::OK));
    });
    ASSERT_EQ(accessPrompt(), 1);
    EXPECT_EQ(seen.text, QStringLiteral("123"));
    EXPECT_EQ(accessPassword.value, 0u);
    EXPECT_EQ(accessPassword.digitCount, 3);

    script.on(ModalScript::titled(ACCESS), [&](QWidget* w) {
        noteOpening(seen)(w);
        static_cast<QDialog*>(w)->reject();
    });
    EXPECT_EQ(accessPrompt(), 0);
    // seen still held "123" from the first opening, so an empty text also proves that the second
    // action ran.
    EXPECT_TRUE(seen.text.isEmpty());
}

// From "12a34-5678" the letter and the dash are dropped without using up a place; 1 to 6 fill the
// field, and 7 and 8 are refused.
TEST_F(PasswordPromptTest, TypingIsDigitsOnlyAndSixAtMost)
{
    ModalScript script;
    script.on(ModalScript::titled(ACCESS), [](QWidget* w) {
        QTest::keyClicks(ModalScript::firstVisibleField(w), QStringLiteral("12a34-5678"));
        ModalScript::clickButton(w, controlName(DialogButton::OK));
    });
    ASSERT_EQ(accessPrompt(), 1);
    EXPECT_EQ(accessPassword.value, 123456u);
    EXPECT_EQ(accessPassword.digitCount, 6);
}

TEST_F(PasswordPromptTest, CancelWritesNothing)
{
    accessPassword = {42, 2};
    ModalScript script;
    script.on(ModalScript::titled(ACCESS), [](QWidget* w) {
        // The field is changed before Escape, so the test would notice a prompt that handed back
        // its text on Cancel.
        ModalScript::firstVisibleField(w)->setText(QStringLiteral("999"));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(accessPrompt(), 0);
    EXPECT_EQ(accessPassword.value, 42u);
    EXPECT_EQ(accessPassword.digitCount, 2);
}

TEST_F(PasswordPromptTest, NewPasswordPromptWritesItsOwnTargetUnderItsCaption)
{
    ModalScript script;
    script.type("Введите новый пароль администратора", QStringLiteral("0705"));
    // The prompt starts from an empty password and its result goes to a local variable; the
    // fixture's accessPassword takes no part. "0705" comes back as value 705 with four digits.
    const std::optional<AccessPassword> newPassword =
        runPasswordPrompt(nullptr, {}, "Введите новый пароль администратора");
    ASSERT_TRUE(newPassword);
    EXPECT_EQ(newPassword->value, 705u);
    EXPECT_EQ(newPassword->digitCount, 4);
}

TEST(DateTimeDialogTest, OpensWithTheLocalClockAndStoresWhatIsTyped)
{
    ModalScript script;
    QStringList shown;
    bool dayFocused = false;
    script.on(ModalScript::titled("Дата и время"), [&](QWidget* w) {
        QTest::qWait(50);
        for (DateTimeControl id : DATE_TIME_FIELDS) shown << testing::controlOf<QLineEdit>(w, id)->text();
        auto* day = testing::controlOf<QLineEdit>(w, DateTimeControl::DAY_FIELD);
        dayFocused = day->hasFocus() && day->selectedText() == day->text();
        // One value per entry of DATE_TIME_FIELDS, with and without a leading zero. The year stays
        // the two-digit number typed: "09" is stored as 9, not as 2009.
        const char* typed[] = {"5", "3", "09", "23", "59"};
        int i = 0;
        for (DateTimeControl id : DATE_TIME_FIELDS)
            testing::controlOf<QLineEdit>(w, id)->setText(QString::fromLatin1(typed[i++]));
        QTest::keyClick(w, Qt::Key_Return);
    });
    // Taken before the call, because runDateTimeDialog returns only after the script has waited,
    // typed and confirmed.
    const QDateTime before = QDateTime::currentDateTime();
    const std::optional<ClockSetting> clockSetting = runDateTimeDialog(nullptr, localClockNow());
    ASSERT_TRUE(clockSetting);

    const QDate today = before.date();
    EXPECT_EQ(shown.value(0), QString::number(today.day()));  // the fifth shows 5, not 05
    EXPECT_EQ(shown.value(1), QString::number(today.month()));
    EXPECT_EQ(shown.value(2), QString::number(today.year() % 100));
    EXPECT_EQ(shown.value(3), QString::number(before.time().hour()));
    EXPECT_TRUE(dayFocused);
    EXPECT_EQ(clockSetting->wDay, 5);
    EXPECT_EQ(clockSetting->wMonth, 3);
    EXPECT_EQ(clockSetting->wYear, 9);
    EXPECT_EQ(clockSetting->wHour, 23);
    EXPECT_EQ(clockSetting->wMinute, 59);
}

// 24 hours and 60 minutes are each the first value past the range, paired with a valid 0 so that
// one field alone causes the refusal.
TEST(DateTimeDialogTest, HourOrMinuteOutOfRangeKeepsItOpenSilently)
{
    for (const auto& [hour, minute] : {std::pair{"24", "0"}, std::pair{"0", "60"}}) {
        ModalScript script;
        bool stayedOpen = false;
        script.on(ModalScript::titled("Дата и время"), [&](QWidget* w) {
            testing::controlOf<QLineEdit>(w, DateTimeControl::HOUR_FIELD)->setText(QString::fromLatin1(hour));
            testing::controlOf<QLineEdit>(w, DateTimeControl::MINUTE_FIELD)->setText(QString::fromLatin1(minute));
            ModalScript::clickButton(w, controlName(DialogButton::OK));
            QTest::qWait(20);
            // A message box would have become the active modal widget, so this checks both that
            // the dialog stayed up and that nothing opened over it.
            stayedOpen = w->isVisible() && QApplication::activeModalWidget() == w;
            // The refused OK leaves the dialog running; without this click runDateTimeDialog would
            // not return. The empty result below therefore comes from Cancel.
            ModalScript::clickButton(w, controlName(DialogButton::CANCEL));
        });
        EXPECT_FALSE(runDateTimeDialog(nullptr, localClockNow())) << hour << ':' << minute;
        EXPECT_TRUE(stayedOpen) << hour << ':' << minute;
        EXPECT_TRUE(script.messages.empty());
    }
}

// An empty field reads as 0 and is not refused, even for the day, so a caller can receive a day
// that no calendar has.
TEST(DateTimeDialogTest, EmptyFieldsAreMidnightOfDayZero)
{
    ModalScript script;
    script.on(ModalScript::titled("Дата и время"), [](QWidget* w) {
        for (auto* field : w->findChildren<QLineEdit*>()) field->clear();
        ModalScript::clickButton(w, controlName(DialogButton::OK));
    });
    const std::optional<ClockSetting> clockSetting = runDateTimeDialog(nullptr, localClockNow());
    ASSERT_TRUE(clockSetting);
    EXPECT_EQ(clockSetting->wDay, 0);
    EXPECT_EQ(clockSetting->wHour, 0);
    EXPECT_EQ(clockSetting->wMinute, 0);
}

TEST(DateTimeDialogTest, FieldsTakeTwoDigitsOnly)
{
    ModalScript script;
    script.on(ModalScript::titled("Дата и время"), [](QWidget* w) {
        auto* day = testing::controlOf<QLineEdit>(w, DateTimeControl::DAY_FIELD);
        // The field opens with today's day, which may already fill both places; once it is
        // emptied, "1x234" loses the x, keeps 1 and 2, and has 3 and 4 refused.
        day->clear();
        QTest::keyClicks(day, QStringLiteral("1x234"));
        ModalScript::clickButton(w, controlName(DialogButton::OK));
    });
    const std::optional<ClockSetting> clockSetting = runDateTimeDialog(nullptr, localClockNow());
    ASSERT_TRUE(clockSetting);
    EXPECT_EQ(clockSetting->wDay, 12);
}

}  // namespace
}  // namespace taxi
