/*
 * Keeps the loaded pull requests and the user's filter choices, and derives the visible rows from
 * both. Construction reads the settings, then the saved snapshot, and only then starts
 * notification setup and polling. A filter change updates its set, announces it, stores it and
 * rebuilds the rows from the full list; a change of repositories also schedules a refresh. Opening
 * a clone in the editor runs apart from this as a coroutine that may outlive the model.
 */
#include "brindlecot/model/PullRequestMenuModel.h"

#include "brindlecot/model/ErrorDescription.h"
#include "brindlecot/model/MenuModelSettings.h"
#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "brindlecot/services/ExternalNavigation.h"
#include "platform/LoginItem.h"
#include "platform/LoginItemError.h"
#include "platform/UserDefaults.h"
#include "pull_request_model/RepositoryName.h"
#include "pull_request_model/StackBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <utility>

namespace {

// With the home folder /home/user, "~/src" becomes "/home/user/src", since mid(1) keeps the slash.
// A form such as "~name/src" is returned unchanged.
QString expandTilde(const QString& path) {
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

/// Whether `path` resolves to a folder directly inside the folder `folder` resolves to, so
/// that neither a path step nor a symlink leads out of it.
bool liesDirectlyInside(const QString& path, const QString& folder) {
    // canonicalFilePath() follows symlinks and gives an empty text for a path that does not exist,
    // so both must exist. If /work/app links to /srv/app, its resolved parent is /srv and the
    // answer for /work is false. A project folder that is itself a link is fine, because both
    // sides are resolved.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    const QString resolvedFolder = QFileInfo(folder).canonicalFilePath();
    return !resolved.isEmpty() && !resolvedFolder.isEmpty() && resolved != resolvedFolder &&
           QFileInfo(resolved).path() == resolvedFolder;
}

/// Whether every repository name in the snapshot is one that GitHub gives: the file is read
/// back from disk, and its names become folder names in the editor flow.
bool namesOnlyRepositories(const CachedPullRequestSnapshot& snapshot) {
    // A single name that fails refuses the whole snapshot instead of dropping one record. An
    // absent repository scope has nothing to check and passes.
    const auto allowed = [](const QString& name) { return isRepositoryFullName(name); };
    for (const PullRequest& pullRequest : snapshot.pullRequests) {
        if (!allowed(pullRequest.id().repository) || !allowed(pullRequest.head().repository) ||
            !allowed(pullRequest.base().repository))
            return false;
    }
    for (const RepositorySummary& repository : snapshot.repositories) {
        if (!allowed(repository.fullName))
            return false;
    }
    return !snapshot.repositoryScope || std::all_of(snapshot.repositoryScope->cbegin(),
                                                    snapshot.repositoryScope->cend(), allowed);
}

} // namespace

// The login item may be null, and a null clock selects the system clock. The order of the steps in
// the body matters, since each builds on members set before it.
PullRequestMenuModel::PullRequestMenuModel(std::shared_ptr<PullRequestProvider> provider,
                                           VisitStore visits,
                                           std::shared_ptr<UserDefaults> defaults,
                                           PullRequestDiskCache cache,
                                           std::shared_ptr<PullRequestNotifying> notifier,
                                           std::shared_ptr<LoginItem> loginItem,
                                           std::shared_ptr<MenuModelClock> clock, QObject* parent)
    : QObject(parent)
    , m_provider(std::move(provider))
    , m_visits(std::move(visits))
    , m_defaults(std::move(defaults))
    , m_cache(std::move(cache))
    , m_notifier(std::move(notifier))
    , m_loginItem(std::move(loginItem))
    , m_clock(clock ? std::move(clock) : MenuModelClock::system()) {
    m_launchAtLoginEnabled = readLaunchAtLogin();
    // Must come before restoreSnapshot(), which compares the snapshot's scope with the reviewer
    // filter and the selected repositories and then filters the rows with these settings.
    readSettings();
    restoreSnapshot();

    ModelTask setup;
    // The member and the running task hold copies of one handle, so cancelling the member stops
    // the task.
    m_notificationSetupTask = setup;
    // Passed as a QPointer, which turns null when the model is destroyed, so the task can notice
    // that the model is gone.
    runNotificationSetup(QPointer<PullRequestMenuModel>(this), setup);

    schedulePolling();
}

// Only requests the stops and waits for nothing, so a suspended coroutine can end after the model
// is gone. The lifetime stop reaches work without a task slot, such as openInEditor().
PullRequestMenuModel::~PullRequestMenuModel() {
    m_lifetime.request_stop();
    for (std::optional<ModelTask>* slot :
         {&m_refreshTask, &m_pollingTask, &m_notificationSetupTask, &m_notificationDeliveryTask}) {
        if (*slot)
            (*slot)->cancel();
    }
}

// Settings and snapshot ------------------------------------------------------------------

void PullRequestMenuModel::readSettings() {
    MenuModelSettings settings = MenuModelSettings::read(*m_defaults);
    m_unblockedNotificationsEnabled = settings.unblockedNotificationsEnabled;
    m_newPullRequestNotificationsEnabled = settings.newPullRequestNotificationsEnabled;
    m_selectedRepositories = std::move(settings.selectedRepositories);
    m_statuses = std::move(settings.statuses);
    m_checks = std::move(settings.checks);
    m_reviewFilters = std::move(settings.reviewFilters);
    m_mergeabilities = std::move(settings.mergeabilities);
    m_pollingInterval = settings.pollingInterval;
    m_reviewerFilter = settings.reviewerFilter;
    // Straight into storage: reading the key must not write it back.
    m_projectDirectory = std::move(settings.projectDirectory);
}

// Every check comes before the first assignment, so a refused snapshot leaves the model as it was.
void PullRequestMenuModel::restoreSnapshot() {
    std::optional<CachedPullRequestSnapshot> read;
    // An unreadable cache counts as no cache: the model starts without a list and shows no error.
    try {
        read = m_cache.load();
    } catch (const std::exception&) {
        return;
    }
    if (!read)
        return;
    CachedPullRequestSnapshot snapshot = std::move(*read);

    // A snapshot fetched for another reviewer or another set of repositories would show the wrong
    // list. Where the snapshot records no scope, the comparison is skipped.
    if (snapshot.reviewerScope && *snapshot.reviewerScope != reviewerScope(m_reviewerFilter))
        return;
    if (snapshot.repositoryScope && *snapshot.repositoryScope != m_selectedRepositories)
        return;
    // rowPredicate() applies the review filters itself and needs the full list; one already
    // narrowed by them could lack pull requests that a later choice should show.
    if (snapshot.reviewFilters && !snapshot.reviewFilters->isEmpty())
        return;
    if (snapshot.states && *snapshot.states != QSet<PullRequestState>{PullRequestState::open})
        return;
    if (!namesOnlyRepositories(snapshot))
        return;

    // Duplicates are merged before closed ones are dropped. If one pull request appears as open at
    // 10:00 and closed at 11:00, the closed copy wins and is then removed; the other way round,
    // the outdated open copy would remain.
    assign(m_allPullRequests, openPullRequests(uniquePullRequests(snapshot.pullRequests)),
           &PullRequestMenuModel::allPullRequestsChanged);
    assign(m_repositories, std::move(snapshot.repositories),
           &PullRequestMenuModel::repositoriesChanged);
    assign(m_account, std::move(snapshot.account), &PullRequestMenuModel::accountChanged);
    assign(m_lastRefreshed, std::optional<QDateTime>(snapshot.refreshedAt),
           &PullRequestMenuModel::lastRefreshedChanged);
    assign(m_hasSnapshot, true, &PullRequestMenuModel::hasSnapshotChanged);
    assign(m_state, State::loaded(), &PullRequestMenuModel::stateChanged);
    // Until a selection has been saved once, the restored list starts with no repository selected
    // and therefore no rows. persistRepositories() sets the flag, so this does not repeat at the
    // next start.
    if (!m_defaults->boolValue(SettingsKey::repositoriesConfigured)) {
        assign(m_selectedRepositories, QSet<QString>(),
               &PullRequestMenuModel::selectedRepositoriesChanged);
        persistRepositories();
    }
    // Comes last so that the rows follow the selection as it stands after the possible reset.
    rebuildRows();
}

// Plain properties -------------------------------------------------------------------------

void PullRequestMenuModel::setNotificationSettingsRequired(bool required) {
    assign(m_notificationSettingsRequired, required,
           &PullRequestMenuModel::notificationSettingsRequiredChanged);
}

// Keeps the text as typed; openInEditor() trims it and expands the tilde at each use.
void PullRequestMenuModel::setProjectDirectory(const QString& directory) {
    m_defaults->setString(SettingsKey::projectDirectory, directory);
    assign(m_projectDirectory, directory, &PullRequestMenuModel::projectDirectoryChanged);
}

void PullRequestMenuModel::setRows(QList<PullRequestRow> rows) {
    // Rows have no equality: every write is a change.
    m_rows = std::move(rows);
    Q_EMIT rowsChanged();
}

void PullRequestMenuModel::setNewPullRequestBaseline(
    std::optional<NewPullRequestBaseline> baseline) {
    m_newPullRequestBaseline = std::move(baseline);
    Q_EMIT newPullRequestBaselineChanged();
}

// A missing login item reads as off, and so does any status other than enabled.
bool PullRequestMenuModel::readLaunchAtLogin() const {
    return m_loginItem && m_loginItem->status() == LoginItem::Status::enabled;
}

// Keeps one record for each ID, the one updated last, at the place where the ID first appeared;
// equal times keep the earlier record. A at 10:00, B, then A at 11:00 gives A at 11:00, B.
QList<PullRequest>
PullRequestMenuModel::uniquePullRequests(const QList<PullRequest>& pullRequests) {
    QList<PullRequest> unique;
    unique.reserve(pullRequests.size());
    QHash<PullRequestID, qsizetype> positions;
    positions.reserve(pullRequests.size());
    for (const PullRequest& pullRequest : pullRequests) {
        // One lookup per record: a new slot holds 0, so a position is kept as one more than it is.
        qsizetype& position = positions[pullRequest.id()];
        if (position == 0) {
            unique.append(pullRequest);
            // Taken after the append, so the first record gets 1 and is later found at index 0.
            position = unique.size();
        } else if (pullRequest.updatedAt() > unique.at(position - 1).updatedAt()) {
            unique[position - 1] = pullRequest;
        }
    }
    return unique;
}

QList<PullRequest> PullRequestMenuModel::openPullRequests(const QList<PullRequest>& pullRequests) {
    QList<PullRequest> open;
    open.reserve(pullRequests.size());
    for (const PullRequest& pullRequest : pullRequests) {
        if (pullRequest.state() == PullRequestState::open)
            open.append(pullRequest);
    }
    return open;
}

// Filters and rows -------------------------------------------------------------------------

bool PullRequestMenuModel::rowPredicate(const PullRequest& pullRequest) const {
    // No selected repository means no rows, unlike the review filters below, where an empty set
    // lets everything through.
    if (!m_selectedRepositories.contains(pullRequest.id().repository))
        return false;

    // A draft is tested against the draft choice alone; the open choice does not let it in.
    const bool statusMatches = pullRequest.isDraft()
                                   ? m_statuses.contains(StatusFilter::draft)
                                   : pullRequest.state() == PullRequestState::open &&
                                         m_statuses.contains(StatusFilter::open);
    if (!statusMatches)
        return false;

    if (!m_mergeabilities.contains(mergeabilityFilter(pullRequest.mergeability())))
        return false;

    // None and all chosen both mean no restriction. With all chosen the test is skipped rather
    // than passed, because a submitted review that sets none of the three flags would match no
    // value.
    const bool everyReview =
        m_reviewFilters.isEmpty() ||
        m_reviewFilters.size() == static_cast<qsizetype>(allCases<ReviewFilter>.size());
    if (!everyReview) {
        const ReviewActivity& activity = pullRequest.reviewActivity();
        // One match is enough: a pull request with both an approval and requested changes appears
        // under either choice.
        const bool reviewMatches =
            (m_reviewFilters.contains(ReviewFilter::approved) && activity.hasApproval) ||
            (m_reviewFilters.contains(ReviewFilter::changesRequested) &&
             activity.hasChangesRequested) ||
            (m_reviewFilters.contains(ReviewFilter::commented) && activity.hasCommentedReview) ||
            (m_reviewFilters.contains(ReviewFilter::none) && !activity.hasSubmittedReview);
        if (!reviewMatches)
            return false;
    }

    return m_checks.contains(checksCategory(pullRequest));
}

// Starts from the full list each time, so loosening a filter brings rows back without a refresh.
// StackBuilder receives only the pull requests that pass, so hidden ones take no part in the
// stacks.
void PullRequestMenuModel::rebuildRows() {
    QList<PullRequest> passing;
    passing.reserve(m_allPullRequests.size());
    for (const PullRequest& pullRequest : std::as_const(m_allPullRequests)) {
        if (rowPredicate(pullRequest))
            passing.append(pullRequest);
    }
    setRows(StackBuilder::rows(passing));
}

template <typename Filter>
void PullRequestMenuModel::persist(const QSet<Filter>& values, const QString& key) {
    m_defaults->setStringArray(key, MenuModelSettings::sortedRawValues(values));
}

void PullRequestMenuModel::persistRepositories() {
    QStringList names(m_selectedRepositories.begin(), m_selectedRepositories.end());
    // A set has no fixed order; sorting stores the same selection as the same list each time.
    std::sort(names.begin(), names.end());
    m_defaults->setStringArray(SettingsKey::repositories, names);
    // Marks even an empty selection as the user's choice, which restoreSnapshot() then leaves
    // alone.
    m_defaults->setBool(SettingsKey::repositoriesConfigured, true);
}

namespace {

// remove() tells whether the value was there, so its result decides between taking out and putting
// in.
template <typename T> void toggleMember(QSet<T>& set, const T& value) {
    if (!set.remove(value))
        set.insert(value);
}

} // namespace

// The signal goes out before the rows are rebuilt, so a receiver sees the new set with the old
// rows until rowsChanged follows. The other toggles keep the same order. Switching off the last
// status stores an empty list, which is kept as a choice at the next start.
void PullRequestMenuModel::toggleStatus(StatusFilter status) {
    toggleMember(m_statuses, status);
    Q_EMIT statusesChanged();
    persist(m_statuses, SettingsKey::status);
    rebuildRows();
}

// The constructor has already brought the stored checks to version 2, so choosing "Pass" alone
// here is not widened at the next start.
void PullRequestMenuModel::toggleChecks(ChecksFilter checks) {
    toggleMember(m_checks, checks);
    Q_EMIT checksChanged();
    persist(m_checks, SettingsKey::checks);
    rebuildRows();
}

// Switching off the last review filter shows more, not less, since an empty set restricts nothing.
void PullRequestMenuModel::toggleReviewFilter(ReviewFilter review) {
    toggleMember(m_reviewFilters, review);
    Q_EMIT reviewFiltersChanged();
    persist(m_reviewFilters, SettingsKey::reviewStates);
    rebuildRows();
}

// Here an empty set hides every row, because each pull request must match one of the chosen
// values.
void PullRequestMenuModel::toggleMergeability(MergeabilityFilter mergeability) {
    toggleMember(m_mergeabilities, mergeability);
    Q_EMIT mergeabilitiesChanged();
    persist(m_mergeabilities, SettingsKey::mergeability);
    rebuildRows();
}

// Repository selection ------------------------------------------------------------------------

void PullRequestMenuModel::toggleRepository(const QString& fullName) {
    toggleMember(m_selectedRepositories, fullName);
    Q_EMIT selectedRepositoriesChanged();
    persistRepositories();
    rebuildRows();
    // The rows already follow the new selection with the data at hand; the refresh is scheduled
    // once that selection is set and stored.
    scheduleRepositoryRefresh();
}

// Replaces the selection as a whole. Selecting all takes the names from the known repositories, so
// a selected name missing from that list is lost.
void PullRequestMenuModel::selectAllRepositories(bool selected) {
    QSet<QString> names;
    if (selected) {
        for (const RepositorySummary& repository : std::as_const(m_repositories))
            names.insert(repository.fullName);
    }
    assign(m_selectedRepositories, std::move(names),
           &PullRequestMenuModel::selectedRepositoriesChanged);
    persistRepositories();
    rebuildRows();
    scheduleRepositoryRefresh();
}

// Changes only the given names and leaves the rest of the selection alone. The whole batch causes
// one signal, one write, one rebuild and one scheduled refresh.
void PullRequestMenuModel::selectRepositories(const QStringList& fullNames, bool selected) {
    for (const QString& fullName : fullNames) {
        if (selected)
            m_selectedRepositories.insert(fullName);
        else
            m_selectedRepositories.remove(fullName);
    }
    Q_EMIT selectedRepositoriesChanged();
    persistRepositories();
    rebuildRows();
    scheduleRepositoryRefresh();
}

// Visits, login item, editor ----------------------------------------------------------------

bool PullRequestMenuModel::isVisited(const PullRequest& pullRequest) const {
    const std::optional<QDateTime> visited = m_visits.lastVisited(pullRequest.id());
    // An update after the visit makes the pull request unvisited again: visited at 10:00 and
    // updated at 10:05 gives false, while equal times count as visited.
    return visited && *visited >= pullRequest.updatedAt();
}

void PullRequestMenuModel::recordVisit(const PullRequest& pullRequest) {
    m_visits.recordVisit(pullRequest.id());
}

void PullRequestMenuModel::toggleLaunchAtLogin() {
    // Clears the message of an earlier attempt, so one that remains afterwards belongs to this
    // attempt.
    assign(m_settingsError, std::optional<QString>(), &PullRequestMenuModel::settingsErrorChanged);
    if (m_loginItem) {
        try {
            // Asks the login item itself rather than the stored flag, which may be out of date.
            if (m_loginItem->status() == LoginItem::Status::enabled)
                m_loginItem->unregisterItem();
            else
                m_loginItem->registerItem();
        } catch (const std::exception& error) {
            assign(m_settingsError,
                   std::optional<QString>(QStringLiteral("Open at Login could not be changed: ") +
                                          describeError(error)),
                   &PullRequestMenuModel::settingsErrorChanged);
        }
    }
    // Read back after the attempt, failed or not, so the switch shows the actual status and not
    // the one asked for.
    assign(m_launchAtLoginEnabled, readLaunchAtLogin(),
           &PullRequestMenuModel::launchAtLoginEnabledChanged);
}

// Gives no value on success and otherwise the text to show. The parameters are taken by value
// because the coroutine can outlive the caller's objects.
QCoro::Task<std::optional<QString>>
PullRequestMenuModel::openInEditor(PullRequest pullRequest, std::function<void(QString)> progress) {
    const QString trimmed = m_projectDirectory.trimmed();
    if (trimmed.isEmpty())
        co_return QStringLiteral("Open Menu > Repositories and set Project Directory first.");

    // The name comes from the server or the cache file: it must name one folder inside the
    // project directory, never a step out of it.
    const QString& repository = pullRequest.id().repository;
    if (!isRepositoryFullName(repository))
        co_return QStringLiteral("The repository name \"%1\" is not valid.").arg(repository);

    // Expanded after trimming, since a leading space would hide the tilde.
    const QString projects = expandTilde(trimmed);
    const QString clone = QDir(projects).filePath(pullRequest.repositoryName());
    // Tested before the location check: a missing folder resolves to an empty path and would
    // otherwise be reported as leading outside.
    if (!QFileInfo(clone).isDir())
        co_return QStringLiteral("The repository directory does not exist at ") + clone +
            QStringLiteral(".");
    if (!liesDirectlyInside(clone, projects))
        co_return QStringLiteral("The repository directory %1 leads outside %2.")
            .arg(clone, projects);

    // Taken before the first suspension: the model may be gone when it resumes.
    const std::stop_token stop = m_lifetime.get_token();
    // Failures are turned into the returned text here. Nothing from here on touches a member of
    // the model, only the coroutine's own values.
    try {
        co_await ExternalNavigation::openInCode(clone, pullRequest.head().name, std::move(progress),
                                                stop);
    } catch (const std::exception& error) {
        co_return describeError(error);
    }
    co_return std::nullopt;
}
