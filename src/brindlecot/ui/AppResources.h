#pragma once

#include "brindlecot/ui/ResourceBundle.h"

#include <QString>

#include <variant>

/// Where the process finds its resource bundle.
class AppResources {
public:
    /// The process's bundle, found on first use and kept for the process's life. When no
    /// candidate folder exists the process stops with "could not load resource bundle: from
    /// <executable folder path> or <build-time path>".
    static const ResourceBundle& bundle();

    /// The lookup behind bundle(), for any executable folder and build-time location: first
    /// <applicationDir>/../share/brindlecot/<bundle>, then <applicationDir>/<bundle>, then
    /// <buildLocation>. Gives the bundle, or the message to stop with.
    static std::variant<ResourceBundle, QString> locate(const QString& applicationDir,
                                                        const QString& buildLocation);

    /// The build tree's bundle, compiled in.
    static QString buildLocation();
};
