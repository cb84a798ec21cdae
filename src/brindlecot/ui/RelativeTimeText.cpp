/*
 * Writes an elapsed time in at most two units, dropping the remainder instead of rounding, and
 * tells how long that text holds. Both methods count a future `since` as zero.
 */
#include "brindlecot/ui/RelativeTimeText.h"

#include <algorithm>

namespace {

QString unit(qint64 count, const char* singular, const char* plural) {
    return QString::number(count) + QLatin1Char(' ') +
           QLatin1String(count == 1 ? singular : plural);
}

} // namespace

QString RelativeTimeText::format(const QDateTime& since, const QDateTime& now) {
    const qint64 seconds = std::max<qint64>(0, since.secsTo(now));
    if (seconds < 60)
        return unit(seconds, "sec", "sec");
    if (seconds < 3600)
        return unit(seconds / 60, "min", "min") + QStringLiteral(", ") +
               unit(seconds % 60, "sec", "sec");
    if (seconds < 86400)
        return unit(seconds / 3600, "hr", "hr") + QStringLiteral(", ") +
               unit(seconds % 3600 / 60, "min", "min");
    return unit(seconds / 86400, "day", "days") + QStringLiteral(", ") +
           unit(seconds % 86400 / 3600, "hr", "hr");
}

qint64 RelativeTimeText::millisecondsUntilChange(const QDateTime& since, const QDateTime& now) {
    const qint64 elapsed = std::max<qint64>(0, since.msecsTo(now));
    const qint64 step = elapsed < 3600 * 1000 ? 1000 : 60 * 1000;
    // The result runs from 1 to `step` and is never 0, so a timer set from it always moves on. At
    // 125,300 ms elapsed it is 700; at 3,725,000 ms it is 55,000.
    return step - elapsed % step;
}
