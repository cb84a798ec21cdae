// The menu window over fakes with 1,000 pull requests: a filter change that brings all of
// them back, from the model's rows change (filtering and stacking included) to the first
// complete paint of the list. Runs offscreen.

#include "fixtures/MenuFixture.h"

#include "brindlecot/model/PullRequestMenuModel.h"
#include "brindlecot/ui/AppFonts.h"
#include "brindlecot/ui/ContentArea.h"
#include "brindlecot/ui/PullRequestListView.h"
#include "brindlecot/ui/PullRequestRowDelegate.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

// Its count tells the benchmark when the list has painted entries again.
class CountingDelegate : public PullRequestRowDelegate {
public:
    using PullRequestRowDelegate::PullRequestRowDelegate;
    mutable int painted = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ++painted;
        PullRequestRowDelegate::paint(painter, option, index);
    }
};

// One repository with chains of four: index 0 targets main, 1 to 3 each target the branch before,
// and 4 targets main again, which makes 250 chains. All are open, so the open status filter alone
// hides or shows the whole set.
QList<PullRequest> thousandPullRequests() {
    QList<PullRequest> pullRequests;
    const QDateTime base(QDate(2025, 3, 1), QTime(11, 0), Qt::UTC);
    for (int i = 0; i < 1000; ++i) {
        const QString repository = QStringLiteral("acme/app");
        const PullRequestID id{QStringLiteral("github"), QStringLiteral("github.com"), repository,
                               i + 1};
        const QString head = QStringLiteral("branch-%1").arg(i);
        const QString baseBranch =
            i % 4 == 0 ? QStringLiteral("main") : QStringLiteral("branch-%1").arg(i - 1);
        pullRequests.append(
            PullRequest(id, QStringLiteral("Change number %1 of the request pipeline").arg(i),
                        QUrl(QStringLiteral("https://github.com/acme/app/pull/%1").arg(i + 1)),
                        QStringLiteral("author%1").arg(i % 17), base.addSecs(-60 * i), std::nullopt,
                        PullRequestState::open, false, false, PullRequestMergeability::mergeable,
                        BranchReference{repository, head}, BranchReference{repository, baseBranch},
                        ReviewState::pending, ProgressCount{1, 2, 0}, ProgressCount{i % 6, 5, 0},
                        std::nullopt, std::nullopt));
    }
    return pullRequests;
}

// Loads the window once, then times only the second of two filter toggles in each pass.
void BM_FilterChangeToFirstPaint(benchmark::State& state) {
    MenuFixture fixture;
    fixture.provider->setPullRequests(thousandPullRequests());
    PullRequestMenuView* view = fixture.build();
    PullRequestListView* list = view->content()->listView();
    auto* delegate = new CountingDelegate(list);
    list->setItemDelegate(delegate);
    view->show();
    // Waits for the full row count and for the refresh to end, so that loading work doesn't run
    // into the measured passes. After 30 seconds the benchmark is skipped with an error.
    if (!QTest::qWaitFor(
            [&] {
                return fixture.model()->rows().size() == 1000 && !fixture.model()->isRefreshing();
            },
            30000)) {
        state.SkipWithError("the window never loaded its rows");
        return;
    }
    PullRequestMenuModel* model = fixture.model();
    for (auto _ : state) {
        state.PauseTiming();
        // Two toggles in each pass put the filter back where it was, so every pass starts from the
        // same state. The first one and the events it causes stay outside the measured time.
        model->toggleStatus(StatusFilter::open); // every row filtered out
        QApplication::processEvents();
        state.ResumeTiming();
        // Taken after the emptied list has been dealt with and before the rows return, so a higher
        // count can only come from the change being measured.
        const int before = delegate->painted;
        model->toggleStatus(StatusFilter::open); // all 1,000 back
        // The turn limit ends the wait if no entry is ever painted.
        for (int turn = 0; turn < 10000 && delegate->painted == before; ++turn)
            QCoreApplication::processEvents();
    }
    state.counters["rows"] = double(model->rows().size());
}
BENCHMARK(BM_FilterChangeToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication, which reads the variable when it is constructed; a platform
    // chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    AppFonts::registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
