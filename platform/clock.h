// DOS date and time from local time; TARVO_DATE=YYYY-MM-DD fixes the date.
#pragma once
#include <cstdint>

namespace platform::clock {

struct DateTime {
    int year, month, day, hour, minute, second;
};

DateTime now();
std::int64_t unixNow();
int minuteOfHour();
void setFixedDate(int year, int month, int day);  // tests; year 0 clears
// Milliseconds since an arbitrary start, for short delays and timing.
std::uint64_t ticksMs();
void sleepMs(unsigned ms);

}  // namespace platform::clock
