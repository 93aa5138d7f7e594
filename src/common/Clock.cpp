/*
 * Converts between civil dates and day counts, and provides two Clock implementations. The date
 * functions count in 400-year eras of 146097 days, with each year starting in March so that the
 * leap day falls last. SystemClock reads CLOCK_REALTIME as local time and CLOCK_MONOTONIC for
 * elapsed time. VirtualClock keeps wall time as milliseconds in an atomic and converts them on
 * each read.
 */
#include "common/Clock.h"

#include <ctime>

namespace miradel {

int64_t DaysFromCivil(int year, int month, int day) {
    // January and February count as months of the year before, so a year runs from March and 29
    // February is its last day.
    year -= month <= 2 ? 1 : 0;
    // Floor division for negative years: year -1 gives (-1 - 399) / 400 = -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    // Day of the March-based year: 1 March gives 0, and 1 January (month 1, shifted by 9) gives
    // 1532 / 5 = 306.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the origin to 1970-01-01. That date gives year 1969, era 4, yoe 369, doy 306
    // and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // The small terms take the era's leap days out of doe, so the division by 365 yields the year
    // of the era, 0..399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp counts from March = 0: values 0..9 map to months 3..12, and 10..11 map to 1..2, which
    // belong to the next calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int WeekdayOf(int year, int month, int day) {
    const int64_t d = DaysFromCivil(year, month, day);
    // Day 0 was a Thursday (4). Since % truncates toward zero, days before -4 take the second
    // form: d = -5 gives 0 + 6 = 6, a Saturday, which is 1969-12-27.
    return static_cast<int>(d >= -4 ? (d + 4) % 7 : (d + 5) % 7 + 6);
}

LocalDateTime SystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    LocalDateTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    // A leap second of 60 is shown as 59, keeping the second in the range 0..59.
    t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    // Nanoseconds are divided by 10^7 to give hundredths in the range 0..99.
    t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
    t.weekday = local.tm_wday;
    return t;
}

int64_t SystemClock::MonotonicMs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

namespace {

int64_t ToWallMs(const LocalDateTime& t) {
    const int64_t days = DaysFromCivil(t.year, t.month, t.day);
    // The weekday is not stored: it is recomputed from the date on the way back.
    return ((days * 24 + t.hour) * 60 + t.minute) * 60'000 + t.second * 1000 + t.hundredths * 10;
}

LocalDateTime FromWallMs(int64_t ms) {
    int64_t days = ms / 86'400'000;
    int64_t rest = ms % 86'400'000;
    // Floor division for times before 1970: -1 ms becomes day -1 with 86399999 ms left.
    if (rest < 0) {
        rest += 86'400'000;
        --days;
    }
    LocalDateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3'600'000);
    t.minute = static_cast<int>(rest / 60'000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.hundredths = static_cast<int>(rest % 1000 / 10);
    t.weekday = WeekdayOf(t.year, t.month, t.day);
    return t;
}

}  // namespace

VirtualClock::VirtualClock(LocalDateTime start) : wallMs_(ToWallMs(start)) {}

LocalDateTime VirtualClock::Now() const {
    // Acquire loads pair with the release stores and read-modify-writes below, so a reader sees
    // each completed move.
    return FromWallMs(wallMs_.load(std::memory_order_acquire));
}

int64_t VirtualClock::MonotonicMs() const {
    return monotonicMs_.load(std::memory_order_acquire);
}

void VirtualClock::Set(const LocalDateTime& when) {
    // Only the wall time jumps; monotonic time is left alone, so it never goes back.
    wallMs_.store(ToWallMs(when), std::memory_order_release);
}

void VirtualClock::AdvanceMs(int64_t ms) {
    // Zero or negative steps are ignored, so monotonic time never decreases.
    if (ms <= 0) {
        return;
    }
    wallMs_.fetch_add(ms, std::memory_order_acq_rel);
    // The two counters are separate atomics: a reader between the two adds may see the wall time
    // advanced but the monotonic time not yet.
    monotonicMs_.fetch_add(ms, std::memory_order_acq_rel);
}

}  // namespace miradel
