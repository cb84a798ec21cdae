#pragma once

#include "github_provider/GitHubReplyRecords.h"

#include <QByteArray>

#include <optional>

/// A fast reader for search pages, the one reply large enough for reading speed to matter
/// (a page of 50 pull requests with their reviews and check contexts is about 2 MB).
///
/// It answers only when it is sure to give what the strict reader (the kit's JsonReader)
/// gives for the same bytes: a well-formed document that fits every record, with no member
/// that the records name given twice, and dates and addresses read by the kit's own rules.
/// For anything else it gives no value, and the caller reads the page strictly, which then
/// yields the envelope or the DecodingError naming the member at fault.
class SearchReplyFastReader {
public:
    static std::optional<GitHubProvider::Envelope> read(const QByteArray& json);
};
