#pragma once

#include "brindlecot_direct/UpdateCheckResult.h"

#include <QVersionNumber>

class QMessageBox;

/// Builds the one dialog that ends an update check. It is not modal, deletes itself when
/// closed, shows every text as plain text (a version or reason from the feed is never markup),
/// and for an offer its "Download" button opens the release page in the browser.
class UpdateDialog {
public:
    static QMessageBox* create(const UpdateCheckResult& result,
                               const QVersionNumber& currentVersion);
};
