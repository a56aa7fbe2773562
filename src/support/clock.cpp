/*
 * A replaceable clock, and conversions between QDateTime and day-count doubles. CurrentDateTime
 * uses the installed function when there is one, else the system clock. ClockOverride installs a
 * function for its lifetime and puts the previous one back when it is destroyed.
 */
#include "support/clock.h"

#include <cmath>

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsecsPerDay = 86400000.0;

std::function<QDateTime()> &clockFunction()
{
    static std::function<QDateTime()> clock;
    return clock;
}
} // namespace

QDateTime CurrentDateTime()
{
    const auto &clock = clockFunction();
    return clock ? clock() : QDateTime::currentDateTime();
}

TDateTime Now()
{
    return DateTimeFromQDateTime(CurrentDateTime());
}

std::function<QDateTime()> SetClock(std::function<QDateTime()> clock)
{
    auto previous = std::move(clockFunction());
    clockFunction() = std::move(clock);
    return previous;
}

ClockOverride::ClockOverride(const QDateTime &fixed) : m_fixed(fixed)
{
    // The lambda reads m_fixed at each call, so set() changes the time that later reads see.
    m_previous = SetClock([this] { return m_fixed; });
}

ClockOverride::ClockOverride(std::function<QDateTime()> clock)
{
    m_previous = SetClock(std::move(clock));
}

ClockOverride::~ClockOverride()
{
    SetClock(std::move(m_previous));
}

void ClockOverride::set(const QDateTime &fixed)
{
    m_fixed = fixed;
}

TDateTime DateTimeFromQDateTime(const QDateTime &value)
{
    const qint64 days = kEpoch.daysTo(value.date());
    const double time = value.time().msecsSinceStartOfDay() / kMsecsPerDay;
    // Before the epoch, the time of day is subtracted: 1899-12-29 12:00 gives -1 and 0.5, so -1.5.
    return days >= 0 ? double(days) + time : double(days) - time;
}

QDateTime QDateTimeFromDateTime(TDateTime value)
{
    const double dayPart = std::trunc(value);
    double fraction = std::fabs(value - dayPart);
    qint64 msecs = qint64(std::llround(fraction * kMsecsPerDay));
    qint64 days = qint64(dayPart);
    // For example, 1.9999999999 gives a fraction that rounds to a full day, so the result is day 2
    // at 00:00.
    if (msecs >= qint64(kMsecsPerDay)) { // rounding up to midnight
        msecs = 0;
        days += value >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}
