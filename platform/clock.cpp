/*
 * Supplies the local date and time, a monotonic millisecond counter and a sleep. The date can be
 * overridden: one function-local record is filled from the environment on first use, and both now
 * and setFixedDate go through it. Only the date is replaced; the time of day stays the system's.
 */
#include "platform/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <time.h>

namespace platform::clock {
namespace {

struct FixedDate {
    bool read = false;
    int year = 0, month = 0, day = 0;
};

FixedDate& fixed() {
    static FixedDate f;
    if (!f.read) {
        f.read = true;
        // TARVO_DATE=YYYY-MM-DD; anything else is ignored.
        if (const char* s = std::getenv("TARVO_DATE")) {
            int y = 0, m = 0, d = 0;
            char tail = 0;
            // The %c catches anything after the day and raises the count to 4, so "1993-02-03x" is
            // ignored. Years 1980 to 2107 are what a DOS date can hold.
            if (std::sscanf(s, "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && y >= 1980 &&
                y <= 2107 && m >= 1 && m <= 12 && d >= 1 && d <= 31) {
                f.year = y;
                f.month = m;
                f.day = d;
            }
        }
    }
    return f;
}

}  // namespace

DateTime now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    DateTime dt{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    const FixedDate& f = fixed();
    if (f.year != 0) {
        dt.year = f.year;
        dt.month = f.month;
        dt.day = f.day;
    }
    return dt;
}

std::int64_t unixNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

int minuteOfHour() { return now().minute; }

void setFixedDate(int year, int month, int day) {
    // Going through fixed() uses up the one environment read, so a later now() cannot overwrite
    // the date set here.
    FixedDate& f = fixed();
    f.year = year;
    f.month = year == 0 ? 0 : month;
    f.day = year == 0 ? 0 : day;
}

std::uint64_t ticksMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void sleepMs(unsigned ms) {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // An interrupted nanosleep stores the remaining time in ts, so the loop sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

}  // namespace platform::clock
