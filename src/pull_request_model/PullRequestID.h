#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

/// The identity of one pull request; the key of every set and map of pull requests.
/// Two identities that differ only in `host` are different pull requests.
struct PullRequestID {
    QString provider;
    QString host;
    QString repository;
    qint64 number = 0;

    /// provider|host|repository|number, the number in plain decimal (minus sign when
    /// negative). Nothing is escaped: a "|" inside a field is written as it is.
    QString storageKey() const;

    friend bool operator==(const PullRequestID&, const PullRequestID&) = default;
};

size_t qHash(const PullRequestID& id, size_t seed = 0) noexcept;
