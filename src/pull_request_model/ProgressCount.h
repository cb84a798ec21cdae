#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

/// Progress of a set of things that can each be complete (reviewers, status checks).
struct ProgressCount {
    qint64 completed = 0;
    qint64 total = 0;
    qint64 failed = 0;

    /// True exactly when total > 0 and completed == total; 0 of 0 is not complete, and
    /// failures are not looked at.
    bool allComplete() const { return total > 0 && completed == total; }

    /// "completed/total" in decimal, e.g. "3/5"; `failed` does not appear.
    QString label() const;

    friend bool operator==(const ProgressCount&, const ProgressCount&) = default;
};

size_t qHash(const ProgressCount& count, size_t seed = 0) noexcept;
