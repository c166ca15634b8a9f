/*
 * Formats dates as UTC internet date-time text and parses both families of accepted forms with a
 * small Scanner cursor. Parsing runs in a fixed order. scanDateAndTime reads the fixed-width
 * fields, then an optional fraction is read, then either "Z" or a signed offset. The scanner must
 * then be at the end of the text. Finally makeDate checks the calendar values and shifts the local
 * time by the offset to get UTC. Every failed step returns nullopt; nothing here throws.
 */
#include "VideoCore/Models/InternetDateTime.h"

#include <chrono>
#include <cstdio>

namespace VideoCore {

namespace {

using namespace std::chrono;

// A cursor over the text; every read either consumes exactly what it asks for or fails.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    bool atEnd() const noexcept { return position_ == text_.size(); }
    bool peek(char c) const noexcept { return position_ < text_.size() && text_[position_] == c; }

    // Consumes the character only on a match, so a failed literal leaves the position unchanged.
    // This lets another literal be tried next, as scanOffset does with '+' and then '-'.
    bool literal(char c) noexcept {
        if (!peek(c)) return false;
        ++position_;
        return true;
    }

    // Exactly `count` ASCII digits.
    bool digits(int count, int& value) noexcept {
        value = 0;
        for (int i = 0; i < count; ++i) {
            // Digits already read stay consumed after a failure; every caller then gives up on the
            // whole text.
            if (position_ >= text_.size() || text_[position_] < '0' || text_[position_] > '9') return false;
            value = value * 10 + (text_[position_++] - '0');
        }
        return true;
    }

    // One or more digits of a fraction of a second, kept to nanoseconds.
    bool fraction(nanoseconds& value) noexcept {
        std::int64_t nanos = 0;
        int count = 0;
        while (position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9') {
            // Digits past the ninth are consumed but dropped, which truncates rather than rounds:
            // ".1234567899" gives 123456789 ns.
            if (count < 9) nanos = nanos * 10 + (text_[position_] - '0');
            ++count;
            ++position_;
        }
        if (count == 0) return false;
        // Scales a short fraction up to nanoseconds: ".25" is read as 25 with count 2 and becomes
        // 250000000 ns.
        for (int i = count; i < 9; ++i) nanos *= 10;
        value = nanoseconds(nanos);
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
};

struct LocalDateTime {
    int year, month, day, hour, minute, second;
    nanoseconds fraction{0};
};

bool scanDateAndTime(Scanner& scanner, LocalDateTime& value) {
    return scanner.digits(4, value.year) && scanner.literal('-') && scanner.digits(2, value.month) &&
           scanner.literal('-') && scanner.digits(2, value.day) && scanner.literal('T') &&
           scanner.digits(2, value.hour) && scanner.literal(':') && scanner.digits(2, value.minute) &&
           scanner.literal(':') && scanner.digits(2, value.second);
}

// "+HH:MM" / "-HH:MM" with `colon`, "+HHMM" / "-HHMM" without.
bool scanOffset(Scanner& scanner, bool colon, minutes& offset) {
    int sign = scanner.literal('+') ? 1 : scanner.literal('-') ? -1 : 0;
    int hours = 0, mins = 0;
    if (sign == 0 || !scanner.digits(2, hours) || (colon && !scanner.literal(':')) || !scanner.digits(2, mins))
        return false;
    // A missing sign, an hour above 23 or a minute above 59 all reject the offset.
    if (hours > 23 || mins > 59) return false;
    // Example: "-05:30" gives sign -1 and minutes(-330).
    offset = minutes(sign * (hours * 60 + mins));
    return true;
}

std::optional<Date> makeDate(const LocalDateTime& value, minutes offset) {
    year_month_day date{year(value.year), month(static_cast<unsigned>(value.month)),
                        day(static_cast<unsigned>(value.day))};
    // year_month_day::ok rejects dates such as February 30, and seconds above 59 are refused, so a
    // leap second written as 60 fails.
    if (!date.ok() || value.hour > 23 || value.minute > 59 || value.second > 59) return std::nullopt;
    auto local = sys_days(date) + hours(value.hour) + minutes(value.minute) + seconds(value.second) + value.fraction;
    // Subtracting the offset turns local time into UTC: 10:00+01:00 becomes 09:00Z.
    return time_point_cast<Date::duration>(local - offset);
}

} // namespace

std::string formatInternetDateTime(Date date) {
    // Flooring before splitting drops any fraction toward the past, so a date before 1970 with a
    // fraction still rounds down rather than up.
    auto wholeSeconds = floor<seconds>(date);
    auto dayStart = floor<days>(wholeSeconds);
    year_month_day ymd(dayStart);
    hh_mm_ss time(wholeSeconds - dayStart);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

std::optional<Date> parseInternetDateTime(std::string_view text, bool fractionalSeconds) {
    Scanner scanner(text);
    LocalDateTime value{};
    if (!scanDateAndTime(scanner, value)) return std::nullopt;
    // Without fractionalSeconds, a "." is not consumed here, so the zone check below fails on it.
    if (fractionalSeconds && !(scanner.literal('.') && scanner.fraction(value.fraction))) return std::nullopt;
    minutes offset{0};
    if (!scanner.literal('Z') && !scanOffset(scanner, true, offset)) return std::nullopt;
    if (!scanner.atEnd()) return std::nullopt;
    return makeDate(value, offset);
}

std::optional<Date> parseNumericOffsetDateTime(std::string_view text) {
    Scanner scanner(text);
    LocalDateTime value{};
    minutes offset{0};
    if (!scanDateAndTime(scanner, value) || !scanOffset(scanner, false, offset) || !scanner.atEnd())
        return std::nullopt;
    return makeDate(value, offset);
}

} // namespace VideoCore
