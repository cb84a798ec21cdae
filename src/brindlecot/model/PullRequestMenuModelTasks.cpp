// The menu model's asynchronous side: the refresh, the tasks that trigger it, and the
// notification set-up and delivery. Every coroutine here may outlive the model, so each one
// holds it through a QPointer and checks it after every suspension before touching it.

#include "brindlecot/model/PullRequestMenuModel.h"

#include "brindlecot/model/ErrorDescription.h"
#include "brindlecot/model/MenuModelSettings.h"
#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "brindlecot/services/PullRequestNotifying.h"
#include "platform/UserDefaults.h"
#include "pull_request_model/AuthenticationStatus.h"
#include "pull_request_model/CancellationError.h"
#include "pull_request_model/PullRequestProvider.h"

#include <QHash>

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Each repository change restarts this wait: changes at 0, 100 and 200 ms lead to one refresh,
// which starts no earlier than 450 ms.
constexpr std::chrono::milliseconds repositoryChangeDelay = 250ms;
// A trigger that waits for a running refresh looks at the flag again after each such step, so it
// starts about one step late at worst.
constexpr std::chrono::milliseconds waitingStep = 50ms;

const QString cachedDataPrefix = QStringLiteral("Showing cached data: ");

/// The picker's list when the repository listing failed: the repositories of the fetched
/// pull requests, each once, sorted.
QList<RepositorySummary> repositoriesOf(const QList<PullRequest>& pullRequests) {
    // Sorting has to come before std::unique, which drops only neighbouring duplicates: b, a, b
    // becomes a, b, b and then a, b.
    QStringList names;
    for (const PullRequest& pullRequest : pullRequests)
        names.append(pullRequest.id().repository);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QList<RepositorySummary> repositories;
    repositories.reserve(names.size());
    for (const QString& name : std::as_const(names))
        repositories.append(
            RepositorySummary{name, std::nullopt, std::nullopt, std::nullopt, false});
    return repositories;
}

/// Turns the service's permission state into granted, asking only while the user has never
/// answered. Throws what the request throws.
QCoro::Task<bool> permissionGranted(std::shared_ptr<PullRequestNotifying> notifier) {
    const NotificationAuthorization authorization = co_await notifier->authorization();
    // Only notDetermined falls out of the switch to the request below, so a user who has already
    // answered is not asked again, whatever the answer was.
    switch (authorization) {
    case NotificationAuthorization::authorized:
        co_return true;
    case NotificationAuthorization::denied:
        co_return false;
    case NotificationAuthorization::notDetermined:
        break;
    }
    const bool granted = co_await notifier->requestAuthorization();
    co_return granted;
}

} // namespace

/// What one successful refresh hands to its delivery task.
struct PullRequestMenuModel::DeliveryWork {
    // A copy of the set-up task's handle, so that the delivery can wait for the set-up even after
    // the model is gone. Empty when no set-up was started.
    std::optional<ModelTask> setupTask;
    // False when there was no snapshot before this refresh. The previous list then proves nothing
    // about blocked pull requests, and the unblocked check is skipped.
    bool hadData = false;
    QList<PullRequest> current;
    QList<PullRequest> previous;
    QList<PullRequest> newPullRequests;
};

// Refresh ------------------------------------------------------------------------------------

