#pragma once

#include <QStringView>

/// Whether `fullName` is a repository's "owner/name" as GitHub allows it: exactly one "/",
/// and both parts non-empty, made only of ASCII letters, digits, "-", "_" and ".", and
/// neither "." nor "..". Such a name is safe as one folder name and as one search term; any
/// other text (blanks, a second "/", a path step) is refused.
bool isRepositoryFullName(QStringView fullName);
