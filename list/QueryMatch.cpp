// SPDX-License-Identifier: MIT
// A message held against the query. Words are matched as the full-text
// index matches them (WordTokens.h), in the value as stored and as a mail
// reader shows it; globs against the whole value, as before there were
// words.
#include <strings.h>

#include <algorithm>
#include <cstdlib>

#include "list/MailText.h"
#include "list/Query.h"
#include "index/WordTokens.h"

namespace {

// Holds the term's phrase against the decoded value first, then against the stored one if decoding
// changed it. The phrase and the value must be split in the same form, stems with stems and words
// with words.
bool WordsMatch(const QueryTerm& term, WordForm form, std::string_view stored) {
  const std::vector<std::string>& phrase = form == WordForm::kStems ? term.stems : term.words;
  const std::string decoded = DecodedMailText(stored);
  if (HoldsPhrase(WordsOf(decoded, form), phrase)) return true;
  return decoded != stored && HoldsPhrase(WordsOf(stored, form), phrase);
}

// The sizes are compared first because `b` is a view that need not end in a null character, and so
// that a mere beginning does not count as equal.
bool SameIgnoringCase(const std::string& a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The way to match is taken from the column, not from term.matching: a bare term leaves that at
// kNone and goes over columns that may each match differently.
bool ValueMatches(const QueryTerm& term, const Column& column, const MessageSummary& message) {
  switch (column.kind) {
    case ColumnKind::kTime:
      // Without hasWhen, a message that has no time would be compared by whatever number stands in
      // its field. The range is half open, so a message at exactly `before` is outside it.
      return message.hasWhen && message.*column.number >= term.since &&
             message.*column.number < term.before;
    case ColumnKind::kFlag:
      return message.*column.flag;
    case ColumnKind::kText:
      break;
  }
  const std::string_view value = message.*column.text;
  // Tested before the switch, since MakeWords leaves `words` and `stems` empty for a glob.
  if (term.glob) return MailTextMatches(term.value, value);
  switch (column.matching) {
    case Matching::kWords:
      return WordsMatch(term, WordForm::kWords, value);
    case Matching::kStems:
      return WordsMatch(term, WordForm::kStems, value);
    case Matching::kExact:
      return value == term.value;
    default:
      return SameIgnoringCase(term.value, value);
  }
}

bool TextMatches(const QueryTerm& term, const MatchContext& context) {
  // A bare term with a glob keeps `text` at -1, as it gets no text search; it can match by its
  // columns alone.
  if (context.textMatches == nullptr || term.text < 0) return false;
  // `textMatches` must hold one list for each of Query::textSearches, in the same order, and each
  // list must be sorted for the binary search.
  const std::vector<int64_t>& ids = (*context.textMatches)[term.text];
  return std::binary_search(ids.begin(), ids.end(), context.id);
}

bool TermMatches(const QueryTerm& term, const MessageSummary& message,
                 const MatchContext& context) {
  switch (term.kind) {
    case QueryTerm::Kind::kText:
      return TextMatches(term, context);
    case QueryTerm::Kind::kDuplicate:
      // A message without a text hash is no copy, even if other messages lack one too.
      return context.sharedHashes != nullptr && !message.textHash.empty() &&
             std::binary_search(context.sharedHashes->begin(), context.sharedHashes->end(),
                                message.textHash);
    case QueryTerm::Kind::kBare:
    case QueryTerm::Kind::kValues:
      break;
  }
  for (const Column* column : term.columns)
    if (ValueMatches(term, *column, message)) return true;
  // The text is the last resort of a bare term; a term with a prefix ends with its columns.
  return term.kind == QueryTerm::Kind::kBare && TextMatches(term, context);
}

bool NodeMatches(const QueryNode& node, const MessageSummary& message,
                 const MatchContext& context) {
  switch (node.kind) {
    case QueryNode::Kind::kAll:
      return true;
    case QueryNode::Kind::kTerm:
      return TermMatches(node.term, message, context);
    case QueryNode::Kind::kNot:
      // ReadUnary gives a kNot node exactly one child, which front() relies on.
      return !NodeMatches(node.children.front(), message, context);
    case QueryNode::Kind::kAnd:
      for (const QueryNode& child : node.children)
        if (!NodeMatches(child, message, context)) return false;
      return true;
    case QueryNode::Kind::kOr:
      for (const QueryNode& child : node.children)
        if (NodeMatches(child, message, context)) return true;
      return false;
  }
  return false;
}

// Finds a list of rows outside which the node cannot hold, or null if it knows of none. An empty
// list is not null: it says that no row can match. The result points into `textMatches` and lasts
// as long as that does.
const std::vector<int64_t>* NeededMatches(const QueryNode& node,
                                          const std::vector<std::vector<int64_t>>& textMatches) {
  if (node.kind == QueryNode::Kind::kTerm) {
    const QueryTerm& term = node.term;
    // A bare term does not count here, since it can also match by sender or subject in rows that
    // the text search did not find.
    const bool text = term.kind == QueryTerm::Kind::kText && term.text >= 0 &&
                      static_cast<size_t>(term.text) < textMatches.size();
    return text ? &textMatches[term.text] : nullptr;
  }
  // Under "or" another branch may match rows outside the list, and under "not" the rows outside it
  // are the ones that match.
  if (node.kind != QueryNode::Kind::kAnd) return nullptr;
  const std::vector<int64_t>* fewest = nullptr;
  for (const QueryNode& child : node.children) {
    const std::vector<int64_t>* ids = NeededMatches(child, textMatches);
    // All children of an "and" must hold, so the list of any one is a bound, and the shortest
    // leaves the least to look at: of lists with 40 and 3 rows, the one with 3.
    if (ids != nullptr && (fewest == nullptr || ids->size() < fewest->size())) fewest = ids;
  }
  return fewest;
}

}  // namespace

const std::vector<int64_t>* RowsThatMayMatch(const Query& query,
                                             const std::vector<std::vector<int64_t>>& textMatches) {
  return NeededMatches(query.root, textMatches);
}

bool Matches(const Query& query, const MessageSummary& message, const MatchContext& context) {
  return NodeMatches(query.root, message, context);
}

int64_t QueryClock() {
  const char* fixed = getenv("INBOX_LIST_NOW");
  // An empty value is passed over, since strtoll would read it as 0 with nothing left over.
  if (fixed != nullptr && *fixed != '\0') {
    char* end = nullptr;
    const long long now = std::strtoll(fixed, &end, 10);
    // The whole value must be a number; one such as 17x falls back to the real clock.
    if (*end == '\0') return now;
  }
  return static_cast<int64_t>(time(nullptr));
}
