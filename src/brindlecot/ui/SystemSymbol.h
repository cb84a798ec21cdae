#pragma once

#include <QString>

/// The desktop has no system symbol set: each symbol name the views use is drawn with a
/// bundled octicon instead.
class SystemSymbol {
public:
    /// The symbol shown in place of an icon that cannot be loaded.
    static QString fallbackSymbol();

    /// The bundle icon that draws `symbol`; empty for a name the views never use.
    static QString resourceName(const QString& symbol);
};
