#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

/// One HTTP request as it reached the fake GitHub server, kept so that tests can assert what
/// gh sent. For a POST to /graphql whose body is a JSON object, `graphQLQuery` and `variables`
/// hold its "query" and "variables" members; both are empty for every other request.
struct RecordedRequest {
    QString method;
    /// The request target as sent, query string included ("/user/repos?per_page=100").
    QString target;
    /// Header names in lower case; a repeated header keeps its last value.
    QHash<QByteArray, QByteArray> headers;
    QByteArray body;
    QString graphQLQuery;
    QJsonObject variables;

    /// The target without its query string.
    QString path() const;
    /// The header's value, or empty bytes when it was not sent. `name` in any case.
    QByteArray header(const QByteArray& name) const;
    /// A text variable of a GraphQL request; null when the variable is absent or not a text.
    QString variable(const QString& name) const;
};