QCoro::Task<void> PullRequestMenuModel::refresh(std::stop_token stop) {
    // A second call while one is running returns at once and does nothing. Triggers whose request
    // must not be lost therefore call waitWhileRefreshing() first.
    if (m_isRefreshing)
        co_return;

    QPointer<PullRequestMenuModel> self(this);
    // The frame keeps the provider alive while its calls are pending, whatever happens to us.
    const std::shared_ptr<PullRequestProvider> provider = m_provider;
    // The provider calls stop when the caller's task is cancelled or the model goes away.
    std::stop_source providerStop;
    // Both callbacks refer to providerStop, so they must be declared after it: locals are
    // destroyed in reverse order, which unregisters the callbacks before the source goes away.
    std::stop_callback stopFromCaller(stop, [&providerStop] { providerStop.request_stop(); });
    std::stop_callback stopFromModel(m_lifetime.get_token(),
                                     [&providerStop] { providerStop.request_stop(); });
    const std::stop_token token = providerStop.get_token();

    // Ends every path of the refresh, however it leaves.
    struct RefreshingFlag {
        // A QPointer, because the destructor also runs when the model was deleted during a
        // suspension; there is then no flag left to reset.
        QPointer<PullRequestMenuModel> model;
        ~RefreshingFlag() {
            if (model)
                model->assign(model->m_isRefreshing, false,
                              &PullRequestMenuModel::isRefreshingChanged);
        }
    };
    // Raised before the first co_await. Everything up to here runs without suspension, so two
    // refreshes cannot both pass the check at the top.
    assign(m_isRefreshing, true, &PullRequestMenuModel::isRefreshingChanged);
    const RefreshingFlag refreshing{self};
    assign(m_refreshError, std::optional<QString>(), &PullRequestMenuModel::refreshErrorChanged);
    if (!m_hasSnapshot)
        assign(m_state, State::checkingAuthentication(), &PullRequestMenuModel::stateChanged);

    // Stays empty if the call throws. The model is not touched in the handler, since it may have
    // been deleted during the suspension; the check below comes first.
    std::optional<AuthenticationStatus> status;
    try {
        status = co_await provider->authenticationStatus(token);
    } catch (const std::exception&) {
        // Only a cancellation is expected here; anything else ends the refresh quietly too.
    }
    if (!self || token.stop_requested() || !status)
        co_return;

    if (status->kind() != AuthenticationStatus::Kind::authenticated) {
        // With a snapshot the old list stays visible and the problem appears only as a warning
        // beside it. Without one there is nothing to show, so the state itself carries the
        // message.
        if (m_hasSnapshot) {
            assign(m_state, State::loaded(), &PullRequestMenuModel::stateChanged);
            assign(m_refreshError, std::optional<QString>(cachedDataPrefix + status->message()),
                   &PullRequestMenuModel::refreshErrorChanged);
        } else {
            setRows({});
            assign(m_state,
                   status->kind() == AuthenticationStatus::Kind::notAuthenticated
                       ? State::signedOut(status->message())
                       : State::unavailable(status->message()),
                   &PullRequestMenuModel::stateChanged);
        }
        co_return;
    }

    const std::optional<QString> account = status->account();
    assign(m_account, account, &PullRequestMenuModel::accountChanged);
    if (!m_hasSnapshot)
        assign(m_state, State::loading(), &PullRequestMenuModel::stateChanged);

    // Copies of what this request asks for. Both members can change during the suspensions below,
    // and the result is compared with these copies before it is used.
    const ReviewerFilter reviewer = m_reviewerFilter;
    const QSet<QString> selection = m_selectedRepositories;
    QList<PullRequest> fetched;
    // Keeps the error text until the model is known to be alive. A cancellation is tracked
    // separately because it must not appear as a failure.
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        fetched = co_await provider->pullRequests(reviewerScope(reviewer), selection, token);
    } catch (const CancellationError&) {
        cancelled = true;
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (!self || cancelled || token.stop_requested())
        co_return;
    if (failure) {
        if (m_hasSnapshot) {
            assign(m_state, State::loaded(), &PullRequestMenuModel::stateChanged);
            assign(m_refreshError, std::optional<QString>(cachedDataPrefix + *failure),
                   &PullRequestMenuModel::refreshErrorChanged);
        } else {
            assign(m_state, State::failed(*failure), &PullRequestMenuModel::stateChanged);
        }
        co_return;
    }

    QList<PullRequest> open = openPullRequests(uniquePullRequests(fetched));

    QList<RepositorySummary> repositoryList;
    // Tells a failed listing from one that succeeded with no repositories; only the failed one is
    // replaced by the fallback.
    bool listed = false;
    try {
        repositoryList = co_await provider->repositories(token);
        listed = true;
    } catch (const std::exception&) {
        // The picker falls back to the repositories of the fetched pull requests.
    }
    if (!self || token.stop_requested())
        co_return;
    if (!listed)
        repositoryList = repositoriesOf(open);

    // A change of reviewer or selection meanwhile has scheduled its own refresh.
    if (m_reviewerFilter != reviewer || m_selectedRepositories != selection)
        co_return;

    // The old values must be copied before the assignments below overwrite them; the search for
    // new pull requests and the delivery compare against them.
    const bool hadData = m_hasSnapshot;
    const QList<PullRequest> previousPullRequests = m_allPullRequests;
    const std::optional<NewPullRequestBaseline> previousBaseline = m_newPullRequestBaseline;
    // The review, status, check and mergeability filters are read now, not at the start of the
    // refresh, so the scope matches the filters in force when the rows are rebuilt below.
    const NotificationScope scope{
        account,  reviewerScope(reviewer), selection, m_reviewFilters, m_statuses,
        m_checks, m_mergeabilities};

    // No co_await follows from here to the end, so the list, the baseline and the cached snapshot
    // are written in one stretch without another task of this thread resuming in between.
    assign(m_allPullRequests, open, &PullRequestMenuModel::allPullRequestsChanged);
    assign(m_repositories, repositoryList, &PullRequestMenuModel::repositoriesChanged);
    // As long as this setting reads false, a successful refresh resets the selection to the empty
    // set and persists it.
    if (!m_defaults->boolValue(SettingsKey::repositoriesConfigured)) {
        assign(m_selectedRepositories, QSet<QString>(),
               &PullRequestMenuModel::selectedRepositoriesChanged);
        persistRepositories();
    }
    // Must follow the new list and selection and precede the loop below, which takes the visible
    // pull requests from m_rows.
    rebuildRows();

    // One time for the display, the baseline and the cache. The next refresh under the same scope
    // compares creation times with it.
    const QDateTime now = m_clock->now();
    assign(m_lastRefreshed, std::optional<QDateTime>(now),
           &PullRequestMenuModel::lastRefreshedChanged);
    assign(m_hasSnapshot, true, &PullRequestMenuModel::hasSnapshotChanged);
    assign(m_state, State::loaded(), &PullRequestMenuModel::stateChanged);

    // New pull requests: visible now, absent from the last refresh under the same scope, and
    // created after it.
    QList<PullRequest> newPullRequests;
    QSet<PullRequestID> visibleIds;
    visibleIds.reserve(m_rows.size());
    // Under another scope a row may be visible merely because a filter changed, so nothing counts
    // as new then; the ids are still collected for the next comparison.
    const bool sameScope = previousBaseline && previousBaseline->scope == scope;
    for (const PullRequestRow& row : std::as_const(m_rows)) {
        const PullRequest& pullRequest = row.pullRequest();
        visibleIds.insert(pullRequest.id());
        // With a baseline of A taken at 10:00, a B created at 10:03 is new, while a C created at
        // 09:50 that shows up only now is not. A pull request without a creation time is not
        // reported either.
        if (sameScope && !previousBaseline->ids.contains(pullRequest.id()) &&
            pullRequest.createdAt() && *pullRequest.createdAt() > previousBaseline->refreshedAt)
            newPullRequests.append(pullRequest);
    }
    // Replaced even when the scope differed, so that the next refresh under this scope has
    // something to compare with.
    setNewPullRequestBaseline(NewPullRequestBaseline{scope, visibleIds, now});

    // The baseline is separate from the snapshot flag, so new pull requests can turn up even when
    // hadData is false.
    if (hadData || !newPullRequests.isEmpty()) {
        startDelivery(DeliveryWork{m_notificationSetupTask, hadData, open, previousPullRequests,
                                   newPullRequests});
    }

    const CachedPullRequestSnapshot snapshot{open,
                                             repositoryList,
                                             account,
                                             now,
                                             reviewerScope(reviewer),
                                             selection,
                                             std::nullopt,
                                             QSet<PullRequestState>{PullRequestState::open}};
    try {
        m_cache.save(snapshot);
    } catch (const std::exception&) {
        // The shown result stands; the next successful refresh tries again.
    }
}

