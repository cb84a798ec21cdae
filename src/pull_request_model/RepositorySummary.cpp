/*
 * Hashes all five fields that equality compares, each result seeding the next step; the optional
 * ones go through qHashOptional().
 */
#include "pull_request_model/RepositorySummary.h"

#include "pull_request_model/HashCombine.h"

size_t qHash(const RepositorySummary& repository, size_t seed) noexcept {
    seed = qHashMulti(seed, repository.fullName);
    seed = qHashOptional(repository.visibility, seed);
    seed = qHashOptional(repository.language, seed);
    seed = qHashOptional(repository.defaultBranch, seed);
    return qHashMulti(seed, repository.isArchived);
}
