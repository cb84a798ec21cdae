#include "github_provider/GitHubProvider.h"

#include "github_provider/GitHubReplyRecords.h"
#include "github_provider/MessageText.h"
#include "github_provider/SyslogLogSink.h"
#include "pull_request_model/JsonDecoding.h"
#include "pull_request_model/ProviderError.h"
#include "pull_request_model/RepositoryName.h"

#include <QCollator>
#include <QFileInfo>
#include <QLocale>
#include <QStringTokenizer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString notFoundHint =
    u"GitHub CLI (gh) was not found. Install it, then run gh auth login."_s;
const QString notFound = u"GitHub CLI (gh) was not found."_s;

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

bool rejectsActiveFlag(const CommandResult& result) {
    return result.status != 0 &&
           QString::fromUtf8(result.standardError).contains(u"unknown flag: --active"_s);
}

/// The user's locale, except that the C locale, under which Qt's collator ignores both the
/// numeric mode and the case setting, is replaced by a neutral one that honours them.
QLocale naturalOrderLocale() {
    const QLocale locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

/// What `gh auth status` says about one account: its lines, trimmed, from the one that
/// begins with a mark ("✓ Logged in to ...", "X Failed to log in to ...") to the blank line
/// that ends the block.
struct AccountBlock {
    QStringList lines;

    bool failed() const { return lines.constFirst().startsWith(u"X "_s); }
};

bool beginsAccountBlock(const QString& line) {
    return line.startsWith(u"\u2713 "_s) || line.startsWith(u"X "_s);
}

/// The first account block of the check's output, which is the active account's (gh lists
/// it first, with or without "--active"); none when the output has no marked block.
std::optional<AccountBlock> firstAccountBlock(QStringView text) {
    // gh prints a few hundred characters per account; the rest of a flood is not read.
    constexpr qsizetype examinedLength = 64 * 1024;
    std::optional<AccountBlock> block;
    for (const QStringView line : qTokenize(text.left(examinedLength), u'\n')) {
        // Marks and words may come coloured when gh is told to use colours.
        const QString plain = MessageText::bounded(line).trimmed();
        if (!block) {
            if (beginsAccountBlock(plain))
                block = AccountBlock{{plain}};
            continue;
        }
        if (plain.isEmpty())
            break;
        block->lines.append(plain);
    }
    return block;
}

} // namespace

GitHubProvider::GitHubProvider(QString host, std::optional<QString> executable,
                               std::shared_ptr<CommandRunning> runner, std::shared_ptr<LogSink> log,
                               BaseRuleCache::Clock clock)
    : m_id(u"github"_s)
    , m_displayName(u"GitHub"_s)
    , m_host(std::move(host))
    , m_executable(std::move(executable))
    , m_runner(std::move(runner))
    , m_ruleCache(std::make_shared<BaseRuleCache>(std::move(clock)))
    , m_log(log ? std::move(log) : std::make_shared<SyslogLogSink>())
    , m_activeFlagRejected(std::make_shared<std::atomic<bool>>(false)) {}

std::optional<QString> GitHubProvider::findGH(const QProcessEnvironment& environment) {
    return findGH(environment,
                  {u"/opt/homebrew/bin/gh"_s, u"/usr/local/bin/gh"_s, u"/usr/bin/gh"_s});
}