// Triggers ---------------------------------------------------------------------------------

void PullRequestMenuModel::replaceRefreshTask(ModelTask task) {
    // Cancelling through the member has to reach the copy held by the running coroutine, which is
    // why the triggers hand the same ModelTask to both.
    if (m_refreshTask)
        m_refreshTask->cancel();
    m_refreshTask = std::move(task);
}

void PullRequestMenuModel::menuOpened() {
    assign(m_launchAtLoginEnabled, readLaunchAtLogin(),
           &PullRequestMenuModel::launchAtLoginEnabledChanged);
    ModelTask task;
    // The task is registered before its coroutine starts, because the coroutine runs immediately
    // up to its first suspension. A refresh started by an earlier trigger is cancelled here, and
    // the new one waits until it has left.
    replaceRefreshTask(task);
    runMenuOpened(QPointer<PullRequestMenuModel>(this), task, m_clock);
}

void PullRequestMenuModel::scheduleRepositoryRefresh() {
    ModelTask task;
    replaceRefreshTask(task);
    runRepositoryRefresh(QPointer<PullRequestMenuModel>(this), task, m_clock);
}

void PullRequestMenuModel::setReviewerFilter(ReviewerFilter filter) {
    if (filter == m_reviewerFilter)
        return;
    // The new filter is in place before anything else happens. A refresh still running for the old
    // one, including one started by polling, then fails its comparison and discards its result.
    assign(m_reviewerFilter, filter, &PullRequestMenuModel::reviewerFilterChanged);
    m_defaults->setString(SettingsKey::reviewers, rawValue(filter));
    if (m_refreshTask)
        m_refreshTask->cancel();
    assign(m_allPullRequests, QList<PullRequest>(), &PullRequestMenuModel::allPullRequestsChanged);
    setRows({});
    // Without the snapshot flag the next refresh cannot present the old reviewer's list as cached
    // data, and it does not compare against it for unblocked pull requests.
    assign(m_hasSnapshot, false, &PullRequestMenuModel::hasSnapshotChanged);
    assign(m_state, State::loading(), &PullRequestMenuModel::stateChanged);
    ModelTask task;
    replaceRefreshTask(task);
    runReviewerRefresh(QPointer<PullRequestMenuModel>(this), task, m_clock);
}

