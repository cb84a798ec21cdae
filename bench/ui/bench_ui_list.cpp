// The list of 1,000 rows: from a change of the rows to the first complete paint of the list,
// and one page of scrolling. Runs offscreen.

#include "brindlecot/ui/AppFonts.h"
#include "brindlecot/ui/PullRequestListModel.h"
#include "brindlecot/ui/PullRequestListView.h"
#include "brindlecot/ui/PullRequestRowDelegate.h"
#include "pull_request_model/StackBuilder.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

// Builds the same 1,000 rows on every run, since each field is worked out from the index alone,
// and lets StackBuilder turn them into list rows.
QList<PullRequestRow> thousandRows() {
    QList<PullRequest> pullRequests;
    const QDateTime base(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    for (int i = 0; i < 1000; ++i) {
        // 7 and 13 share no factor, so this gives 91 different names and index 91 starts again at
        // "org0/repository-0". The pull request number, i + 1, keeps the IDs unique all the same.
        const QString repository = QStringLiteral("org%1/repository-%2").arg(i % 7).arg(i % 13);
        const PullRequestID id{QStringLiteral("github"), QStringLiteral("github.com"), repository,
                               i + 1};
        // Every fifth pull request builds on the one before it, so there are stacks.
        const QString head = QStringLiteral("branch-%1").arg(i);
        const QString baseBranch =
            i % 5 == 0 || i == 0 ? QStringLiteral("main") : QStringLiteral("branch-%1").arg(i - 1);
        const QString title = i % 3 == 0
                                  ? QStringLiteral("Refactor the request pipeline so that retries "
                                                   "and time-outs share one policy (%1)")
                                        .arg(i)
                                  : QStringLiteral("Fix flaky test %1").arg(i);
        // Times go back one minute per index, so index 60 is dated 11:00. In the two progress
        // counts the divisor is one above the total, so i % 4 runs from 0 to 3 out of 3, and i % 6
        // from 0 to 5 out of 5.
        pullRequests.append(PullRequest(
            id, title,
            QUrl(QStringLiteral("https://github.com/%1/pull/%2").arg(repository).arg(i + 1)),
            QStringLiteral("author%1").arg(i % 17), base.addSecs(-60 * i), std::nullopt,
            PullRequestState::open, i % 11 == 0, false,
            i % 9 == 0 ? PullRequestMergeability::conflicting : PullRequestMergeability::mergeable,
            BranchReference{repository, head}, BranchReference{repository, baseBranch},
            ReviewState(i % 5), ProgressCount{i % 4, 3, i % 7 == 0 ? 1 : 0},
            ProgressCount{i % 6, 5, 0}, std::nullopt,
            i % 2 == 0 ? std::optional<qint64>(2) : std::nullopt));
    }
    return StackBuilder::rows(pullRequests);
}

/// Counts painted entries, to show that a paint covers the rows in view and no more.
class CountingDelegate : public PullRequestRowDelegate {
public:
    using PullRequestRowDelegate::PullRequestRowDelegate;
    // Mutable because paint() is const and still has to count.
    mutable int painted = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ++painted;
        PullRequestRowDelegate::paint(painter, option, index);
    }
};

// The view comes before the delegate, whose initializer takes its address, and after the model, so
// the view is destroyed while its model still exists.
struct ListFixture {
    PullRequestListModel model;
    PullRequestListView view;
    CountingDelegate* delegate = new CountingDelegate(&view);
    QList<PullRequestRow> rows = thousandRows();

    ListFixture() {
        view.setItemDelegate(delegate);
        view.setListModel(&model);
        view.resize(470, 470);
        view.show();
        // Handles the events that show() caused, so that they don't fall into the first measured
        // pass.
        QApplication::processEvents();
    }
};

/// Runs the event loop until the view has painted entries again (the way the window gets
/// its next frame), then makes sure the frame is complete.
void paintNow(ListFixture& fixture, int paintedBefore) {
    // Stops after the first turn in which the count moved. The limit of 10,000 turns ends the wait
    // when nothing gets painted.
    for (int turn = 0; turn < 10000 && fixture.delegate->painted == paintedBefore; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void BM_RowsChangeToFirstPaint(benchmark::State& state) {
    ListFixture fixture;
    for (auto _ : state) {
        // Read before the rows change, so that paintNow() compares against a count from before any
        // of the painting.
        const int before = fixture.delegate->painted;
        fixture.model.setRows(fixture.rows);
        // The event loop lays the entries out and paints the first frame after the change.
        paintNow(fixture, before);
        // Emptying the list is left out of the time. The immediate repaint leaves an empty,
        // painted view, so each pass goes from no rows to 1,000.
        state.PauseTiming();
        fixture.model.setRows({});
        fixture.view.viewport()->repaint();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(fixture.rows.size());
    state.counters["paintedPerFrame"] =
        benchmark::Counter(double(fixture.delegate->painted) / double(state.iterations()));
}
BENCHMARK(BM_RowsChangeToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_RowsReplacedToPaint(benchmark::State& state) {
    ListFixture fixture;
    fixture.model.setRows(fixture.rows);
    fixture.view.viewport()->repaint();
    // The view already shows the rows in their normal order, so the first pass sets the reversed
    // list and later ones alternate. Each pass thus replaces a full list with a different order,
    // without emptying it in between.
    QList<PullRequestRow> reversed(fixture.rows.rbegin(), fixture.rows.rend());
    bool flip = false;
    for (auto _ : state) {
        const int before = fixture.delegate->painted;
        fixture.model.setRows(flip ? fixture.rows : reversed);
        paintNow(fixture, before);
        flip = !flip;
    }
}
BENCHMARK(BM_RowsReplacedToPaint)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state) {
    ListFixture fixture;
    fixture.model.setRows(fixture.rows);
    fixture.view.viewport()->repaint();
    QScrollBar* bar = fixture.view.verticalScrollBar();
    for (auto _ : state) {
        int next = bar->value() + bar->pageStep();
        // Goes back to the top once a full page would reach the end. With a page of 400 and a
        // maximum of 1,000 the values are 0, 400, 800, then 0. The value has to change in each
        // pass, as setting a scroll bar to its present value scrolls nothing.
        if (next >= bar->maximum())
            next = 0;
        const int before = fixture.delegate->painted;
        bar->setValue(next);
        paintNow(fixture, before);
    }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value that is already set wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Removes the arguments that Qt knows from argc and argv before the benchmark library parses
    // the rest.
    QApplication application(argc, argv);
    AppFonts::registerBundledFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
