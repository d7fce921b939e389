// The journal's times: milliseconds from 1970 in UTC, as records keep them, shown in UTC or in a
// zone given by its offset from UTC at each moment, and the dates the operator types to filter.
// Nothing here reads the system's clock or zone: the program's entry hands in the zone
// (systemUtcOffset in journal_process.h), tests a fixed one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace taxi {

struct CivilTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    bool operator==(const CivilTime&) const = default;
};

// Milliseconds from 1970 as the calendar's date and time (proleptic Gregorian), and back.
CivilTime civilTimeOf(std::int64_t ms);
std::int64_t msOf(const CivilTime& time);

// A zone: its offset from UTC in minutes at a moment given in UTC milliseconds.
using UtcOffsetAt = std::function<int(std::int64_t utcMs)>;
// UTC itself.
int noOffset(std::int64_t utcMs);

// The moment as the zone's clock showed it.
CivilTime localTimeOf(std::int64_t utcMs, const UtcOffsetAt& zone);
// The moment the zone's clock showed time at; of two such moments (a clock put back) the first.
std::int64_t utcMsOfLocal(const CivilTime& time, const UtcOffsetAt& zone);

// "2025-01-03 17:05:12", and the same with its milliseconds in UTC: "2025-01-03T14:05:12.345Z".
std::string dateTimeText(const CivilTime& time);
std::string utcText(std::int64_t utcMs);
// "UTC+03:00", "UTC-05:30", "UTC".
std::string offsetText(int minutes);

// A date as --since and --until take it, "2025-01-03", or a minute of it, "2025-01-03 17:05" (a
// "T" between them is good too): the first and the last millisecond it names, on the zone's clock.
struct TimeSpan {
    CivilTime first;
    CivilTime last;
};
std::optional<TimeSpan> spanOfDateText(std::string_view text);

}  // namespace taxi