void PullRequestMenuModel::setPollingInterval(PollingInterval interval) {
    assign(m_pollingInterval, interval, &PullRequestMenuModel::pollingIntervalChanged);
    m_defaults->setInteger(SettingsKey::pollingInterval, rawValue(interval));
    // Restarts the wait, so the new interval counts from now. A refresh that the old polling task
    // is running is cancelled with it.
    schedulePolling();
}

void PullRequestMenuModel::schedulePolling() {
    if (m_pollingTask)
        m_pollingTask->cancel();
    ModelTask task;
    m_pollingTask = task;
    runPolling(QPointer<PullRequestMenuModel>(this), task, m_clock);
}

QCoro::Task<bool> PullRequestMenuModel::waitWhileRefreshing(QPointer<PullRequestMenuModel> model,
                                                            ModelTask task,
                                                            std::shared_ptr<MenuModelClock> clock) {
    // The model is tested again after every sleep, since it may be deleted meanwhile. The result
    // is false if the sleep throws or the model is gone, and the caller must then not refresh.
    while (model && model->m_isRefreshing) {
        try {
            co_await clock->sleep(waitingStep, task.stopToken());
        } catch (const std::exception&) {
            co_return false;
        }
    }
    co_return !model.isNull();
}

QCoro::Task<void> PullRequestMenuModel::runMenuOpened(QPointer<PullRequestMenuModel> model,
                                                      ModelTask task,
                                                      std::shared_ptr<MenuModelClock> clock) {
    const ModelTask::EndGuard end(task);
    if (!co_await waitWhileRefreshing(model, task, clock))
        co_return;
    co_await model->refresh(task.stopToken());
}

