// The date/time dialog "Дата и время": the date and time to set in the meter, opened with a
// clock the caller gives (the local one); OK gives them back (with a two-digit year).
#pragma once

#include <optional>

#include "link/transfer_layouts.h"

class QWidget;

namespace taxi {

// The dialog's own controls besides OK and Cancel, in the order of the tab stops.
enum class DateTimeControl : int {
    DAY_FIELD = 1016,
    MONTH_FIELD = 1017,
    YEAR_FIELD = 1018,
    HOUR_FIELD = 1019,
    MINUTE_FIELD = 1020,
};

// Opens the dialog over owner with the day, month, year, hour and minute of shown. After an
// accepted OK: shown with those five as typed; after Cancel: nothing. An hour above 23 or a
// minute above 59 keeps the dialog open without a word.
std::optional<ClockSetting> runDateTimeDialog(QWidget* owner, const ClockSetting& shown);

}  // namespace taxi
