/*
 * Answers provider calls from values set by a test, with a way to suspend them midway. Each
 * operation has its own lane, and every call first goes through pass(), which counts it, announces
 * it and, if the lane is held, parks it on a Gate. release() or the stop token opens the gate; the
 * call then throws if stopped, or else reads its failure or result, so changes made while it
 * waited count.
 */
#include "support/model/FakePullRequestProvider.h"

#include "pull_request_model/CancellationError.h"
#include "pull_request_model/ProviderError.h"

#include <QCoroSignal>
#include <QMetaObject>

// A one-time latch for one waiting call: once open it stays open, and opened() is emitted at most
// once.
class FakePullRequestProvider::Gate : public QObject {
    Q_OBJECT
public:
    void open() {
        if (m_open)
            return;
        m_open = true;
        Q_EMIT opened();
    }
    bool isOpen() const { return m_open; }

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

FakePullRequestProvider::Lane& FakePullRequestProvider::lane(Operation operation) {
    // The enum value is the index, so m_lanes needs one entry for each Operation.
    return m_lanes[static_cast<int>(operation)];
}

const FakePullRequestProvider::Lane& FakePullRequestProvider::lane(Operation operation) const {
    return m_lanes[static_cast<int>(operation)];
}

void FakePullRequestProvider::hold(Operation operation, bool held) {
    lane(operation).held = held;
}

bool FakePullRequestProvider::release(Operation operation) {
    Lane& waitingLane = lane(operation);
    if (waitingLane.waiting.isEmpty())
        return false;
    // Taken off the list before opening, so waiting() drops at once and the next release() reaches
    // the next call. The temporary pointer keeps the gate alive until open() returns.
    waitingLane.waiting.takeFirst()->open();
    return true;
}

int FakePullRequestProvider::waiting(Operation operation) const {
    return static_cast<int>(lane(operation).waiting.size());
}

int FakePullRequestProvider::calls(Operation operation) const {
    return lane(operation).calls;
}

QCoro::Task<void> FakePullRequestProvider::pass(FakePullRequestProvider* self, Operation operation,
                                                std::stop_token stop) {
    Lane& callLane = self->lane(operation);
    ++callLane.calls;
    // Emitted before held is read, so a directly connected slot can still hold this very call.
    Q_EMIT self->requested(operation);
    if (callLane.held) {
        auto gate = std::make_shared<Gate>();
        callLane.waiting.append(gate);
        Gate* raw = gate.get();
        // The gate opens from the event loop, not inside request_stop(). A token that is already
        // stopped runs this callback during construction, and queuing lets the co_await below
        // start first. With raw as context, Qt drops the event if the gate is gone.
        std::stop_callback onStop(stop, [raw] {
            QMetaObject::invokeMethod(
                raw, [raw] { raw->open(); }, Qt::QueuedConnection);
        });
        if (!gate->isOpen())
            co_await qCoro(raw, &Gate::opened);
        // A stopped call is still in the list and must leave it, or release() would spend a turn
        // on it; after release() this removes nothing.
        self->lane(operation).waiting.removeAll(gate);
    }
    throwIfCancelled(stop);
}

QCoro::Task<AuthenticationStatus>
FakePullRequestProvider::authenticationStatus(std::stop_token stop) {
    co_await pass(this, Operation::authentication, stop);
    // A copy: QCoro's co_return of a non-const lvalue moves from it.
    AuthenticationStatus status = m_status;
    co_return status;
}

QCoro::Task<QList<RepositorySummary>> FakePullRequestProvider::repositories(std::stop_token stop) {
    co_await pass(this, Operation::repositories, stop);
    if (m_listingFailure)
        throw ProviderError(*m_listingFailure);
    QList<RepositorySummary> repositories = m_repositories;
    co_return repositories;
}

QCoro::Task<QList<PullRequest>> FakePullRequestProvider::pullRequests(ReviewerScope reviewerScope,
                                                                      QSet<QString> repositories,
                                                                      std::stop_token stop) {
    // Recorded before the wait, so held, cancelled and failed searches are listed too.
    m_searchCalls.append(SearchCall{reviewerScope, repositories});
    co_await pass(this, Operation::pullRequests, stop);
    if (m_searchFailure)
        throw ProviderError(*m_searchFailure);
    QList<PullRequest> pullRequests = m_pullRequests;
    co_return pullRequests;
}

#include "FakePullRequestProvider.moc"
