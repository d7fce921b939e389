// The date/time dialog "Дата и время": the date and time to set in the meter, opened
// with the local clock; OK leaves them in clockSetting (with a two-digit year).
#pragma once

class QWidget;

namespace taxi {

// 1 after an accepted OK (clockSetting filled), 0 after Cancel. An hour above 23 or a
// minute above 59 keeps the dialog open without a word.
int runDateTimeDialog(QWidget* owner);

}  // namespace taxi
