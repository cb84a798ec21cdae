/*
 * Converts between QDateTime and the date text used in JSON. Reading checks the fixed positions,
 * then an optional fraction, then the required offset, and computes a UTC time with std::chrono;
 * refused text gives nullopt, which JsonReader::toDateTime() turns into an error. Writing keeps
 * whole seconds. The Qt string versions wrap the byte versions, so both follow the same rules.
 */
#include "pull_request_model/JsonDecoding.h"

#include "pull_request_model/JsonDateText.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono;

// Non-ASCII bytes can be negative chars, for which std::isdigit would be undefined.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

/// The two digits at `at`, which are known to be digits.
int twoDigits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

// False past the end, so the parser may probe there.
bool isAt(std::string_view text, std::size_t at, char c) {
    return at < text.size() && text[at] == c;
}

} // namespace

std::optional<QDateTime> parseJsonDate(std::string_view text) {
    // RFC 3339: "yyyy-mm-ddThh:mm:ss", a fraction of any length, then "Z" or "+hh:mm" /
    // "-hh:mm"; "T" and "Z" in either case. Leap seconds are not taken.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // The skipped positions hold the separators, and the length check above keeps every index in
    // range.
    for (const std::size_t digit : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
        if (!isDigit(text[digit]))
            return std::nullopt;
    }
    const int hour = twoDigits(text, 11);
    const int minute = twoDigits(text, 14);
    const int second = twoDigits(text, 17);

    std::size_t at = 19;
    int millisecond = 0;
    if (isAt(text, at, '.')) {
        const std::size_t first = ++at;
        // ".25" gives 200 + 50 = 250. From the fourth digit on scale is 0, so ".9996" is cut to
        // 999 and never rounds into the next second.
        for (int scale = 100; at < text.size() && isDigit(text[at]); ++at, scale /= 10)
            millisecond += scale * (text[at] - '0');
        if (at == first)
            return std::nullopt;
    }

    int offsetMinutes = 0;
    if (isAt(text, at, 'Z') || isAt(text, at, 'z')) {
        ++at;
    } else if (text.size() - at == 6 && (text[at] == '+' || text[at] == '-') &&
               isDigit(text[at + 1]) && isDigit(text[at + 2]) && text[at + 3] == ':' &&
               isDigit(text[at + 4]) && isDigit(text[at + 5])) {
        const int offsetHours = twoDigits(text, at + 1);
        const int offsetRest = twoDigits(text, at + 4);
        if (offsetHours > 23 || offsetRest > 59)
            return std::nullopt;
        // "-05:30" gives -330.
        offsetMinutes = (text[at] == '-' ? -1 : 1) * (offsetHours * 60 + offsetRest);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;

    const year_month_day date{year(twoDigits(text, 0) * 100 + twoDigits(text, 2)),
                              month(unsigned(twoDigits(text, 5))),
                              day(unsigned(twoDigits(text, 8)))};
    // Refuses dates such as 2023-02-29, and must precede sys_days(), which needs a valid month.
    if (!date.ok() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // Subtracting the offset may cross midnight: 2024-03-01T01:30:00+02:00 becomes
    // 2024-02-29T23:30:00Z.
    const sys_time<milliseconds> time = sys_days(date) + hours(hour) +
                                        minutes(minute - offsetMinutes) + seconds(second) +
                                        milliseconds(millisecond);
    // Only times that have this form in UTC, so that every time read can be written back.
    if (time < sys_days(year(0) / 1 / 1) || time >= sys_days(year(10000) / 1 / 1))
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(time.time_since_epoch().count(), Qt::UTC);
}

std::optional<QDateTime> parseJsonDate(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    return parseJsonDate(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

qsizetype writeJsonDate(const QDateTime& dateTime, char (&buffer)[32]) {
    // Rounds down, not toward zero: 1 ms before 1970 is 23:59:59 of the day before.
    const sys_seconds time =
        floor<seconds>(sys_time<milliseconds>(milliseconds(dateTime.toMSecsSinceEpoch())));
    const sys_days date = floor<days>(time);
    const year_month_day calendar(date);
    const hh_mm_ss<seconds> clock(time - date);
    const int length = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                                     int(calendar.year()), unsigned(calendar.month()),
                                     unsigned(calendar.day()), int(clock.hours().count()),
                                     int(clock.minutes().count()), int(clock.seconds().count()));
    // snprintf may return a negative value or more than fits; a usual date gives 20.
    return std::clamp(length, 0, int(sizeof buffer) - 1);
}

QString formatJsonDate(const QDateTime& dateTime) {
    char buffer[32];
    // The buffer is filled while the arguments are evaluated, before fromLatin1() reads it.
    return QString::fromLatin1(buffer, writeJsonDate(dateTime, buffer));
}
