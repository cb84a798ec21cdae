#pragma once

#include "brindlecot/model/ChecksFilter.h"
#include "brindlecot/model/MenuModelClock.h"
#include "brindlecot/model/MergeabilityFilter.h"
#include "brindlecot/model/ModelTask.h"
#include "brindlecot/model/PollingInterval.h"
#include "brindlecot/model/ReviewerFilter.h"
#include "brindlecot/model/ReviewFilter.h"
#include "brindlecot/model/StatusFilter.h"
#include "brindlecot/services/PullRequestDiskCache.h"
#include "brindlecot/services/VisitStore.h"
#include "pull_request_model/PullRequest.h"
#include "pull_request_model/PullRequestID.h"
#include "pull_request_model/PullRequestRow.h"
#include "pull_request_model/RepositorySummary.h"
#include "pull_request_model/ReviewerScope.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class LoginItem;
class PullRequestNotifying;
class PullRequestProvider;
class UserDefaults;

/// The one state object of the menu window. Lives on the main thread; the views read its
/// properties, connect to their NOTIFY signals and change it only through its operations
/// (and the two writable properties).
///
/// Change rule: a property's signal fires only when the stored value changed, except `rows`,
/// the new-pull-request baseline and the in-place set operations (the toggles,
/// toggleRepository(), selectRepositories()), which signal on every write. Every assignment
/// of `projectDirectory` writes "editor.projectDirectory", equal or not.
///
/// The model owns four tasks (refresh, polling, notification set-up, notification
/// delivery). Destroying the model requests stop on all of them and on every refresh it is
/// running, so each coroutine ends at its next check; no state is written at tear-down.
class PullRequestMenuModel : public QObject {
    Q_OBJECT

public:
    /// What the content area shows. Equal when the same case and, for the three message
    /// cases, the same text.
    class State {
    public:
        enum class Kind {
            idle,
            checkingAuthentication,
            loading,
            loaded,
            signedOut,
            unavailable,
            failed
        };

        State() = default;
        static State idle() { return State(Kind::idle, {}); }
        static State checkingAuthentication() { return State(Kind::checkingAuthentication, {}); }
        static State loading() { return State(Kind::loading, {}); }
        static State loaded() { return State(Kind::loaded, {}); }
        static State signedOut(QString message) {
            return State(Kind::signedOut, std::move(message));
        }
        static State unavailable(QString message) {
            return State(Kind::unavailable, std::move(message));
        }
        static State failed(QString message) { return State(Kind::failed, std::move(message)); }

        Kind kind() const { return m_kind; }
        /// The text of `signedOut`, `unavailable` and `failed`; empty for the other cases.
        const QString& message() const { return m_message; }

        friend bool operator==(const State&, const State&) = default;

    private:
        State(Kind kind, QString message)
            : m_kind(kind)
            , m_message(std::move(message)) {}

        Kind m_kind = Kind::idle;
        QString m_message;
    };

    /// The view under which a list of pull requests was produced; two scopes are equal when
    /// all seven fields are.
    struct NotificationScope {
        std::optional<QString> account;
        ReviewerScope reviewer = ReviewerScope::myself;
        QSet<QString> repositories;
        QSet<ReviewFilter> reviewFilters;
        QSet<StatusFilter> statuses;
        QSet<ChecksFilter> checks;
        QSet<MergeabilityFilter> mergeabilities;

        friend bool operator==(const NotificationScope&, const NotificationScope&) = default;
    };

    /// What the last successful refresh showed: its scope, the ids of its rows, and its time.
    struct NewPullRequestBaseline {
        NotificationScope scope;
        QSet<PullRequestID> ids;
        QDateTime refreshedAt;
    };

