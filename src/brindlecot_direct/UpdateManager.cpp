#include "brindlecot_direct/UpdateManager.h"

UpdateManager::UpdateManager(Updater::Configuration configuration, QObject* parent)
    : QObject(parent) {
    m_updaterController = std::make_unique<Updater>(std::move(configuration));
    m_updaterController->start();

    // Queued on this object, so every value arrives on this thread's event loop and none
    // is delivered once the manager is gone.
    const bool initial = m_updaterController->canCheckForUpdates();
    QMetaObject::invokeMethod(
        this, [this, initial] { setCanCheckForUpdates(initial); }, Qt::QueuedConnection);
    m_canCheckForUpdatesObservation =
        connect(m_updaterController.get(), &Updater::canCheckForUpdatesChanged, this,
                &UpdateManager::setCanCheckForUpdates, Qt::QueuedConnection);
}

UpdateManager::~UpdateManager() {
    disconnect(m_canCheckForUpdatesObservation);
}

void UpdateManager::checkForUpdates() {
    m_updaterController->checkForUpdates();
}

void UpdateManager::setCanCheckForUpdates(bool value) {
    if (m_canCheckForUpdates == value)
        return;
    m_canCheckForUpdates = value;
    Q_EMIT canCheckForUpdatesChanged(value);
}
