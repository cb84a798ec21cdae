/*
 * Turns the outcome of an update check into a message box that is ready but not yet shown. The
 * outcome's kind picks the icon, texts and buttons, then every label is forced to plain text
 * before the box goes to the caller. The caller must show it and, as it has no parent, may have to
 * delete it if it is never closed.
 */
#include "brindlecot_direct/UpdateDialog.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

QMessageBox* UpdateDialog::create(const UpdateCheckResult& result,
                                  const QVersionNumber& currentVersion) {
    auto* box = new QMessageBox();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowTitle(QStringLiteral("Brindlecot"));

    switch (result.kind) {
    case UpdateCheckResult::Kind::upToDate:
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("You're up to date."));
        box->setInformativeText(
            QStringLiteral("Brindlecot %1 is the newest version.").arg(currentVersion.toString()));
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case UpdateCheckResult::Kind::updateAvailable: {
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("A new version of Brindlecot is available."));
        // Both values go in at one pass: 1.5.0 as latest and 1.4.2 as current read "Brindlecot
        // 1.5.0 is available; you have 1.4.2."
        box->setInformativeText(
            QStringLiteral("Brindlecot %1 is available; you have %2.")
                .arg(result.latestVersion.toString(), currentVersion.toString()));
        QPushButton* download = box->addButton(QStringLiteral("Download"), QMessageBox::AcceptRole);
        // As the sole button with the reject role, this one also answers Escape, while Enter
        // presses Download.
        box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
        box->setDefaultButton(download);
        // Copied because the box stays open after this call returns, when the caller's result may
        // be gone.
        const QUrl page = result.releasePage;
        QObject::connect(download, &QPushButton::clicked, box,
                         [page] { QDesktopServices::openUrl(page); });
        break;
    }
    case UpdateCheckResult::Kind::failed:
        box->setIcon(QMessageBox::Warning);
        box->setText(QStringLiteral("Unable to check for updates."));
        box->setInformativeText(result.reason);
        box->setStandardButtons(QMessageBox::Ok);
        break;
    }
    // Versions and reasons come from the feed and the server: never markup, never a link.
    // QMessageBox makes only its main text plain (setTextFormat), not the informative one, so
    // every label is made plain once both are in.
    const QList<QLabel*> labels = box->findChildren<QLabel*>();
    for (QLabel* label : labels)
        label->setTextFormat(Qt::PlainText);
    return box;
}
