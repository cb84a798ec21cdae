#include "github_provider/MessageText.h"

#include <QChar>
#include <QRegularExpression>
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

/// ECMA-48's forms: a control sequence (ESC "[" or CSI, parameters, intermediates, a final
/// character); a control string (ESC "]", "P", "X", "^", "_" or OSC, DCS, SOS, PM, APC, its
/// printable text, then BEL or a string terminator when there is one); any other escape
/// (intermediates and a final character).
const QRegularExpression& escapeSequences() {
    static const QRegularExpression pattern(
        uR"((?:\x{1B}\[|\x{9B})[\x{30}-\x{3F}]*[\x{20}-\x{2F}]*[\x{40}-\x{7E}])"
        uR"(|(?:\x{1B}[\]PX^_]|[\x{90}\x{98}\x{9D}\x{9E}\x{9F}])[^\x{00}-\x{1F}\x{7F}-\x{9F}]*(?:\x{07}|\x{1B}\\|\x{9C})?)"
        uR"(|\x{1B}[\x{20}-\x{2F}]*[\x{30}-\x{7E}])"_s);
    return pattern;
}

bool isRemovedControl(QChar character) {
    return character.category() == QChar::Other_Control && character != u'\n' && character != u'\t';
}

void removeControls(QString& text) {
    text.remove(escapeSequences());
    text.removeIf(isRemovedControl);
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
