#pragma once

#include "brindlecot_direct/Updater.h"

#include <QObject>

#include <memory>

/// The application's one contact with its updater: starts it when made, mirrors whether a
/// check may start now into `canCheckForUpdates` (which enables the "Check for Updates…"
/// commands), and starts a user-initiated check.
///
/// `canCheckForUpdates` is false at creation. The updater's flag reaches it through the event
/// loop of the manager's thread, the current value first and then every change, so even the
/// first true arrives after the constructor has returned.
class UpdateManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)

public:
    explicit UpdateManager(Updater::Configuration configuration = Updater::builtInConfiguration(),
                           QObject* parent = nullptr);
    ~UpdateManager() override;

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }

    /// Asks the updater for a user-initiated check; the updater does the rest.
    void checkForUpdates();

    Updater* updaterController() const { return m_updaterController.get(); }

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheckForUpdates);

private:
    void setCanCheckForUpdates(bool value);

    bool m_canCheckForUpdates = false;
    std::unique_ptr<Updater> m_updaterController;
    QMetaObject::Connection m_canCheckForUpdatesObservation;
};