QCoro::Task<void>
PullRequestMenuModel::runRepositoryRefresh(QPointer<PullRequestMenuModel> model, ModelTask task,
                                           std::shared_ptr<MenuModelClock> clock) {
    const ModelTask::EndGuard end(task);
    try {
        // A newer change cancels this task through its stop token; an exception from the sleep
        // ends it without a refresh.
        co_await clock->sleep(repositoryChangeDelay, task.stopToken());
    } catch (const std::exception&) {
        co_return;
    }
    if (!co_await waitWhileRefreshing(model, task, clock))
        co_return;
    co_await model->refresh(task.stopToken());
}

QCoro::Task<void> PullRequestMenuModel::runReviewerRefresh(QPointer<PullRequestMenuModel> model,
                                                           ModelTask task,
                                                           std::shared_ptr<MenuModelClock> clock) {
    const ModelTask::EndGuard end(task);
    // Runs after setReviewerFilter() has returned, so that the emptied list shows the loading
    // state (and the last warning) until the refresh itself begins.
    co_await NextEventLoopTurn();
    // The wait for the event loop takes no stop token, so a cancellation during it has to be
    // checked by hand.
    if (task.isCancelled())
        co_return;
    if (!co_await waitWhileRefreshing(model, task, clock))
        co_return;
    co_await model->refresh(task.stopToken());
}

QCoro::Task<void> PullRequestMenuModel::runPolling(QPointer<PullRequestMenuModel> model,
                                                   ModelTask task,
                                                   std::shared_ptr<MenuModelClock> clock) {
    const ModelTask::EndGuard end(task);
    // Sleeps first, so the first polled refresh comes one full interval after the start. The
    // interval is read from the model again in each round.
    for (;;) {
        if (task.isCancelled() || !model)
            co_return;
        try {
            co_await clock->sleep(duration(model->m_pollingInterval), task.stopToken());
        } catch (const std::exception&) {
            co_return;
        }
        if (task.isCancelled() || !model)
            co_return;
        // Does not wait for a running refresh: the call then returns at once and this round is
        // skipped. The token is that of the polling task, so replacing m_refreshTask does not
        // cancel a refresh started here.
        co_await model->refresh(task.stopToken());
    }
}

// Notifications ---------------------------------------------------------------------------

QCoro::Task<void> PullRequestMenuModel::runNotificationSetup(QPointer<PullRequestMenuModel> model,
                                                             ModelTask task) {
    // toggleNotificationSwitch() and runDelivery() wait for this task to end, so the guard has to
    // cover the early returns as well.
    const ModelTask::EndGuard end(task);
    // Runs after the initializer has returned, like any task it starts.
    co_await NextEventLoopTurn();
    if (!model || task.isCancelled())
        co_return;
    co_await model->prepareNotifications();
}

QCoro::Task<void> PullRequestMenuModel::prepareNotifications() {
    QPointer<PullRequestMenuModel> self(this);
    const std::shared_ptr<PullRequestNotifying> notifier = m_notifier;
    // The key's presence marks that this set-up has run once before.
    const bool setUpBefore = m_defaults->contains(SettingsKey::unblockedNotifications);
    // The first set-up goes on even with both switches off, because it decides the initial value
    // of the unblocked switch. Later ones need the permission only if a switch is on.
    if (setUpBefore && !m_unblockedNotificationsEnabled && !m_newPullRequestNotificationsEnabled)
        co_return;

    bool granted = false;
    try {
        granted = co_await permissionGranted(notifier);
    } catch (const std::exception&) {
        granted = false;
    }
    if (!self)
        co_return;

    // The first run sets this switch to the user's answer. Afterwards a switch that was turned off
    // stays off even if permission is granted; one that is on is turned off when permission is
    // missing.
    if (!setUpBefore || m_unblockedNotificationsEnabled) {
        assign(m_unblockedNotificationsEnabled, granted,
               &PullRequestMenuModel::unblockedNotificationsEnabledChanged);
        // Also creates the key that marks the set-up as done. If the model goes away before this
        // point, the next set-up counts as the first again.
        m_defaults->setBool(SettingsKey::unblockedNotifications, granted);
    }
    if (m_newPullRequestNotificationsEnabled) {
        assign(m_newPullRequestNotificationsEnabled, granted,
               &PullRequestMenuModel::newPullRequestNotificationsEnabledChanged);
        m_defaults->setBool(SettingsKey::newPullRequestNotifications, granted);
    }
}

