/*
 * Builds the settings from the user defaults, with a separate reader for settings that need more
 * than a plain lookup. The filter readers turn stored texts into values through load(), which
 * drops unknown ones. Some readers also write a converted or repaired result back, so reading can
 * change the store. Each conversion looks for the current key or version first, which keeps a
 * choice already in current form from being overwritten by an old key.
 */
#include "brindlecot/model/MenuModelSettings.h"

#include "platform/UserDefaults.h"
#include "pull_request_model/RepositoryName.h"

namespace {

// Built from allCases, so a newly added case becomes part of the default selection without a
// change here.
template <typename Filter> QSet<Filter> allOf() {
    return QSet<Filter>(allCases<Filter>.begin(), allCases<Filter>.end());
}

// An absent list and an empty one both give the empty set; callers that must tell them apart test
// the optional themselves.
QSet<QString> textSet(const std::optional<QStringList>& texts) {
    if (!texts)
        return {};
    return QSet<QString>(texts->begin(), texts->end());
}

/// The stored selection, without any name that GitHub would not give a repository: such a
/// name would reach the search as more than one term, and the editor as a path step.
QSet<QString> readSelectedRepositories(const UserDefaults& defaults) {
    QSet<QString> names = textSet(defaults.stringArray(SettingsKey::repositories));
    // Drops the names in memory only; the stored list keeps them until the selection is next
    // saved.
    names.removeIf([](const QString& name) { return !isRepositoryFullName(name); });
    return names;
}

template <typename Filter>
void write(UserDefaults& defaults, const QString& key, const QSet<Filter>& values) {
    defaults.setStringArray(key, MenuModelSettings::sortedRawValues(values));
}

QSet<StatusFilter> readStatuses(UserDefaults& defaults) {
    const std::optional<QStringList> stored = defaults.stringArray(SettingsKey::status);
    QSet<StatusFilter> statuses =
        MenuModelSettings::load(defaults, SettingsKey::status, QSet{StatusFilter::open});
    // A stored list of nothing but unknown texts is repaired; an empty one is a choice.
    if (stored && !stored->isEmpty() && statuses.isEmpty())
        statuses = {StatusFilter::open};
    // Compared as sets, so a different order or a duplicate alone causes no write, while an
    // unknown text beside a known one does. An absent key is left absent and gives the default
    // again at the next start.
    if (stored && textSet(stored) != textSet(MenuModelSettings::sortedRawValues(statuses)))
        write(defaults, SettingsKey::status, statuses);
    return statuses;
}

QSet<ChecksFilter> readChecks(UserDefaults& defaults) {
    QSet<ChecksFilter> checks =
        MenuModelSettings::load(defaults, SettingsKey::checks, allOf<ChecksFilter>());
    // Before version 2 there were no "None" and "Pending" values: "Pass" and "Fail" covered them.
    if (defaults.integer(SettingsKey::schemaVersion) <= 1) {
        // At version 1, a stored "Pass" alone becomes Pass and None, and "Fail" alone becomes Fail
        // and Pending.
        if (checks.contains(ChecksFilter::pass))
            checks.insert(ChecksFilter::none);
        if (checks.contains(ChecksFilter::fail))
            checks.insert(ChecksFilter::pending);
        write(defaults, SettingsKey::checks, checks);
        // Raised after the values are written: if the program ends in between, the conversion runs
        // again and the inserts change nothing more. In the opposite order, unconverted values
        // would pass for current ones.
        defaults.setInteger(SettingsKey::schemaVersion, 2);
    }
    return checks;
}

QSet<ReviewFilter> readReviewFilters(UserDefaults& defaults) {
    if (defaults.stringArray(SettingsKey::reviewStates)) {
        QSet<ReviewFilter> filters =
            MenuModelSettings::load(defaults, SettingsKey::reviewStates, QSet<ReviewFilter>());
        // The three values that meant "everything" before "Commented" existed.
        const QSet<ReviewFilter> formerEverything{
            ReviewFilter::approved, ReviewFilter::changesRequested, ReviewFilter::none};
        // Only exactly these three are widened; any two of them stay as stored.
        if (filters == formerEverything) {
            filters.insert(ReviewFilter::commented);
            write(defaults, SettingsKey::reviewStates, filters);
        }
        return filters;
    }

    const std::optional<QStringList> query = defaults.stringArray(SettingsKey::reviewQuery);
    const QSet<QString> tokens = textSet(query);
    QSet<ReviewFilter> filters;
    const QSet<QString> everyToken{
        QStringLiteral("review:approved"), QStringLiteral("review:changes_requested"),
        QStringLiteral("review:required"), QStringLiteral("review:none")};
    // All four tokens together mean no restriction, which is now expressed by the empty set.
    // Otherwise the tokens are converted one by one; "review:required" has no counterpart and adds
    // nothing.
    if (tokens != everyToken) {
        for (const QString& token : tokens) {
            if (token == QLatin1String("review:approved"))
                filters.insert(ReviewFilter::approved);
            else if (token == QLatin1String("review:changes_requested"))
                filters.insert(ReviewFilter::changesRequested);
            else if (token == QLatin1String("review:none"))
                filters.insert(ReviewFilter::none);
        }
    }
    if (query) {
        // The new key is written before the old one is removed, so the choice is in the store at
        // every moment. Without an old query nothing is written.
        write(defaults, SettingsKey::reviewStates, filters);
        defaults.remove(SettingsKey::reviewQuery);
    }
    return filters;
}

QSet<MergeabilityFilter> readMergeabilities(UserDefaults& defaults) {
    if (defaults.stringArray(SettingsKey::mergeability))
        return MenuModelSettings::load(defaults, SettingsKey::mergeability,
                                       allOf<MergeabilityFilter>());

    QSet<MergeabilityFilter> converted;
    // The yes/no setting comes before the list of conflict texts. Unknown joins either answer, so
    // pull requests whose mergeability is not known stay visible: true gives Mergeable and
    // Unknown, false gives Conflicting and Unknown.
    if (defaults.contains(SettingsKey::mergeable)) {
        converted = defaults.boolValue(SettingsKey::mergeable)
                        ? QSet{MergeabilityFilter::mergeable, MergeabilityFilter::unknown}
                        : QSet{MergeabilityFilter::conflicting, MergeabilityFilter::unknown};
    } else {
        // A single text narrows the choice; both texts, none at all or anything else give all
        // three values.
        const QSet<QString> conflicts = textSet(defaults.stringArray(SettingsKey::mergeConflicts));
        if (conflicts == QSet{QStringLiteral("Conflicting")})
            converted = {MergeabilityFilter::conflicting, MergeabilityFilter::unknown};
        else if (conflicts == QSet{QStringLiteral("None")})
            converted = {MergeabilityFilter::mergeable, MergeabilityFilter::unknown};
        else
            converted = allOf<MergeabilityFilter>();
    }
    // Written even when no old key was found. The old keys stay in the store, but the presence of
    // this one keeps them from being read again.
    write(defaults, SettingsKey::mergeability, converted);
    return converted;
}

ReviewerFilter readReviewerFilter(UserDefaults& defaults) {
    const std::optional<QString> stored = defaults.string(SettingsKey::reviewers);
    // An absent value does not equal the text, so only a stored "All" is rewritten to the current
    // name.
    if (stored == QStringLiteral("All")) {
        defaults.setString(SettingsKey::reviewers, rawValue(ReviewerFilter::any));
        return ReviewerFilter::any;
    }
    if (!stored)
        return ReviewerFilter::myself;
    return fromRawValue<ReviewerFilter>(*stored).value_or(ReviewerFilter::myself);
}

} // namespace

