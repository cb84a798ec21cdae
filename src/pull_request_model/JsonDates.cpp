/*
 * Converts between JSON date text and QDateTime with plain integer arithmetic on days and seconds
 * since 1970. Reading has two routes: Latin-1 text in the exact 20-character UTC form is decoded
 * in place, and everything else goes through parseDate(), which also takes fractions, offsets and
 * lower-case letters. Both check ranges before computing and return nothing for bad input. Writing
 * always yields UTC in whole seconds, so milliseconds do not survive a round trip.
 */
#include "pull_request_model/JsonDecoding.h"

#include "pull_request_model/JsonDateText.h"

#include <algorithm>
#include <cstdio>

namespace {

// Proleptic Gregorian calendar arithmetic on days since 1970-01-01 (H. Hinnant's
// algorithms), so that dates are read and written without going through QDate.
qint64 daysFromCivil(qint64 year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end of the year. 1970-01-01
    // thus belongs to year 1969: era 4, year of era 369, day of year 306, day of era 135080, and 4
    // * 146097 + 135080 - 719468 gives 0.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years. January of year 0 counts
    // as year -1, which must fall in era -1 as year 399, not in era 0.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    qint64 year;
    int month;
    int day;
};

CivilDate civilFromDays(qint64 days) {
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // The corrections take out the leap days before dividing by 365. On the last day of an era,
    // 146096, they give 145999 / 365 = 399; without the final term it would be 400, one year too
    // many.
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Month 0 is March. Day of year 306 gives index 10, which becomes month 1, day 1, and the year
    // is then raised by one for January and February.
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

int daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year and 1900 is not. The month must already be within 1 to 12, as it indexes
    // the table.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

/// Reads exactly `count` ASCII digits at `position`, advancing it; -1 when they are not there.
template <typename Text> int readDigits(Text text, qsizetype& position, int count) {
    // On failure the position stays where it was; -1 cannot be mistaken for a value, since digits
    // never give a negative number.
    if (position + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[position + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    position += count;
    return value;
}

template <typename Text> bool expect(Text text, qsizetype& position, char16_t c) {
    // Advances only on a match, so a caller can try one character after another at the same place.
    if (position >= text.size() || text[position].unicode() != c)
        return false;
    ++position;
    return true;
}

template <typename Text> bool isAsciiDigit(Text text, qsizetype position) {
    // Does no bounds check; the caller must test the position first.
    const char16_t c = text[position].unicode();
    return c >= u'0' && c <= u'9';
}

template <typename Text> std::optional<QDateTime> parseDate(Text text) {
    qsizetype position = 0;
    const int year = readDigits(text, position, 4);
    if (year < 0 || !expect(text, position, u'-'))
        return std::nullopt;
    const int month = readDigits(text, position, 2);
    if (month < 0 || !expect(text, position, u'-'))
        return std::nullopt;
    const int day = readDigits(text, position, 2);
    if (day < 0 || !(expect(text, position, u'T') || expect(text, position, u't')))
        return std::nullopt;
    const int hour = readDigits(text, position, 2);
    if (hour < 0 || !expect(text, position, u':'))
        return std::nullopt;
    const int minute = readDigits(text, position, 2);
    if (minute < 0 || !expect(text, position, u':'))
        return std::nullopt;
    const int second = readDigits(text, position, 2);
    if (second < 0)
        return std::nullopt;

    // Digits beyond the third are consumed but add nothing, because scale has reached 0: ".5"
    // gives 500 and ".1239" gives 123, cut off and not rounded.
    int millisecond = 0;
    if (expect(text, position, u'.')) {
        const qsizetype first = position;
        int scale = 100;
        while (position < text.size() && isAsciiDigit(text, position)) {
            millisecond += scale * (text[position].unicode() - u'0');
            scale /= 10;
            ++position;
        }
        // A point with no digit after it is refused.
        if (position == first)
            return std::nullopt;
    }

    int offsetSeconds = 0;
    if (!(expect(text, position, u'Z') || expect(text, position, u'z'))) {
        int sign = 0;
        if (expect(text, position, u'+'))
            sign = 1;
        else if (expect(text, position, u'-'))
            sign = -1;
        else
            return std::nullopt;
        const int offsetHours = readDigits(text, position, 2);
        if (offsetHours < 0 || offsetHours > 23 || !expect(text, position, u':'))
            return std::nullopt;
        const int offsetMinutes = readDigits(text, position, 2);
        if (offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // The offset is subtracted later to reach UTC: 12:00:00+02:00 gives 7200 and ends as
        // 10:00:00Z.
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
    }
    if (position != text.size())
        return std::nullopt;

    // The month is tested before daysInMonth() uses it as an index. A second of 60 is refused, so
    // leap seconds do not parse.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    const qint64 seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 +
                           second - offsetSeconds;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + millisecond, Qt::UTC);
}

} // namespace

std::optional<QDateTime> parseJsonDate(QStringView text) {
    return parseDate(text);
}

std::optional<QDateTime> parseJsonDate(QLatin1StringView text) {
    // GitHub's own form, "2026-01-02T03:04:05Z", read without the general path's steps.
    const char* c = text.data();
    // A character below '0' wraps to a huge unsigned number, so the single test for more than 9
    // catches both sides.
    const auto digit = [c](int i) { return unsigned(static_cast<unsigned char>(c[i]) - '0'); };
    const auto two = [&digit](int i) { return digit(i) * 10 + digit(i + 1); };
    // The length is compared first, which keeps the indexing after it inside the text.
    if (text.size() != 20 || c[4] != '-' || c[7] != '-' || c[10] != 'T' || c[13] != ':' ||
        c[16] != ':' || c[19] != 'Z')
        return parseDate(text);
    // Nothing is lost by refusing at once: with these separators in place, parseDate() would
    // reject a non-digit here too.
    for (const int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (digit(i) > 9)
            return std::nullopt;
    }
    const int year = int(two(0) * 100 + two(2));
    const int month = int(two(5));
    const int day = int(two(8));
    const int hour = int(two(11));
    const int minute = int(two(14));
    const int second = int(two(17));
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    const qint64 seconds =
        daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

qsizetype writeJsonDate(const QDateTime& dateTime, char (&buffer)[32]) {
    const qint64 milliseconds = dateTime.toMSecsSinceEpoch();
    // Integer division rounds towards zero, so times before 1970 need one less: -1 ms becomes
    // second -1, which is 1969-12-31T23:59:59Z. The days below are rounded down in the same way.
    const qint64 seconds = milliseconds / 1000 - (milliseconds % 1000 < 0 ? 1 : 0);
    const qint64 days = seconds / 86400 - (seconds % 86400 < 0 ? 1 : 0);
    const qint64 secondOfDay = seconds - days * 86400;
    const auto [year, month, day] = civilFromDays(days);
    // Such years do not fit the four fixed digits written below.
    if (year < 0 || year > 9999) {
        const int length = std::snprintf(
            buffer, sizeof buffer, "%lld-%02d-%02dT%02d:%02d:%02dZ", static_cast<long long>(year),
            month, day, int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60));
        // snprintf reports the length it wanted, or a negative number on failure, so the result is
        // held to what the buffer can contain.
        return std::clamp(length, 0, int(sizeof buffer) - 1);
    }
    // Correct for 0 to 99 only, which is why the year is split into two halves.
    const auto two = [](char* at, int value) {
        at[0] = char('0' + value / 10);
        at[1] = char('0' + value % 10);
    };
    two(buffer, int(year / 100));
    two(buffer + 2, int(year % 100));
    buffer[4] = '-';
    two(buffer + 5, month);
    buffer[7] = '-';
    two(buffer + 8, day);
    buffer[10] = 'T';
    two(buffer + 11, int(secondOfDay / 3600));
    buffer[13] = ':';
    two(buffer + 14, int(secondOfDay / 60 % 60));
    buffer[16] = ':';
    two(buffer + 17, int(secondOfDay % 60));
    buffer[19] = 'Z';
    // The terminator is not counted in the returned length.
    buffer[20] = '\0';
    return 20;
}

QString formatJsonDate(const QDateTime& dateTime) {
    char buffer[32];
    // The buffer is filled while the arguments are evaluated, before fromLatin1() reads from it.
    return QString::fromLatin1(buffer, writeJsonDate(dateTime, buffer));
}