QCoro::Task<void> PullRequestMenuModel::toggleUnblockedNotifications() {
    return toggleNotificationSwitch(true);
}

QCoro::Task<void> PullRequestMenuModel::toggleNewPullRequestNotifications() {
    return toggleNotificationSwitch(false);
}

QCoro::Task<void> PullRequestMenuModel::toggleNotificationSwitch(bool unblocked) {
    QPointer<PullRequestMenuModel> self(this);
    // Captures the raw this pointer, so after a co_await it may be called only once self has been
    // checked.
    const auto setSwitch = [this, unblocked](bool on) {
        if (unblocked)
            assign(m_unblockedNotificationsEnabled, on,
                   &PullRequestMenuModel::unblockedNotificationsEnabledChanged);
        else
            assign(m_newPullRequestNotificationsEnabled, on,
                   &PullRequestMenuModel::newPullRequestNotificationsEnabledChanged);
        m_defaults->setBool(unblocked ? SettingsKey::unblockedNotifications
                                      : SettingsKey::newPullRequestNotifications,
                            on);
    };

    assign(m_settingsError, std::optional<QString>(), &PullRequestMenuModel::settingsErrorChanged);
    assign(m_notificationSettingsRequired, false,
           &PullRequestMenuModel::notificationSettingsRequiredChanged);
    // The set-up may still change both switches. Waiting for it keeps it from overwriting this
    // choice and lets the current value be read afterwards.
    if (m_notificationSetupTask) {
        co_await ModelTask::waitForEnd(*m_notificationSetupTask);
        if (!self)
            co_return;
    }

    const bool isOn =
        unblocked ? m_unblockedNotificationsEnabled : m_newPullRequestNotificationsEnabled;
    // Turning a switch off needs no permission, so the notifier is not consulted.
    if (isOn) {
        setSwitch(false);
        co_return;
    }

    const std::shared_ptr<PullRequestNotifying> notifier = m_notifier;
    bool granted = false;
    std::optional<QString> failure;
    try {
        granted = co_await permissionGranted(notifier);
    } catch (const std::exception& error) {
        failure = describeError(error);
    }
    if (!self)
        co_return;

    if (failure) {
        setSwitch(false);
        assign(m_settingsError,
               std::optional<QString>(QStringLiteral("Notifications could not be enabled: ") +
                                      *failure),
               &PullRequestMenuModel::settingsErrorChanged);
        co_return;
    }
    // A refusal is not an error: the switch ends up off, and the flag below reports that the
    // notification settings are needed.
    setSwitch(granted);
    if (!granted)
        assign(m_notificationSettingsRequired, true,
               &PullRequestMenuModel::notificationSettingsRequiredChanged);
}

void PullRequestMenuModel::startDelivery(DeliveryWork work) {
    // A delivery still running stops before its next notification; one already handed to the
    // notifier is not recalled by the loops.
    if (m_notificationDeliveryTask)
        m_notificationDeliveryTask->cancel();
    ModelTask task;
    m_notificationDeliveryTask = task;
    runDelivery(QPointer<PullRequestMenuModel>(this), task,
                std::make_shared<DeliveryWork>(std::move(work)));
}

