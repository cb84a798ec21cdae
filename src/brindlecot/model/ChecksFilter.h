#pragma once

#include "pull_request_model/ProgressCount.h"
#include "pull_request_model/PullRequest.h"
#include "pull_request_model/RawValue.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

/// A pull request's checks, as the Checks filter groups them.
/// The raw value is at once the menu text, the stored settings value and the identity.
enum class ChecksFilter { none, pending, pass, fail };

/// Every case in menu order.
template <>
inline constexpr std::array<ChecksFilter, 4> allCases<ChecksFilter>{
    ChecksFilter::none, ChecksFilter::pending, ChecksFilter::pass, ChecksFilter::fail};

/// "None", "Pending", "Pass", "Fail".
QString rawValue(ChecksFilter value);

/// The identity of a value: its raw value.
inline QString id(ChecksFilter value) {
    return rawValue(value);
}

size_t qHash(ChecksFilter value, size_t seed = 0) noexcept;

/// The category of a checks count, decided in this order: no checks at all (total 0) is
/// `none` even when failures are counted; any failure is `fail`; all complete is `pass`;
/// anything else is `pending`.
ChecksFilter checksCategory(const ProgressCount& checks);

/// checksCategory() of the pull request's checks.
ChecksFilter checksCategory(const PullRequest& pullRequest);
