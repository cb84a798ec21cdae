#pragma once

#include <QString>

#include <cstddef>
#include <optional>

/// One repository the user can watch. Identified by `fullName` ("owner/name"); equality and
/// hashing take all five fields, so the same repository with another visibility is the
/// same identity but an unequal value.
struct RepositorySummary {
    QString fullName;
    std::optional<QString> visibility;
    std::optional<QString> language;
    std::optional<QString> defaultBranch;
    bool isArchived = false;

    QString id() const { return fullName; }

    friend bool operator==(const RepositorySummary&, const RepositorySummary&) = default;
};

size_t qHash(const RepositorySummary& repository, size_t seed = 0) noexcept;
