#pragma once

#include <QDateTime>
#include <QLatin1StringView>
#include <QtGlobal>

#include <optional>

/// Writes formatJsonDate()'s text into `buffer` without allocating; returns its length.
qsizetype writeJsonDate(const QDateTime& dateTime, char (&buffer)[32]);

/// parseJsonDate() of a Latin-1 text, such as the ASCII bytes of a parsed document.
std::optional<QDateTime> parseJsonDate(QLatin1StringView text);
