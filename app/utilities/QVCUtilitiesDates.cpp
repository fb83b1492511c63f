/*
 * Turns file times and time values into English date texts in local time. Each public method first
 * gets the broken-down time through localTime and answers nothing when that fails. The formatting
 * helpers rely on that check and do none of their own.
 */
#include "app/utilities/QVCUtilities.h"

#include <cstdio>
#include <sys/stat.h>

// Dates are built from the broken-down local time with fixed English names, so the texts are
// the same whatever the process's locale (strftime would follow LC_TIME).
namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool localTime(std::time_t date, std::tm& out)
{
    // Fails when the time cannot be broken down; the month check keeps the later index into
    // kMonths within its twelve entries.
    return localtime_r(&date, &out) != nullptr && out.tm_mon >= 0 && out.tm_mon < 12;
}

int twelveHour(const std::tm& t)
{
    // Hours 0 and 12 both leave 0 and are shown as 12; 14 gives 2.
    const int hour = t.tm_hour % 12;
    return hour == 0 ? 12 : hour;
}

const char* meridiem(const std::tm& t)
{
    return t.tm_hour < 12 ? "AM" : "PM";
}

std::string mediumDate(const std::tm& t)
{
    char text[48];
    // tm_year counts from 1900, so 124 is printed as 2024.
    std::snprintf(text, sizeof text, "%s %d, %d", kMonths[t.tm_mon], t.tm_mday, t.tm_year + 1900);
    return text;
}

} // namespace

std::optional<std::string> QVCUtilities::FileModifiedDateString(const std::string& path)
{
    struct stat st;
    std::tm t;
    // The order matters: st_mtime is read only after stat has filled st. Links are followed, so
    // the time is the target's.
    if (stat(path.c_str(), &st) != 0 || !localTime(st.st_mtime, t)) {
        return std::nullopt;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d, %04d at %02d:%02d %s", kMonths[t.tm_mon], t.tm_mday,
                  t.tm_year + 1900, twelveHour(t), t.tm_min, meridiem(t));
    return std::string(text);
}

std::optional<std::string> QVCUtilities::formatDateValue(std::optional<std::time_t> date)
{
    std::tm t;
    // The date is tested before it is dereferenced.
    if (!date || !localTime(*date, t)) {
        return std::nullopt;
    }
    return mediumDate(t);
}

std::optional<std::string> QVCUtilities::formatDateTimeValue(std::optional<std::time_t> date)
{
    std::tm t;
    if (!date || !localTime(*date, t)) {
        return std::nullopt;
    }
    char time[32];
    std::snprintf(time, sizeof time, " at %d:%02d %s", twelveHour(t), t.tm_min, meridiem(t));
    return mediumDate(t) + time;
}
