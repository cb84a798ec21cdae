/*
 * Sorts repositories into groups by owner and supplies the icon and label for their visibility.
 * make collects the groups in order of first appearance, then sorts inside each group and finally
 * the groups themselves, both through less and compareNatural. Grouping compares owner keys
 * exactly while sorting ignores letter case, so "Acme" and "acme" stay two groups that compare
 * equal and keep their order of appearance.
 */
#include "brindlecot/ui/RepositoryGroups.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

/// A run of digits without its leading zeros.
QStringView digitRun(QStringView text, qsizetype& at) {
    // Moves `at` past the whole run, which is what advances the loop in compareNatural.
    const qsizetype start = at;
    while (at < text.size() && text[at].isDigit())
        ++at;
    QStringView run = text.mid(start, at - start);
    // One digit is always kept, so "000" becomes "0" and not an empty run.
    while (run.size() > 1 && run.front() == QLatin1Char('0'))
        run = run.mid(1);
    return run;
}

/// The order of file names in a file manager: letter case ignored, digit runs compared as
/// numbers (repo2 before repo10); names that differ only in letter case compare equal.
int compareNatural(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const QStringView left = digitRun(a, i);
            const QStringView right = digitRun(b, j);
            // Without leading zeros the longer run is the larger number, so 2 sorts before 10 by
            // length alone. No conversion to an integer is needed, and long runs cannot overflow.
            if (left.size() != right.size())
                return left.size() < right.size() ? -1 : 1;
            if (const int order = left.compare(right); order != 0)
                return order;
            continue;
        }
        const QChar left = a[i].toCaseFolded();
        const QChar right = b[j].toCaseFolded();
        if (left != right)
            return left.unicode() < right.unicode() ? -1 : 1;
        ++i;
        ++j;
    }
    // One name ran out while all before it matched, so the shorter goes first: "repo" before
    // "repo2".
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}

} // namespace

QString RepositoryGroups::ownerKey(const QString& fullName) {
    // Skipping empty pieces makes "/acme/api" yield "acme"; a name of slashes alone has no pieces
    // and is its own key.
    const QStringList pieces = fullName.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? fullName : pieces.constFirst();
}

bool RepositoryGroups::less(const QString& a, const QString& b) {
    return compareNatural(a, b) < 0;
}

QList<RepositoryGroup> RepositoryGroups::make(const QList<RepositorySummary>& repositories) {
    QList<RepositoryGroup> groups;
    // Maps an owner to an index in `groups`, not to a pointer, because appending can move the
    // elements.
    QHash<QString, qsizetype> byOwner;
    for (const RepositorySummary& repository : repositories) {
        const QString key = ownerKey(repository.fullName);
        auto found = byOwner.constFind(key);
        if (found == byOwner.constEnd()) {
            // The size before the append is the index the new group is about to get.
            found = byOwner.insert(key, groups.size());
            groups.append(RepositoryGroup{key, {}});
        }
        groups[*found].repositories.append(repository);
    }
    for (RepositoryGroup& group : groups) {
        std::stable_sort(group.repositories.begin(), group.repositories.end(),
                         [](const RepositorySummary& a, const RepositorySummary& b) {
                             return less(a.fullName, b.fullName);
                         });
    }
    std::stable_sort(
        groups.begin(), groups.end(),
        [](const RepositoryGroup& a, const RepositoryGroup& b) { return less(a.owner, b.owner); });
    return groups;
}

QString RepositoryGroups::visibilityIcon(const RepositorySummary& repository) {
    // A repository without a visibility counts as not private here, though visibilityLabel calls
    // it unknown.
    const bool isPrivate =
        repository.visibility && repository.visibility->toLower() == QLatin1String("private");
    return isPrivate ? QStringLiteral("eye-closed") : QStringLiteral("eye");
}

QString RepositoryGroups::visibilityLabel(const RepositorySummary& repository) {
    if (!repository.visibility)
        return QStringLiteral("Unknown visibility");
    QStringList words = repository.visibility->split(QLatin1Char(' '));
    for (QString& word : words) {
        word = word.toLower();
        // Two spaces in a row produce an empty word, which has no first character to change.
        if (!word.isEmpty())
            word[0] = word[0].toUpper();
    }
    return words.join(QLatin1Char(' '));
}
