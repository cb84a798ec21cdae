#pragma once

#include <QDateTime>
#include <QtGlobal>

/// Writes formatJsonDate()'s text into `buffer` without allocating; returns its length.
qsizetype writeJsonDate(const QDateTime& dateTime, char (&buffer)[32]);
