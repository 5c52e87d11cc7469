/*
 * Converts between ISO 8601 text and a moment held as local 100-nanosecond ticks since 0001-01-01
 * plus an offset in minutes. ToIsoString splits the ticks into days and time of day and turns the
 * days into a civil date through days since 1970. ParseIso uses a Scanner to read a date, an
 * optional time and an optional offset in that order, and the text must end there. Now reads the
 * platform's local clock, and ParseIso uses Now's offset when the text names none.
 */
#include "core/model/offset_date_time.h"

#include "core/common/text.h"
#include "core/model/local_time.h"

namespace Ravenquill::Core {
namespace {

constexpr std::int64_t TicksPerSecond = 10'000'000;
constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
constexpr std::int64_t TicksPerDay = 24 * 60 * TicksPerMinute;
constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31T23:59:59.9999999
constexpr std::int64_t DaysBefore0001 = 719'162;              // days from 0001-01-01 to 1970-01-01
// That is ±840 minutes.
constexpr int MaxOffsetMinutes = 14 * 60;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day last. For 1970-01-01: y=1969, era 4, yoe 369,
    // doy 306, doe 135080, and 4×146097+135080−719468=0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil: z counts days since 1970-01-01, and z = 0 traces back to
// 1970-01-01.
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 and 2024 are leap years and 1900 is not, so ParseDate refuses 1900-02-29.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

// Reads left to right from one position. Each parse function below gives up at the first false
// result.
class Scanner {
public:
    explicit Scanner(std::wstring_view text) : text_(text) {}
    bool AtEnd() const { return pos_ == text_.size(); }
    bool Peek(wchar_t c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool Take(wchar_t c) {
        if (!Peek(c)) return false;
        ++pos_;
        return true;
    }
    bool PeekDigit() const { return pos_ < text_.size() && text_[pos_] >= L'0' && text_[pos_] <= L'9'; }
    // Exactly count digits.
    bool Digits(int count, int& value) {
        value = 0;
        for (int i = 0; i < count; ++i) {
            // On failure the digits before the non-digit are already consumed.
            if (!PeekDigit()) return false;
            value = value * 10 + (text_[pos_++] - L'0');
        }
        return true;
    }

private:
    std::wstring_view text_;
    std::size_t pos_ = 0;
};

struct Date {
    int Year = 0;
    unsigned Month = 0;
    unsigned Day = 0;
};

// "yyyy-MM-dd" of a date that exists.
std::optional<Date> ParseDate(Scanner& scan) {
    int year = 0, month = 0, day = 0;
    // The lengths are fixed, so "2024-2-5" fails.
    if (!scan.Digits(4, year) || !scan.Take(L'-') || !scan.Digits(2, month) || !scan.Take(L'-') || !scan.Digits(2, day))
        return std::nullopt;
    // Year 0000 and days past the month's end are refused, such as 2023-02-29.
    if (year < 1 || month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > DaysInMonth(year, month))
        return std::nullopt;
    return Date{year, static_cast<unsigned>(month), static_cast<unsigned>(day)};
}

// Ticks since midnight.
struct TimeOfDay {
    std::int64_t Ticks = 0;
};

// Digits of a second's fraction, as ticks; digits past the seventh are finer than a tick and are
// dropped.
std::optional<std::int64_t> ParseFraction(Scanner& scan) {
    // The separator must be followed by at least one digit.
    if (!scan.PeekDigit()) return std::nullopt;
    std::int64_t fraction = 0;
    int digits = 0;
    int digit = 0;
    while (scan.Digits(1, digit)) {
        // Digits past the seventh are cut off, not rounded: "123456789" gives 1234567 ticks.
        if (digits < 7) fraction = fraction * 10 + digit;
        ++digits;
    }
    // "5" scales to 5000000 ticks, which is half a second.
    for (; digits < 7; ++digits) fraction *= 10;
    return fraction;
}

// "HH:mm", "HH:mm:ss" or "HH:mm:ss.fffffff" (',' as well as '.'), after the 'T'.
std::optional<TimeOfDay> ParseTime(Scanner& scan) {
    int hour = 0, minute = 0, second = 0;
    std::int64_t fraction = 0;
    if (!scan.Digits(2, hour) || !scan.Take(L':') || !scan.Digits(2, minute)) return std::nullopt;
    if (scan.Take(L':')) {
        if (!scan.Digits(2, second)) return std::nullopt;
        if (scan.Take(L'.') || scan.Take(L',')) {
            const std::optional<std::int64_t> parsed = ParseFraction(scan);
            if (!parsed) return std::nullopt;
            fraction = *parsed;
        }
    }
    // Checked after reading, so 24:00 and a leap second of 60 are refused.
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // "10:30:15.5" gives 37815 seconds × 10^7 + 5000000 = 378155000000 ticks.
    return TimeOfDay{((hour * 60LL + minute) * 60 + second) * TicksPerSecond + fraction};
}

// "Z", "+HH", "+HH:mm" or "+HHmm" (and '-'): the offset in minutes, left empty when the text names
// none; false when what it names is malformed.
bool ParseOffset(Scanner& scan, std::optional<std::int32_t>& offset) {
    offset.reset();
    if (scan.Take(L'Z') || scan.Take(L'z')) {
        offset = 0;
        return true;
    }
    // Text that does not start an offset leaves the offset empty, and ParseIso then requires the
    // end of the text.
    if (!scan.Peek(L'+') && !scan.Peek(L'-')) return true;
    const bool negative = scan.Take(L'-');
    if (!negative) scan.Take(L'+');
    int hours = 0, minutes = 0;
    // Hours are not bounded here; ParseIso refuses totals beyond 840 minutes.
    if (!scan.Digits(2, hours)) return false;
    if (scan.Take(L':')) {
        if (!scan.Digits(2, minutes)) return false;
    } else if (scan.PeekDigit() && !scan.Digits(2, minutes)) {
        return false;
    }
    if (minutes > 59) return false;
    // "+05:30" gives 330, and "-03" gives -180.
    offset = negative ? -(hours * 60 + minutes) : hours * 60 + minutes;
    return true;
}

}  // namespace

OffsetDateTime OffsetDateTime::Now() {
    const Detail::LocalNow now = Detail::CurrentLocalTime();
    return {now.LocalTicks, now.OffsetMinutes};
}

std::wstring OffsetDateTime::ToIsoString() const {
    const std::int64_t days = LocalTicks / TicksPerDay;
    std::int64_t rest = LocalTicks % TicksPerDay;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    // LocalTicks count from 0001-01-01, so subtracting DaysBefore0001 gives the days since 1970
    // that CivilFromDays expects.
    CivilFromDays(days - DaysBefore0001, year, month, day);
    const auto hours = static_cast<int>(rest / (60 * TicksPerMinute));
    rest %= 60 * TicksPerMinute;
    const auto minutes = static_cast<int>(rest / TicksPerMinute);
    rest %= TicksPerMinute;
    const auto seconds = static_cast<int>(rest / TicksPerSecond);
    auto fraction = static_cast<int>(rest % TicksPerSecond);

    std::wstring text = Text::PaddedDecimal(year, 4) + L'-' + Text::PaddedDecimal(month, 2) + L'-' +
                        Text::PaddedDecimal(day, 2) + L'T' + Text::PaddedDecimal(hours, 2) + L':' +
                        Text::PaddedDecimal(minutes, 2) + L':' + Text::PaddedDecimal(seconds, 2);
    if (fraction != 0) {
        std::size_t digits = 7;
        // Trailing zeros are dropped: 1234000 prints as ".1234" and 5000000 as ".5". A zero
        // fraction prints nothing.
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        text += L'.' + Text::PaddedDecimal(fraction, digits);
    }
    // The offset is always written as ±HH:mm, so zero is "+00:00" and −90 is "-01:30".
    const int offset = OffsetMinutes < 0 ? -OffsetMinutes : OffsetMinutes;
    return text + (OffsetMinutes < 0 ? L'-' : L'+') + Text::PaddedDecimal(offset / 60, 2) + L':' +
           Text::PaddedDecimal(offset % 60, 2);
}

std::optional<OffsetDateTime> OffsetDateTime::ParseIso(std::wstring_view text) {
    Scanner scan(text);
    const std::optional<Date> date = ParseDate(scan);
    if (!date) return std::nullopt;
    std::optional<TimeOfDay> time = TimeOfDay{};
    // A date alone means midnight, but a 'T' must be followed by a valid time.
    if (scan.Take(L'T') || scan.Take(L't')) time = ParseTime(scan);
    if (!time) return std::nullopt;
    std::optional<std::int32_t> offset;
    if (!ParseOffset(scan, offset) || !scan.AtEnd()) return std::nullopt;
    // Without an offset the time is this machine's local time.
    const std::int32_t minutes = offset ? *offset : Now().OffsetMinutes;
    // Applies to a named offset too, so "+15:00" is refused.
    if (minutes > MaxOffsetMinutes || minutes < -MaxOffsetMinutes) return std::nullopt;

    const std::int64_t ticks =
        (DaysFromCivil(date->Year, date->Month, date->Day) + DaysBefore0001) * TicksPerDay + time->Ticks;
    // The UTC moment must lie within 0001-01-01 to MaxTicks, so 0001-01-01T00:00+01:00 is refused.
    // The stored ticks stay local.
    const std::int64_t utc = ticks - minutes * TicksPerMinute;
    if (utc < 0 || utc > MaxTicks) return std::nullopt;
    return OffsetDateTime{ticks, minutes};
}

}  // namespace Ravenquill::Core
