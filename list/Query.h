// SPDX-License-Identifier: MIT
// The query language of inbox-list, as mail users know it from notmuch and
// mu: terms (from:ada, subject:'engine meeting', date:2024-01..2024-03, a
// bare word or "quoted phrase"), joined by "and" (implied), "or", "not"
// (also -term) and parentheses. The prefixes come from the column table
// (ColumnTable.h), with the few that are no column: body:, is:, dup:.
#ifndef LIST_QUERY_H
#define LIST_QUERY_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/Done.h"
#include "index/ColumnTable.h"
#include "index/MessageSummary.h"

struct QueryTerm {
  enum class Kind {
    kValues,     // one or more columns of the table
    kText,       // the text, through the full-text index (body:)
    kBare,       // the sender, the subject, or the text
    kDuplicate,  // a copy: another message has the same text (dup:)
  };
  Kind kind = Kind::kValues;
  std::vector<const Column*> columns;
  Matching matching = Matching::kNone;
  std::string value;  // as written, quotes taken off
  bool glob = false;  // holds * or ?: matched against the whole value
  std::vector<std::string> words, stems;
  // kTime: the moments from `since` on and before `before`.
  int64_t since = INT64_MIN, before = INT64_MAX;
  int text = -1;  // kText, kBare: which of Query::textSearches
};

struct QueryNode {
  enum class Kind { kAll, kTerm, kAnd, kOr, kNot };
  Kind kind = Kind::kAll;
  QueryTerm term;
  std::vector<QueryNode> children;
};

struct Query {
  QueryNode root;
  // FTS5 queries of the text, one for each text term, numbered as the
  // terms' `text`; the listing asks the index for each once.
  std::vector<std::string> textSearches;
  bool bodyTerm = false;       // a body: term, which needs the index
  bool duplicateTerm = false;  // a dup: term
};

// The words after the options, read as one query: `words` are the
// arguments, `now` the clock's time that relative dates count back from.
// Not done when the query cannot be read: the reason, then the arguments
// as one line and under it a caret at the place.
[[nodiscard]] Done ParseQuery(const std::vector<std::string>& words, int64_t now, Query* query);

// The values of one option that stands for a prefix (--from for from:),
// each read as the query reads prefix:"value", any of them to hold: joined
// with "or", and to `query`'s root with "and". Not done, with the reason,
// when a value cannot be read.
[[nodiscard]] Done AddOptionTerms(const std::string& prefix, const std::vector<std::string>& values,
                                  int64_t now, Query* query);

// What a message is matched with besides its own values.
struct MatchContext {
  int64_t id = 0;  // the index's number of the row, for the text matches
  // For each of Query::textSearches, the rows whose text matches, sorted;
  // null without an index (text terms then match nothing).
  const std::vector<std::vector<int64_t>>* textMatches = nullptr;
  // The text hashes more than one message of the folder has, sorted.
  const std::vector<std::string>* sharedHashes = nullptr;
};

// Whether the message matches the query.
bool Matches(const Query& query, const MessageSummary& message, const MatchContext& context);

// The rows of the index that alone can match: those of the text matches
// (one of `textMatches`, for Query::textSearches) of a body: term that
// must hold, the fewest when there are several; null when any row may.
const std::vector<int64_t>* RowsThatMayMatch(const Query& query,
                                             const std::vector<std::vector<int64_t>>& textMatches);

// The time of a moment in the clock given for tests (INBOX_LIST_NOW,
// seconds since the epoch), or the real one.
int64_t QueryClock();

#endif  // LIST_QUERY_H
