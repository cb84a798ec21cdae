#pragma once

#include <QString>

#include <cstddef>

/// What a branch is called and which repository holds it. Two references match only
/// when both parts are equal, which is what keeps forks with the same branch name apart.
struct BranchReference {
    QString repository;
    QString name;

    friend bool operator==(const BranchReference&, const BranchReference&) = default;
};

size_t qHash(const BranchReference& branch, size_t seed = 0) noexcept;