template <typename Filter>
QSet<Filter> MenuModelSettings::load(const UserDefaults& defaults, const QString& key,
                                     QSet<Filter> fallback) {
    const std::optional<QStringList> stored = defaults.stringArray(key);
    if (!stored)
        return fallback;
    QSet<Filter> values;
    for (const QString& text : *stored) {
        // Unknown texts are skipped and duplicates collapse in the set.
        if (const std::optional<Filter> value = fromRawValue<Filter>(text))
            values.insert(*value);
    }
    return values;
}

// The template's body is visible only in this source file, so other files can link against just
// the instantiations listed here. A new filter type needs its own line.
template QSet<StatusFilter> MenuModelSettings::load(const UserDefaults&, const QString&,
                                                    QSet<StatusFilter>);
template QSet<ChecksFilter> MenuModelSettings::load(const UserDefaults&, const QString&,
                                                    QSet<ChecksFilter>);
template QSet<ReviewFilter> MenuModelSettings::load(const UserDefaults&, const QString&,
                                                    QSet<ReviewFilter>);
template QSet<MergeabilityFilter> MenuModelSettings::load(const UserDefaults&, const QString&,
                                                          QSet<MergeabilityFilter>);

MenuModelSettings MenuModelSettings::read(UserDefaults& defaults) {
    MenuModelSettings settings;
    settings.unblockedNotificationsEnabled =
        defaults.boolValue(SettingsKey::unblockedNotifications);
    settings.newPullRequestNotificationsEnabled =
        defaults.boolValue(SettingsKey::newPullRequestNotifications);
    settings.selectedRepositories = readSelectedRepositories(defaults);
    settings.statuses = readStatuses(defaults);
    settings.checks = readChecks(defaults);
    settings.reviewFilters = readReviewFilters(defaults);
    settings.mergeabilities = readMergeabilities(defaults);
    // A stored 120 is no known interval and gives five minutes; the stored number is not
    // corrected.
    settings.pollingInterval =
        pollingIntervalFromRawValue(defaults.integer(SettingsKey::pollingInterval))
            .value_or(defaultPollingInterval);
    settings.reviewerFilter = readReviewerFilter(defaults);
    settings.projectDirectory = defaults.string(SettingsKey::projectDirectory).value_or(QString());
    return settings;
}
