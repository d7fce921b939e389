#include "journal/journal_time.h"

#include <charconv>
#include <cstdio>

namespace taxi {

namespace {

constexpr std::int64_t MS_PER_DAY = 86'400'000;

// Days from 1970-01-01 of a date, and the date of a day (H. Hinnant's civil calendar algorithms).
std::int64_t daysOf(int year, int month, int day)
{
    const std::int64_t y = year - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void dateOf(std::int64_t days, CivilTime& time)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
}

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month)
{
    static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : DAYS[month - 1];
}

// Digits of exactly the given count at text's start, which moves past them.
std::optional<int> digits(std::string_view& text, std::size_t count)
{
    if (text.size() < count) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + count, value);
    if (error != std::errc() || end != text.data() + count) return std::nullopt;
    text.remove_prefix(count);
    return value;
}

bool skip(std::string_view& text, char c)
{
    if (text.empty() || text.front() != c) return false;
    text.remove_prefix(1);
    return true;
}

}  // namespace

CivilTime civilTimeOf(std::int64_t ms)
{
    std::int64_t days = ms / MS_PER_DAY;
    std::int64_t inDay = ms % MS_PER_DAY;
    if (inDay < 0) {
        inDay += MS_PER_DAY;
        --days;
    }
    CivilTime time;
    dateOf(days, time);
    time.hour = static_cast<int>(inDay / 3'600'000);
    time.minute = static_cast<int>(inDay / 60'000 % 60);
    time.second = static_cast<int>(inDay / 1000 % 60);
    time.millisecond = static_cast<int>(inDay % 1000);
    return time;
}

std::int64_t msOf(const CivilTime& time)
{
    return daysOf(time.year, time.month, time.day) * MS_PER_DAY + time.hour * 3'600'000LL + time.minute * 60'000LL +
           time.second * 1000LL + time.millisecond;
}

int noOffset(std::int64_t) { return 0; }

CivilTime localTimeOf(std::int64_t utcMs, const UtcOffsetAt& zone)
{
    return civilTimeOf(utcMs + zone(utcMs) * 60'000LL);
}

std::int64_t utcMsOfLocal(const CivilTime& time, const UtcOffsetAt& zone)
{
    const std::int64_t asIfUtc = msOf(time);
    // The moments whose clock shows time, by the offsets in force half a day either side; the
    // earliest of them. A time the clock skipped (put forward) takes the offset before the skip.
    std::optional<std::int64_t> earliest;
    for (const std::int64_t probe : {asIfUtc - MS_PER_DAY / 2, asIfUtc, asIfUtc + MS_PER_DAY / 2}) {
        const std::int64_t candidate = asIfUtc - zone(probe) * 60'000LL;
        if (candidate + zone(candidate) * 60'000LL != asIfUtc) continue;
        if (!earliest || candidate < *earliest) earliest = candidate;
    }
    return earliest.value_or(asIfUtc - zone(asIfUtc - MS_PER_DAY / 2) * 60'000LL);
}

std::string dateTimeText(const CivilTime& time)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    return text;
}

std::string utcText(std::int64_t utcMs)
{
    const CivilTime time = civilTimeOf(utcMs);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", time.year, time.month, time.day, time.hour,
                  time.minute, time.second, time.millisecond);
    return text;
}

std::string offsetText(int minutes)
{
    if (minutes == 0) return "UTC";
    const int size = minutes < 0 ? -minutes : minutes;
    char text[32];
    std::snprintf(text, sizeof text, "UTC%c%02d:%02d", minutes < 0 ? '-' : '+', size / 60, size % 60);
    return text;
}

std::optional<TimeSpan> spanOfDateText(std::string_view text)
{
    const std::optional<int> year = digits(text, 4);
    if (!year || !skip(text, '-')) return std::nullopt;
    const std::optional<int> month = digits(text, 2);
    if (!month || *month < 1 || *month > 12 || !skip(text, '-')) return std::nullopt;
    const std::optional<int> day = digits(text, 2);
    if (!day || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
    TimeSpan span{{*year, *month, *day, 0, 0, 0, 0}, {*year, *month, *day, 23, 59, 59, 999}};
    if (text.empty()) return span;
    if (!skip(text, ' ') && !skip(text, 'T')) return std::nullopt;
    const std::optional<int> hour = digits(text, 2);
    if (!hour || *hour > 23 || !skip(text, ':')) return std::nullopt;
    const std::optional<int> minute = digits(text, 2);
    if (!minute || *minute > 59 || !text.empty()) return std::nullopt;
    span.first.hour = span.last.hour = *hour;
    span.first.minute = span.last.minute = *minute;
    span.last.second = 59;
    return span;
}

}  // namespace taxi
