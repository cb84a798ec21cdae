#pragma once

#include "brindlecot/model/MenuModelSettings.h"
#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/services/CachedPullRequestSnapshot.h"
#include "brindlecot/services/PullRequestDiskCache.h"
#include "brindlecot/services/VisitStore.h"
#include "support/model/FakePullRequestNotifier.h"
#include "support/model/FakePullRequestProvider.h"
#include "support/model/ManualMenuModelClock.h"
#include "support/model/PullRequestBuilder.h"
#include "support/platform/FakeLoginItem.h"
#include "support/platform/FakeUserDefaults.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

/// The menu model over fakes at every seam: settings in memory, a scriptable provider and
/// notifier, a login item, a clock that only moves when told, and a cache file in a
/// temporary folder.
struct ModelFixture {
    ModelFixture();
    /// Lets the tasks of models released before it end, as the event loop would.
    ~ModelFixture();

    QTemporaryDir folder;
    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();
    std::shared_ptr<FakePullRequestProvider> provider = std::make_shared<FakePullRequestProvider>();
    std::shared_ptr<FakePullRequestNotifier> notifier = std::make_shared<FakePullRequestNotifier>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<ManualMenuModelClock> clock = std::make_shared<ManualMenuModelClock>();

    QString cachePath() const;
    PullRequestDiskCache cache() const;
    /// Writes `snapshot` where the model reads its cache.
    void writeSnapshot(const CachedPullRequestSnapshot& snapshot) const;
    /// A snapshot that restores under the settings of `selectRepositories`.
    static CachedPullRequestSnapshot snapshotOf(QList<PullRequest> pullRequests,
                                                QSet<QString> selection);
    /// Stores a configured selection, as a user who picked these repositories has.
    void selectRepositories(const QStringList& fullNames);

    std::unique_ptr<PullRequestMenuModel> makeModel();
    /// Lets the notification set-up task of a just-made model run to its end.
    static bool settle(PullRequestMenuModel& model);
};

/// The raw values of a filter set, sorted: what the settings hold for it.
template <typename Filter> QStringList raw(const QSet<Filter>& values) {
    return MenuModelSettings::sortedRawValues(values);
}

/// Full names sorted, for comparing selections.
QStringList sorted(const QSet<QString>& names);
