/*
 * Maps the symbol names used by the views to the names of bundled icons through one fixed table.
 * The fallback symbol is itself a key of that table, so it resolves like any other name and must
 * stay there.
 */
#include "brindlecot/ui/SystemSymbol.h"

#include <QHash>

QString SystemSymbol::fallbackSymbol() {
    return QStringLiteral("questionmark.square.dashed");
}

QString SystemSymbol::resourceName(const QString& symbol) {
    // Built on the first call and shared by later ones. Matching is exact and case-sensitive:
    // "tray" gives "inbox", "Tray" gives nothing.
    static const QHash<QString, QString> table = {
        {QStringLiteral("questionmark.square.dashed"), QStringLiteral("question")},
        {QStringLiteral("arrow.turn.down.right"), QStringLiteral("arrow-down-right")},
        {QStringLiteral("person.badge.key"), QStringLiteral("key")},
        {QStringLiteral("tray"), QStringLiteral("inbox")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("alert")},
        {QStringLiteral("person.crop.circle.badge.exclamationmark"), QStringLiteral("person")},
        {QStringLiteral("terminal"), QStringLiteral("terminal")},
        {QStringLiteral("shippingbox"), QStringLiteral("package")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("copy")},
        {QStringLiteral("arrow.triangle.pull"), QStringLiteral("git-pull-request")},
    };
    // An unknown name yields a default-constructed QString, not the fallback's icon; choosing the
    // fallback is left to the caller.
    return table.value(symbol);
}
