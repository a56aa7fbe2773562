#pragma once

#include <QDateTime>
#include <functional>

/// A date-time as days since 1899-12-30 00:00 with the time of day as the fraction, local time.
using TDateTime = double;

/// The current local date-time, from the clock seam.
QDateTime CurrentDateTime();
/// The current local date-time as a TDateTime.
TDateTime Now();

/// Installs a clock (an empty one restores the system clock); returns the previous one.
std::function<QDateTime()> SetClock(std::function<QDateTime()> clock);

/// Sets a fixed or scripted time while alive, for tests.
class ClockOverride
{
public:
    explicit ClockOverride(const QDateTime &fixed);
    explicit ClockOverride(std::function<QDateTime()> clock);
    ~ClockOverride();
    ClockOverride(const ClockOverride &) = delete;
    ClockOverride &operator=(const ClockOverride &) = delete;
    void set(const QDateTime &fixed);

private:
    std::function<QDateTime()> m_previous;
    QDateTime m_fixed;
};

TDateTime DateTimeFromQDateTime(const QDateTime &value);
/// Negative values follow the day-count rule: the integer part is the day, the fraction's
/// magnitude the time of day.
QDateTime QDateTimeFromDateTime(TDateTime value);