std::optional<QString> GitHubProvider::findGH(const QProcessEnvironment& environment,
                                              const QStringList& fixedPlaces) {
    // The fixed places come before the PATH entries, so a gh in /usr/bin wins over one in a
    // directory that PATH lists first. The result is nullopt when no candidate is an executable
    // file.
    QStringList candidates = fixedPlaces;
    if (environment.contains(u"PATH"_s)) {
        // Empty entries are dropped: with "/gh" appended they would name a file in the root
        // directory.
        const QStringList entries = environment.value(u"PATH"_s).split(u':', Qt::SkipEmptyParts);
        for (const QString& entry : entries)
            candidates.append(entry + u"/gh"_s);
    }
    for (const QString& candidate : std::as_const(candidates)) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

// Returns the word after the first "account ", in either letter case, or nullopt when there is
// none. "Logged in to github.com account some-user (keyring)" gives "some-user".
std::optional<QString> GitHubProvider::accountName(const QString& text) {
    const qsizetype found = text.indexOf(u"account "_s, 0, Qt::CaseInsensitive);
    if (found < 0)
        return std::nullopt;
    const QStringView rest = QStringView(text).mid(found + 8);
    qsizetype start = 0;
    while (start < rest.size() && rest[start].isSpace())
        ++start;
    if (start == rest.size())
        return std::nullopt;
    qsizetype end = start;
    while (end < rest.size() && !rest[end].isSpace())
        ++end;
    return rest.mid(start, end - start).toString();
}

QCoro::Task<AuthenticationStatus> GitHubProvider::authenticationStatus(std::stop_token stop) {
    if (!m_executable)
        co_return AuthenticationStatus::unavailable(notFoundHint);

    // Copied so that the call stays sound when the provider goes away while gh runs.
    const QString executable = *m_executable;
    const std::shared_ptr<CommandRunning> runner = m_runner;
    const std::shared_ptr<std::atomic<bool>> activeFlagRejected = m_activeFlagRejected;
    QStringList arguments{u"auth"_s, u"status"_s, u"--hostname"_s, m_host};
    if (!activeFlagRejected->load())
        arguments.append(u"--active"_s);

    CommandResult result;
    std::optional<QString> failure;
    try {
        result = co_await runner->run(executable, arguments, stop);
        // A gh older than 2.57 rejects "--active"; ask it the question it understands, and
        // from now on only that one.
        if (arguments.size() == 5 && rejectsActiveFlag(result)) {
            activeFlagRejected->store(true);
            arguments.removeLast();
            result = co_await runner->run(executable, arguments, stop);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure)
        co_return AuthenticationStatus::unavailable(u"Could not run gh auth status: "_s + *failure);

    if (result.status != 0) {
        const QString message = MessageText::trimmedFromOutput(result.standardError);
        co_return AuthenticationStatus::notAuthenticated(
            message.isEmpty() ? u"GitHub CLI is not logged in."_s : message);
    }
    // gh 2.46 exits 0 even when the active account's token is rejected, and lists the other
    // accounts after it: only the first block speaks for the account in use.
    const QString text = QString::fromUtf8(result.standardError + result.standardOutput);
    const std::optional<AccountBlock> block = firstAccountBlock(text);
    if (!block)
        co_return AuthenticationStatus::authenticated(accountName(text));
    if (block->failed())
        co_return AuthenticationStatus::notAuthenticated(
            MessageText::bounded(block->lines.join(u'\n')));
    co_return AuthenticationStatus::authenticated(accountName(block->lines.join(u'\n')));
}

QCoro::Task<QList<RepositorySummary>> GitHubProvider::repositories(std::stop_token stop) {
    if (!m_executable)
        throw ProviderError(notFound);

    const QString executable = *m_executable;
    const std::shared_ptr<CommandRunning> runner = m_runner;
    const QStringList arguments{
        u"api"_s,
        u"--hostname"_s,
        m_host,
        u"user/repos?per_page=100&affiliation=owner,collaborator,organization_member"_s,
        u"--paginate"_s,
        u"--jq"_s,
        u".[] | {\n  repository: .full_name,\n  visibility,\n  language,\n  default_branch,\n  archived\n}"_s,
    };
    const CommandResult result = co_await runner->run(executable, arguments, stop);
    if (result.status != 0) {
        const QString message = MessageText::trimmedFromOutput(result.standardError);
        throw ProviderError(message.isEmpty() ? u"gh could not load repositories."_s : message);
    }

    // First appearance fixes a summary's slot, a later line with the same name its content,
    // so that names the collator ranks equal keep a stable order.
    QList<RepositorySummary> summaries;
    QHash<QString, qsizetype> slotOf;
    const QList<QByteArray> lines = result.standardOutput.split('\n');
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const APIRepository record = APIRepository::decode(line);
        // A name GitHub does not give would reach the search as more than one term and the
        // editor as a path step once the user picked it: such a line names no repository.
        if (!isRepositoryFullName(record.repository))
            continue;
        RepositorySummary summary{record.repository, record.visibility, record.language,
                                  record.defaultBranch, record.archived};
        const auto slot = slotOf.constFind(record.repository);
        if (slot != slotOf.constEnd()) {
            summaries[*slot] = std::move(summary);
            continue;
        }
        slotOf.insert(record.repository, summaries.size());
        summaries.append(std::move(summary));
    }

    QCollator collator(naturalOrderLocale());
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(summaries.begin(), summaries.end(),
                     [&collator](const RepositorySummary& left, const RepositorySummary& right) {
                         return collator.compare(left.fullName, right.fullName) < 0;
                     });
    co_return summaries;
}

// Asks for one page of up to 50 search hits. `$cursor` may be null for the first page; a later
// page needs the previous reply's endCursor. Search type ISSUE covers issues too, and the
// PullRequest fragment leaves those as empty nodes. `baseRef { id }` gives the kind of id that
// rulesDocument() takes, and commits(last:1) limits the checks to the newest commit. The leading
// "query=" is the key=value form that gh api takes for a field.
const QString& GitHubProvider::searchDocument() {
    static const QString document =
        QStringLiteral("query=query($q:String!, $cursor:String) {\n"
                       "  search(query:$q, type:ISSUE, first:50, after:$cursor) {\n"
                       "    issueCount\n"
                       "    pageInfo { hasNextPage endCursor }\n"
                       "    nodes {\n"
                       "      ... on PullRequest {\n"
                       "        number title url createdAt updatedAt state isDraft mergeable "
                       "baseRefName headRefName\n"
                       "        author { login }\n"
                       "        repository { nameWithOwner }\n"
                       "        baseRepository { nameWithOwner }\n"
                       "        headRepository { nameWithOwner }\n"
                       "        baseRef { id }\n"
                       "        reviewRequests(first:50) { nodes { requestedReviewer { ... on User "
                       "{ login } ... on Team { name } } } }\n"
                       "        latestReviews(first:50) { nodes { state author { login } } }\n"
                       "        commits(last:1) { nodes { commit { statusCheckRollup { "
                       "contexts(first:100) { nodes {\n"
                       "          __typename\n"
                       "          ... on CheckRun {\n"
                       "            name status conclusion databaseId startedAt completedAt\n"
                       "            checkSuite { app { id } workflowRun { databaseId runAttempt "
                       "file { path } } }\n"
                       "          }\n"
                       "          ... on StatusContext { context state createdAt }\n"
                       "        } } } } } }\n"
                       "      }\n"
                       "    }\n"
                       "  }\n"
                       "}");
    return document;
}

// Asks about several base branches in one request. The required count can come from branch
// protection (refUpdateRule) or from rulesets (rules), so both are requested; `id` ties a node
// back to its branch. A node that is not a Ref yields no fields.
const QString& GitHubProvider::rulesDocument() {
    static const QString document = QStringLiteral(
        "query=query($ids:[ID!]!) {\n"
        "  nodes(ids:$ids) {\n"
        "    ... on Ref {\n"
        "      id\n"
        "      refUpdateRule { requiredApprovingReviewCount }\n"
        "      rules(first:100) { nodes {\n"
        "        type\n"
        "        parameters { ... on PullRequestParameters { requiredApprovingReviewCount } }\n"
        "      } }\n"
        "    }\n"
        "  }\n"
        "}");
    return document;
}