QCoro::Task<void> PullRequestMenuModel::runDelivery(QPointer<PullRequestMenuModel> model,
                                                    ModelTask task,
                                                    std::shared_ptr<DeliveryWork> work) {
    const ModelTask::EndGuard end(task);
    // Delivers after the refresh that started it has finished.
    co_await NextEventLoopTurn();
    // The set-up settles the switches according to the permission, and the notify methods read
    // them, so they must not run before it has ended.
    if (work->setupTask)
        co_await ModelTask::waitForEnd(*work->setupTask);
    if (task.isCancelled())
        co_return;
    if (work->hadData && model)
        co_await model->notifyForNewlyUnblockedPullRequests(work->current, work->previous,
                                                            task.stopToken());
    if (model)
        co_await model->notifyForNewPullRequests(work->newPullRequests, task.stopToken());
}

// Reports only the change from blocked to unblocked; a pull request absent from the previous list
// is skipped. The lists are taken by value so that the coroutine frame owns them across
// suspensions.
QCoro::Task<void> PullRequestMenuModel::notifyForNewlyUnblockedPullRequests(
    QList<PullRequest> current, QList<PullRequest> previous, std::stop_token stop) {
    if (!m_unblockedNotificationsEnabled)
        co_return;
    QPointer<PullRequestMenuModel> self(this);
    const std::shared_ptr<PullRequestNotifying> notifier = m_notifier;

    // Of duplicate previous records the most recently updated one decides.
    QHash<PullRequestID, PullRequest> previousById;
    previousById.reserve(previous.size());
    for (const PullRequest& pullRequest : std::as_const(previous)) {
        const auto found = previousById.constFind(pullRequest.id());
        // Records of one id from 09:00 and 09:30 leave the 09:30 one, in whichever order they
        // come. With equal times the first one stays.
        if (found == previousById.constEnd() || pullRequest.updatedAt() > found->updatedAt())
            previousById.insert(pullRequest.id(), pullRequest);
    }

    const QList<PullRequest> unique = uniquePullRequests(current);
    for (const PullRequest& pullRequest : unique) {
        if (!self || stop.stop_requested())
            co_return;
        const auto before = previousById.constFind(pullRequest.id());
        if (before == previousById.constEnd() || !before->isBlocked() || !pullRequest.isUnblocked())
            continue;
        std::optional<QString> failure;
        try {
            co_await notifier->notifyUnblocked(pullRequest);
        } catch (const std::exception& error) {
            // One failed delivery does not stop the loop. A later failure replaces the message of
            // an earlier one.
            failure = describeError(error);
        }
        if (self && failure) {
            assign(m_settingsError,
                   std::optional<QString>(
                       QStringLiteral("An unblocked notification could not be delivered: ") +
                       *failure),
                   &PullRequestMenuModel::settingsErrorChanged);
        }
    }
}

QCoro::Task<void> PullRequestMenuModel::notifyForNewPullRequests(QList<PullRequest> newPullRequests,
                                                                 std::stop_token stop) {
    if (!m_newPullRequestNotificationsEnabled)
        co_return;
    QPointer<PullRequestMenuModel> self(this);
    const std::shared_ptr<PullRequestNotifying> notifier = m_notifier;
    // The list was already narrowed by refresh(), so nothing is compared here. The references stay
    // valid across the suspension because the frame owns the list.
    for (const PullRequest& pullRequest : std::as_const(newPullRequests)) {
        if (!self || stop.stop_requested())
            co_return;
        std::optional<QString> failure;
        try {
            co_await notifier->notifyNewPullRequest(pullRequest);
        } catch (const std::exception& error) {
            failure = describeError(error);
        }
        if (self && failure) {
            assign(m_settingsError,
                   std::optional<QString>(
                       QStringLiteral("A new pull request notification could not be delivered: ") +
                       *failure),
                   &PullRequestMenuModel::settingsErrorChanged);
        }
    }
}
