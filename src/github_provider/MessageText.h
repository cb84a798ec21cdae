#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

/// Turns what gh prints into a message fit to show: the window lays out every character of a
/// message, so one from a program's output must be small and plain, whatever the program
/// wrote (megabytes of standard error, gh's colours, a terminal title).
namespace MessageText {

/// At most this many lines of a message are kept.
inline constexpr qsizetype maximumLines = 10;
/// At most this many characters of a message are kept, "…" included.
inline constexpr qsizetype maximumLength = 500;

/// `text` without terminal escape sequences (CSI, OSC and the other ESC forms, in their
/// 7-bit and 8-bit shapes) and without control characters other than line feeds and tabs,
/// then its first `maximumLines` lines and at most `maximumLength` characters. A cut falls
/// between two user-perceived characters (never inside a surrogate pair or before a
/// combining mark) and is marked by "…" after the kept text, with the white space before the
/// cut dropped. Text within both limits keeps everything but the removed characters, its
/// white space included.
QString bounded(QStringView text);

/// `bytes` decoded as UTF-8 (an invalid sequence becomes U+FFFD), cleaned as bounded() does,
/// trimmed of white space at both ends, then bounded. Empty when nothing printable is left.
QString trimmedFromOutput(const QByteArray& bytes);

/// `bytes` decoded as UTF-8 (repairing) and bounded, nothing trimmed.
QString fromOutput(const QByteArray& bytes);

} // namespace MessageText
