#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

/// Writes a stand-in for a program that a test runs in place of the real one (gh, code,
/// xdg-open, a desktop tool): a shell script of `body` at `path`, whose folder is made, and
/// executable by its owner unless `executable` is false. False when it cannot be written.
[[nodiscard]] inline bool writeStandInScript(const QString& path, const QByteArray& body,
                                             bool executable = true) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write("#!/bin/sh\n" + body) < 0)
        return false;
    file.close();
    QFile::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (executable)
        permissions |= QFileDevice::ExeOwner;
    return file.setPermissions(permissions);
}
