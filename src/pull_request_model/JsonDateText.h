#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <optional>
#include <string_view>

// The date form of the JSON toolkit, on bytes; not for use outside it.

/// Writes formatJsonDate()'s text into `buffer` without allocating; returns its length.
qsizetype writeJsonDate(const QDateTime& dateTime, char (&buffer)[32]);

/// parseJsonDate() of UTF-8 text, such as a parsed document's string.
std::optional<QDateTime> parseJsonDate(std::string_view text);
