/*
 * Writes seconds since 1970 UTC as an HTTP date and reads such dates back from three layouts.
 * Reading is done by small functions that cut what they recognise off the front of a string_view.
 * parseHttpDate chains them so that one miss leaves every later value empty, and gives each layout
 * a fresh copy of the text. secondsOf then checks that the day exists and adds up the seconds.
 */
#include "http/HttpDate.h"

#include <array>
#include <chrono>
#include <cstdio>

namespace quindle {

namespace {

// Fixed English names: a date in a head never follows the locale.
constexpr std::array<std::string_view, 7> shortDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> longDays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                      "Thursday", "Friday", "Saturday"};
// The order carries meaning: takeMonth returns the index plus one, and httpDate looks up the month
// minus one.
constexpr std::array<std::string_view, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads exactly count digits at text's start (a leading space allowed in place of a zero when
// padded) and drops them.
std::optional<int> takeNumber(std::string_view& text, std::size_t count, bool padded = false) {
    // On failure text is left as it was, since the prefix goes only after every character has
    // passed. "06" gives 6, and so does " 6" when padded; "6 " gives nothing.
    if (text.size() < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[i];
        if (padded && i == 0 && c == ' ') continue;
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    text.remove_prefix(count);
    return value;
}

bool take(std::string_view& text, std::string_view expected) {
    // The match is exact, case included, and a miss removes nothing.
    if (!text.starts_with(expected)) return false;
    text.remove_prefix(expected.size());
    return true;
}

std::optional<int> takeMonth(std::string_view& text) {
    for (std::size_t i = 0; i < months.size(); ++i)
        if (take(text, months[i])) return static_cast<int>(i) + 1;
    return std::nullopt;
}

// The day's name, one of names, followed by separator.
bool takeDay(std::string_view& text, const std::array<std::string_view, 7>& names,
             std::string_view separator) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Tried on a copy, because a name can match where the separator does not: for "Sunday, "
        // the short "Sun" fits but ", " does not follow, and text must stay whole.
        std::string_view rest = text;
        if (take(rest, names[i]) && take(rest, separator)) {
            text = rest;
            return true;
        }
    }
    return false;
}

// A time of day within the ranges takeClock checks; second may be 60.
struct Clock {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Takes exactly eight characters, such as "08:49:37". A failure can leave text partly consumed, so
// callers pass a copy they can give up.
std::optional<Clock> takeClock(std::string_view& text) {
    auto hour = takeNumber(text, 2);
    if (!hour || !take(text, ":")) return std::nullopt;
    auto minute = takeNumber(text, 2);
    if (!minute || !take(text, ":")) return std::nullopt;
    auto second = takeNumber(text, 2);
    // 60 is a leap second's.
    if (!second || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    return Clock{*hour, *minute, *second};
}

// The day's name is read but not held against the date: a validator is honoured for its date.
std::optional<std::int64_t> secondsOf(int year, int month, int day, Clock clock) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    // Turns away days the month lacks, such as 30 Feb or day 0, before sys_days would carry them
    // into another date.
    if (!date.ok()) return std::nullopt;
    const sys_days days(date);
    // 06 Nov 1994 is day 9075, and 08:49:37 adds 31777, which makes 784111777. A second of 60 runs
    // on: 23:59:60 equals 00:00:00 of the next day.
    return days.time_since_epoch().count() * std::int64_t{86400} + clock.hour * 3600 + clock.minute * 60 +
           clock.second;
}

} // namespace

std::string httpDate(std::int64_t seconds) {
    using namespace std::chrono;
    // floor rounds down before 1970 too, so inDay is never negative: -1 falls on day -1 with 86399
    // left, giving "Wed, 31 Dec 1969 23:59:59 GMT".
    const sys_days days{floor<std::chrono::days>(sys_seconds{std::chrono::seconds{seconds}})};
    const year_month_day date(days);
    const std::int64_t inDay = seconds - days.time_since_epoch().count() * std::int64_t{86400};
    char text[40];
    // Passing data() to %s works because the table entries are whole string literals, each ending
    // in a NUL.
    std::snprintf(text, sizeof text, "%s, %02u %s %04d %02d:%02d:%02d GMT",
                  shortDays[std::chrono::weekday(days).c_encoding()].data(),
                  static_cast<unsigned>(date.day()), months[static_cast<unsigned>(date.month()) - 1].data(),
                  static_cast<int>(date.year()), static_cast<int>(inDay / 3600),
                  static_cast<int>(inDay / 60 % 60), static_cast<int>(inDay % 60));
    return text;
}

std::optional<std::int64_t> parseHttpDate(std::string_view text) {
    // "Sun, 06 Nov 1994 08:49:37 GMT"
    {
        std::string_view rest = text;
        auto day = takeDay(rest, shortDays, ", ") ? takeNumber(rest, 2) : std::nullopt;
        auto month = day && take(rest, " ") ? takeMonth(rest) : std::nullopt;
        auto year = month && take(rest, " ") ? takeNumber(rest, 4) : std::nullopt;
        auto clock = year && take(rest, " ") ? takeClock(rest) : std::nullopt;
        // The remainder must be exactly " GMT", so a second date after a comma is refused.
        if (clock && rest == " GMT") return secondsOf(*year, *month, *day, *clock);
    }
    // "Sunday, 06-Nov-94 08:49:37 GMT": a two-digit year is the one that lies in the past.
    {
        std::string_view rest = text;
        auto day = takeDay(rest, longDays, ", ") ? takeNumber(rest, 2) : std::nullopt;
        auto month = day && take(rest, "-") ? takeMonth(rest) : std::nullopt;
        auto year = month && take(rest, "-") ? takeNumber(rest, 2) : std::nullopt;
        auto clock = year && take(rest, " ") ? takeClock(rest) : std::nullopt;
        if (clock && rest == " GMT")
            return secondsOf(*year < 70 ? 2000 + *year : 1900 + *year, *month, *day, *clock);
    }
    // "Sun Nov  6 08:49:37 1994"
    {
        std::string_view rest = text;
        auto month = takeDay(rest, shortDays, " ") ? takeMonth(rest) : std::nullopt;
        // take removes the first of the two spaces in "Nov  6", and the padded number reads " 6".
        // A day of two digits has just the one space before it.
        auto day = month && take(rest, " ") ? takeNumber(rest, 2, true) : std::nullopt;
        auto clock = day && take(rest, " ") ? takeClock(rest) : std::nullopt;
        auto year = clock && take(rest, " ") ? takeNumber(rest, 4) : std::nullopt;
        // This layout names no zone and is read as UTC; the year comes last, so nothing may follow
        // it.
        if (year && rest.empty()) return secondsOf(*year, *month, *day, *clock);
    }
    return std::nullopt;
}

} // namespace quindle
