#pragma once

#include <QDateTime>
#include <QString>

/// The time elapsed since a moment, as the footer shows it live: "12 sec", "5 min, 3 sec",
/// "2 hr, 4 min", "3 days, 1 hr". A moment in the future counts as no time elapsed.
class RelativeTimeText {
public:
    static QString format(const QDateTime& since, const QDateTime& now);
    /// How long the text stays the same: a second while seconds show, else until the next
    /// minute boundary of the elapsed time.
    static qint64 millisecondsUntilChange(const QDateTime& since, const QDateTime& now);
};