    Q_PROPERTY(PullRequestMenuModel::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QList<PullRequestRow> rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QList<RepositorySummary> repositories READ repositories NOTIFY repositoriesChanged)
    Q_PROPERTY(std::optional<QString> account READ account NOTIFY accountChanged)
    Q_PROPERTY(
        std::optional<QDateTime> lastRefreshed READ lastRefreshed NOTIFY lastRefreshedChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(
        bool launchAtLoginEnabled READ launchAtLoginEnabled NOTIFY launchAtLoginEnabledChanged)
    Q_PROPERTY(bool unblockedNotificationsEnabled READ unblockedNotificationsEnabled NOTIFY
                   unblockedNotificationsEnabledChanged)
    Q_PROPERTY(bool newPullRequestNotificationsEnabled READ newPullRequestNotificationsEnabled
                   NOTIFY newPullRequestNotificationsEnabledChanged)
    Q_PROPERTY(bool notificationSettingsRequired READ notificationSettingsRequired WRITE
                   setNotificationSettingsRequired NOTIFY notificationSettingsRequiredChanged)
    Q_PROPERTY(std::optional<QString> settingsError READ settingsError NOTIFY settingsErrorChanged)
    Q_PROPERTY(std::optional<QString> refreshError READ refreshError NOTIFY refreshErrorChanged)
    Q_PROPERTY(QSet<QString> selectedRepositories READ selectedRepositories NOTIFY
                   selectedRepositoriesChanged)
    Q_PROPERTY(QSet<StatusFilter> statuses READ statuses NOTIFY statusesChanged)
    Q_PROPERTY(QSet<ChecksFilter> checks READ checks NOTIFY checksChanged)
    Q_PROPERTY(QSet<ReviewFilter> reviewFilters READ reviewFilters NOTIFY reviewFiltersChanged)
    Q_PROPERTY(
        QSet<MergeabilityFilter> mergeabilities READ mergeabilities NOTIFY mergeabilitiesChanged)
    Q_PROPERTY(PollingInterval pollingInterval READ pollingInterval NOTIFY pollingIntervalChanged)
    Q_PROPERTY(ReviewerFilter reviewerFilter READ reviewerFilter NOTIFY reviewerFilterChanged)
    Q_PROPERTY(QString projectDirectory READ projectDirectory WRITE setProjectDirectory NOTIFY
                   projectDirectoryChanged)

    /// Reads every setting (converting older keys once and writing their current form),
    /// restores the cached snapshot when it was taken under the current reviewer scope and
    /// selection, starts the notification set-up task and the polling loop. Never fails.
    /// `loginItem` is the application's own login entry; `clock` defaults to the system's.
    PullRequestMenuModel(std::shared_ptr<PullRequestProvider> provider, VisitStore visits,
                         std::shared_ptr<UserDefaults> defaults, PullRequestDiskCache cache,
                         std::shared_ptr<PullRequestNotifying> notifier,
                         std::shared_ptr<LoginItem> loginItem,
                         std::shared_ptr<MenuModelClock> clock = nullptr,
                         QObject* parent = nullptr);
    ~PullRequestMenuModel() override;

    // Observable properties.
    const State& state() const { return m_state; }
    const QList<PullRequestRow>& rows() const { return m_rows; }
    const QList<RepositorySummary>& repositories() const { return m_repositories; }
    const std::optional<QString>& account() const { return m_account; }
    const std::optional<QDateTime>& lastRefreshed() const { return m_lastRefreshed; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool launchAtLoginEnabled() const { return m_launchAtLoginEnabled; }
    bool unblockedNotificationsEnabled() const { return m_unblockedNotificationsEnabled; }
    bool newPullRequestNotificationsEnabled() const { return m_newPullRequestNotificationsEnabled; }
    bool notificationSettingsRequired() const { return m_notificationSettingsRequired; }
    const std::optional<QString>& settingsError() const { return m_settingsError; }
    const std::optional<QString>& refreshError() const { return m_refreshError; }
    const QSet<QString>& selectedRepositories() const { return m_selectedRepositories; }
    const QSet<StatusFilter>& statuses() const { return m_statuses; }
    const QSet<ChecksFilter>& checks() const { return m_checks; }
    const QSet<ReviewFilter>& reviewFilters() const { return m_reviewFilters; }
    const QSet<MergeabilityFilter>& mergeabilities() const { return m_mergeabilities; }
    PollingInterval pollingInterval() const { return m_pollingInterval; }
    ReviewerFilter reviewerFilter() const { return m_reviewerFilter; }
    const QString& projectDirectory() const { return m_projectDirectory; }

    /// The alert's buttons set it false.
    void setNotificationSettingsRequired(bool required);
    /// Writes "editor.projectDirectory" on every call; signals only when the text changed.
    void setProjectDirectory(const QString& directory);

    // Refresh.

    /// Checks authentication, fetches the selected repositories' open pull requests for the
    /// current reviewer scope, lists the repositories, rebuilds the rows, stores a snapshot
    /// and hands new and newly unblocked pull requests to the notifications. Returns at once
    /// while another refresh runs. Never throws; failures end in `state` or `refreshError`.
    /// A stop requested on `stop` (or the model's destruction) makes it end at its next
    /// check without applying anything.
    QCoro::Task<void> refresh(std::stop_token stop = {});

    // Refresh triggers.

    /// The window was shown: re-reads the login item, cancels the pending triggered refresh
    /// and starts one now (after any running refresh has ended).
    void menuOpened();
    /// Equal value: nothing at all. Otherwise stores it, empties the list (state `loading`)
    /// and refreshes as soon as no refresh runs.
    void setReviewerFilter(ReviewerFilter filter);
    /// Stores the interval (also when unchanged) and restarts the polling wait.
    void setPollingInterval(PollingInterval interval);
    void toggleRepository(const QString& fullName);
    /// true: select every listed repository (none when nothing is listed); false: none.
    void selectAllRepositories(bool selected);
    /// Adds (true) or removes (false) the given full names.
    void selectRepositories(const QStringList& fullNames, bool selected);

    // Filters.
    void toggleStatus(StatusFilter status);
    void toggleChecks(ChecksFilter checks);
    void toggleReviewFilter(ReviewFilter review);
    void toggleMergeability(MergeabilityFilter mergeability);
    /// Rebuilds `rows` from the fetched pull requests through the current filters; signals
    /// `rowsChanged` every time.
    void rebuildRows();

    // Visits, login item, editor.

    /// A visit not earlier than the pull request's last update.
    bool isVisited(const PullRequest& pullRequest) const;
    void recordVisit(const PullRequest& pullRequest);
    /// Registers or unregisters the login item; a failure lands in `settingsError`.
    void toggleLaunchAtLogin();
    /// Opens the pull request's head branch in the editor, in a worktree beside the local
    /// clone "<projectDirectory>/<repository name>". Gives nothing on success, else the text
    /// to show. `progress` receives short status texts on the main thread.
    QCoro::Task<std::optional<QString>> openInEditor(PullRequest pullRequest,
                                                     std::function<void(QString)> progress);

    // Notifications.
    QCoro::Task<void> toggleUnblockedNotifications();
    QCoro::Task<void> toggleNewPullRequestNotifications();

    /// One record per id, at the position of its first occurrence, with the content of the
    /// most recently updated one (the first of equally recent ones).
    static QList<PullRequest> uniquePullRequests(const QList<PullRequest>& pullRequests);

    // Internal state, read-only, for tests and diagnostics.
    const QList<PullRequest>& allPullRequests() const { return m_allPullRequests; }
    bool hasSnapshot() const { return m_hasSnapshot; }
    const std::optional<NewPullRequestBaseline>& newPullRequestBaseline() const {
        return m_newPullRequestBaseline;
    }
    const std::optional<ModelTask>& refreshTask() const { return m_refreshTask; }
    const std::optional<ModelTask>& pollingTask() const { return m_pollingTask; }
    const std::optional<ModelTask>& notificationSetupTask() const {
        return m_notificationSetupTask;
    }
    const std::optional<ModelTask>& notificationDeliveryTask() const {
        return m_notificationDeliveryTask;
    }

Q_SIGNALS:
    void stateChanged();
    void rowsChanged();
    void repositoriesChanged();
    void accountChanged();
    void lastRefreshedChanged();
    void isRefreshingChanged();
    void launchAtLoginEnabledChanged();
    void unblockedNotificationsEnabledChanged();
    void newPullRequestNotificationsEnabledChanged();
    void notificationSettingsRequiredChanged();
    void settingsErrorChanged();
    void refreshErrorChanged();
    void selectedRepositoriesChanged();
    void statusesChanged();
    void checksChanged();
    void reviewFiltersChanged();
    void mergeabilitiesChanged();
    void pollingIntervalChanged();
    void reviewerFilterChanged();
    void projectDirectoryChanged();
    // The private tracked values.
    void allPullRequestsChanged();
    void hasSnapshotChanged();
    void newPullRequestBaselineChanged();

private:
    struct DeliveryWork;

    template <typename T, typename Signal> void assign(T& storage, T value, Signal changed);

    void readSettings();
    void restoreSnapshot();
    void schedulePolling();
    void scheduleRepositoryRefresh();
    void persistRepositories();
    template <typename Filter> void persist(const QSet<Filter>& values, const QString& key);
    bool rowPredicate(const PullRequest& pullRequest) const;
    static QList<PullRequest> openPullRequests(const QList<PullRequest>& pullRequests);
    bool readLaunchAtLogin() const;
    void setRows(QList<PullRequestRow> rows);
    void setNewPullRequestBaseline(std::optional<NewPullRequestBaseline> baseline);
    void replaceRefreshTask(ModelTask task);
    void startDelivery(DeliveryWork work);

    QCoro::Task<void> prepareNotifications();
    QCoro::Task<void> notifyForNewlyUnblockedPullRequests(QList<PullRequest> current,
                                                          QList<PullRequest> previous,
                                                          std::stop_token stop);
    QCoro::Task<void> notifyForNewPullRequests(QList<PullRequest> newPullRequests,
                                               std::stop_token stop);
    QCoro::Task<void> toggleNotificationSwitch(bool unblocked);

    // Task bodies: static, holding the model through a QPointer checked after every await.
    static QCoro::Task<void> runMenuOpened(QPointer<PullRequestMenuModel> model, ModelTask task,
                                           std::shared_ptr<MenuModelClock> clock);
    static QCoro::Task<void> runPolling(QPointer<PullRequestMenuModel> model, ModelTask task,
                                        std::shared_ptr<MenuModelClock> clock);
    static QCoro::Task<void> runRepositoryRefresh(QPointer<PullRequestMenuModel> model,
                                                  ModelTask task,
                                                  std::shared_ptr<MenuModelClock> clock);
    static QCoro::Task<void> runReviewerRefresh(QPointer<PullRequestMenuModel> model,
                                                ModelTask task,
                                                std::shared_ptr<MenuModelClock> clock);
    static QCoro::Task<void> runNotificationSetup(QPointer<PullRequestMenuModel> model,
                                                  ModelTask task);
    static QCoro::Task<void> runDelivery(QPointer<PullRequestMenuModel> model, ModelTask task,
                                         std::shared_ptr<DeliveryWork> work);
    static QCoro::Task<bool> waitWhileRefreshing(QPointer<PullRequestMenuModel> model,
                                                 ModelTask task,
                                                 std::shared_ptr<MenuModelClock> clock);

    // Observable state.
    State m_state;
    QList<PullRequestRow> m_rows;
    QList<RepositorySummary> m_repositories;
    std::optional<QString> m_account;
    std::optional<QDateTime> m_lastRefreshed;
    bool m_isRefreshing = false;
    bool m_launchAtLoginEnabled = false;
    bool m_unblockedNotificationsEnabled = false;
    bool m_newPullRequestNotificationsEnabled = false;
    bool m_notificationSettingsRequired = false;
    std::optional<QString> m_settingsError;
    std::optional<QString> m_refreshError;
    QSet<QString> m_selectedRepositories;
    QSet<StatusFilter> m_statuses;
    QSet<ChecksFilter> m_checks;
    QSet<ReviewFilter> m_reviewFilters;
    QSet<MergeabilityFilter> m_mergeabilities;
    PollingInterval m_pollingInterval = defaultPollingInterval;
    ReviewerFilter m_reviewerFilter = ReviewerFilter::myself;
    QString m_projectDirectory;

    // Collaborators, set once.
    std::shared_ptr<PullRequestProvider> m_provider;
    VisitStore m_visits;
    std::shared_ptr<UserDefaults> m_defaults;
    PullRequestDiskCache m_cache;
    std::shared_ptr<PullRequestNotifying> m_notifier;
    std::shared_ptr<LoginItem> m_loginItem;
    std::shared_ptr<MenuModelClock> m_clock;

    // Private tracked state.
    QList<PullRequest> m_allPullRequests;
    bool m_hasSnapshot = false;
    std::optional<ModelTask> m_refreshTask;
    std::optional<ModelTask> m_pollingTask;
    std::optional<ModelTask> m_notificationSetupTask;
    std::optional<ModelTask> m_notificationDeliveryTask;
    std::optional<NewPullRequestBaseline> m_newPullRequestBaseline;

    /// Stopped by the destructor; every running refresh and notification loop watches it.
    std::stop_source m_lifetime;
};

template <typename T, typename Signal>
void PullRequestMenuModel::assign(T& storage, T value, Signal changed) {
    if (storage == value)
        return;
    storage = std::move(value);
    Q_EMIT(this->*changed)();
}
