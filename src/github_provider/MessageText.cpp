#include "github_provider/MessageText.h"

#include <QChar>
#include <QTextBoundaryFinder>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

/// No more of a program's output is ever looked at: far more than a kept message needs, even
/// one thick with escape sequences, and little enough that megabytes cost nothing.
constexpr qsizetype maximumExaminedLength = 64 * 1024;

/// The start of a text, and whether anything was left out.
struct Prefix {
    QString text;
    bool cut = false;
};

Prefix decodedPrefix(const QByteArray& bytes) {
    if (bytes.size() <= maximumExaminedLength)
        return {QString::fromUtf8(bytes), false};
    // Back to the first byte of a sequence, so the cut itself decodes to nothing false.
    qsizetype end = maximumExaminedLength;
    while (end > 0 && (uchar(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    return {QString::fromUtf8(bytes.constData(), end), true};
}

Prefix prefixOf(QStringView text) {
    if (text.size() <= maximumExaminedLength)
        return {text.toString(), false};
    qsizetype end = maximumExaminedLength;
    if (text.at(end).isLowSurrogate())
        --end;
    return {text.left(end).toString(), true};
}

bool isWithin(char16_t character, char16_t first, char16_t last) {
    return character >= first && character <= last;
}

bool opensControlString(char16_t character) {
    return character == 0x90 || character == 0x98 || character == 0x9D || character == 0x9E ||
           character == 0x9F;
}

/// Where the escape sequence that starts at `start` ends; `start` when none starts there.
/// ECMA-48's forms: a control sequence (ESC "[" or CSI, parameters, intermediates, a final
/// character); a control string (ESC "]", "P", "X", "^", "_" or OSC, DCS, SOS, PM, APC, its
/// printable text, then BEL or a string terminator when there is one); any other escape
/// (intermediates and a final character). An ESC "[" without its final character is an
/// escape of the last kind. A scan rather than a regular expression: the expression engine
/// alone kept half a megabyte of the idle application resident after one message.
qsizetype escapeSequenceEnd(QStringView text, qsizetype start) {
    const auto at = [&text](qsizetype index) {
        return index < text.size() ? text[index].unicode() : char16_t(0);
    };
    const char16_t first = at(start);
    const bool escape = first == 0x1B;
    if (first == 0x9B || (escape && at(start + 1) == u'[')) {
        qsizetype end = start + (escape ? 2 : 1);
        while (isWithin(at(end), 0x30, 0x3F))
            ++end;
        while (isWithin(at(end), 0x20, 0x2F))
            ++end;
        if (isWithin(at(end), 0x40, 0x7E))
            return end + 1;
    } else if (opensControlString(first) ||
               (escape && QStringView(u"]PX^_").contains(QChar(at(start + 1))))) {
        qsizetype end = start + (escape ? 2 : 1);
        while (end < text.size() && !isWithin(at(end), 0x00, 0x1F) &&
               !isWithin(at(end), 0x7F, 0x9F))
            ++end;
        if (at(end) == 0x07 || at(end) == 0x9C)
            return end + 1;
        if (at(end) == 0x1B && at(end + 1) == u'\\')
            return end + 2;
        return end;
    }
    if (!escape)
        return start;
    qsizetype end = start + 1;
    while (isWithin(at(end), 0x20, 0x2F))
        ++end;
    return isWithin(at(end), 0x30, 0x7E) ? end + 1 : start;
}

bool isRemovedControl(QChar character) {
    return character.category() == QChar::Other_Control && character != u'\n' && character != u'\t';
}

void removeControls(QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (qsizetype index = 0; index < text.size();) {
        const qsizetype end = escapeSequenceEnd(text, index);
        if (end > index) {
            index = end;
            continue;
        }
        if (!isRemovedControl(text[index]))
            kept.append(text[index]);
        ++index;
    }
    text = std::move(kept);
}

/// The last boundary between user-perceived characters at or before `position`.
qsizetype characterBoundaryAtOrBefore(const QString& text, qsizetype position) {
    // Whether a boundary lies at a position depends only on the text before it and the one
    // character at it, so the finder needs no more than that.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               QStringView(text).left(position + 1).toString());
    finder.setPosition(position);
    if (finder.isAtBoundary())
        return position;
    return std::max<qsizetype>(finder.toPreviousBoundary(), 0);
}

bool isBlank(QStringView text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar character) { return character.isSpace(); });
}

QString boundedClean(QString text, bool cut) {
    // The end of the last kept line; what follows it is cut unless it is only white space.
    qsizetype end = text.size();
    qsizetype lineStart = 0;
    for (qsizetype line = 1; line <= MessageText::maximumLines; ++line) {
        const qsizetype feed = text.indexOf(u'\n', lineStart);
        if (feed < 0)
            break;
        if (line == MessageText::maximumLines) {
            end = feed;
            if (!isBlank(QStringView(text).mid(feed)))
                cut = true;
            break;
        }
        lineStart = feed + 1;
    }

    if (!cut && end <= MessageText::maximumLength) {
        text.truncate(end);
        return text;
    }
    // Room for the mark.
    const qsizetype limit = MessageText::maximumLength - 1;
    if (end > limit)
        end = characterBoundaryAtOrBefore(text, limit);
    QStringView kept = QStringView(text).left(end);
    while (!kept.isEmpty() && kept.back().isSpace())
        kept.chop(1);
    // Nothing to show is no message, so that the caller's own text takes its place.
    if (kept.isEmpty())
        return QString();
    return kept.toString() + u"…"_s;
}

} // namespace

QString MessageText::bounded(QStringView text) {
    Prefix prefix = prefixOf(text);
    removeControls(prefix.text);
    return boundedClean(std::move(prefix.text), prefix.cut);
}

QString MessageText::trimmedFromOutput(const QByteArray& bytes) {
    Prefix prefix = decodedPrefix(bytes);
    removeControls(prefix.text);
    return boundedClean(prefix.text.trimmed(), prefix.cut);
}

QString MessageText::fromOutput(const QByteArray& bytes) {
    Prefix prefix = decodedPrefix(bytes);
    removeControls(prefix.text);
    return boundedClean(std::move(prefix.text), prefix.cut);
}
