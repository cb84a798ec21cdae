/*
 * Derives its answers from the stored fields on each call, cutting the target at the first
 * question mark: "/user/repos?per_page=100" gives "/user/repos", and a target without one is
 * returned whole.
 */
#include "support/github/RecordedRequest.h"

#include <QJsonValue>

QString RecordedRequest::path() const {
    const qsizetype question = target.indexOf(QLatin1Char('?'));
    return question < 0 ? target : target.left(question);
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    return headers.value(name.toLower());
}

QString RecordedRequest::variable(const QString& name) const {
    const QJsonValue value = variables.value(name);
    return value.isString() ? value.toString() : QString();
}
