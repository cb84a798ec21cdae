/*
 * Accepts a repository name by splitting it at the first slash and checking both halves against
 * one ASCII rule.
 */
#include "pull_request_model/RepositoryName.h"

namespace {

bool isNameCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'-' || c == u'_' || c == u'.';
}

bool isNamePart(QStringView part) {
    if (part.isEmpty() || part == u"." || part == u"..")
        return false;
    for (const QChar c : part) {
        if (!isNameCharacter(c.unicode()))
            return false;
    }
    return true;
}

} // namespace

bool isRepositoryFullName(QStringView fullName) {
    const qsizetype slash = fullName.indexOf(u'/');
    if (slash < 0)
        return false;
    // "a/b/c" leaves "b/c" as the second half, whose slash is refused there.
    return isNamePart(fullName.first(slash)) && isNamePart(fullName.sliced(slash + 1));
}
