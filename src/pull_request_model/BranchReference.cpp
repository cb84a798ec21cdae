/*
 * Hashes the same two fields that equality compares, so equal references hash alike.
 */
#include "pull_request_model/BranchReference.h"

#include <QHashFunctions>

size_t qHash(const BranchReference& branch, size_t seed) noexcept {
    return qHashMulti(seed, branch.repository, branch.name);
}
