// SPDX-License-Identifier: MIT
// Reads the query: the arguments are lexed into words, quoted phrases,
// parentheses and operators, each with its place in the arguments joined
// by spaces, and read by recursive descent:
//   query   := and ("or" and)*
//   and     := unary (["and"] unary)*
//   unary   := "not" unary | "-" primary | primary
//   primary := "(" query ")" | term
#include <strings.h>

#include <cctype>
#include <cstring>

#include "index/WordTokens.h"
#include "list/Query.h"
#include "list/QueryDates.h"

namespace {

// Prefixes that name no column.
constexpr char kTextPrefix[] = "body";
constexpr char kIsPrefix[] = "is";
constexpr char kDuplicatePrefix[] = "dup";

// The words and, or and not have no kind of their own: they are kWord tokens that IsOperator
// recognizes, so that a quoted "and" can still be searched for. The default kind, kEnd, is what
// Lex uses to close the list.
struct Token {
  enum class Kind { kWord, kOpen, kClose, kMinus, kEnd };
  Kind kind = Kind::kEnd;
  std::string prefix;  // "" for none
  std::string value;   // quotes taken off
  bool quoted = false;
  size_t at = 0;  // in the joined arguments
};

// Takes the prefix without its colon.
bool IsKnownPrefix(std::string_view prefix) {
  if (prefix == kTextPrefix || prefix == kIsPrefix || prefix == kDuplicatePrefix) return true;
  for (const Column& column : kColumns)
    if (HasPrefix(column.prefixes, prefix)) return true;
  return false;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The length of "prefix:" at the start of `text`: letters then a colon.
size_t PrefixLength(std::string_view text) {
  // Gives the length with the colon, 5 for from:ada, and 0 when there is none. Just lower-case
  // letters count, so From:ada is a word without a prefix. Whether the prefix exists is not asked
  // here: note:x gives 5, and MakeTerm refuses it.
  size_t at = 0;
  while (at < text.size() && std::islower(static_cast<unsigned char>(text[at]))) ++at;
  return at > 0 && at < text.size() && text[at] == ':' ? at + 1 : 0;
}

// Run lexes the arguments into tokens_, and the Read methods then walk them through next_, each
// leaving it at the first token it did not use. MakeTerm turns a word into a term and records in
// the query what the whole listing must know, such as its text searches. A parser is good for one
// Run, since tokens_ and next_ are not reset.
class Parser {
 public:
  Parser(const std::vector<std::string>& words, int64_t now, Query* query)
      : now_(now), query_(query) {
    for (const std::string& word : words) {
      if (!line_.empty()) line_.push_back(' ');
      // Noted after the space is added, so that it is the place of the argument's first character:
      // for from:ada and bob, the starts are 0 and 9.
      starts_.push_back(line_.size());
      line_ += word;
    }
    words_ = words;
  }

  Done Run() {
    if (Done lexed = Lex(); !lexed.Ok()) return lexed;
    // The one token is the end marker. The query's root stays as it is, with any terms that
    // options have put there.
    if (tokens_.size() == 1) return Done();  // nothing: every message
    QueryNode root;
    if (Done read = ReadOr(&root); !read.Ok()) return read;
    if (Peek().kind != Token::Kind::kEnd)
      return Fail(Peek().kind == Token::Kind::kClose ? "a ')' without its '('" : "unexpected word",
                  Peek().at);
    // Joined rather than assigned, so that terms from AddOptionTerms hold as well.
    AndInto(&query_->root, std::move(root));
    return Done();
  }

  // Reads a term given whole (an option's value), at the start of the line.
  Done ReadOne(const std::string& prefix, const std::string& value, QueryNode* node) {
    // The value skips the lexer, so spaces, parentheses and quotes in it are plain characters. A
    // failure gives MakeTerm's bare reason, without the line and caret of Fail, as there is no
    // line to show.
    Token token;
    token.prefix = prefix;
    token.value = value;
    token.quoted = true;
    node->kind = QueryNode::Kind::kTerm;
    return MakeTerm(token, &node->term);
  }

  // Adds `node` as a further condition. A kAll root is replaced, as it demands nothing, and a kAnd
  // root just gets one more child, so a b c becomes one node with three children instead of a
  // nest.
  static void AndInto(QueryNode* root, QueryNode node) {
    if (root->kind == QueryNode::Kind::kAll) {
      *root = std::move(node);
      return;
    }
    if (root->kind != QueryNode::Kind::kAnd) {
      QueryNode both;
      both.kind = QueryNode::Kind::kAnd;
      // The old root must be moved into `both` before `both` takes its place, or it would be lost.
      both.children.push_back(std::move(*root));
      *root = std::move(both);
    }
    root->children.push_back(std::move(node));
  }

 private:
  Done Fail(const std::string& why, size_t at) const {
    // `at` is a place in line_, which is printed with the same indent of two spaces, so the caret
    // lands under it. It is held to the line's length, one past the last character.
    return Done::Not("cannot read the query: " + why + "\n  " + line_ + "\n  " +
                     std::string(std::min(at, line_.size()), ' ') + "^");
  }

  // An argument "prefix:value with spaces", as the shell passes
  // subject:'engine meeting': one phrase, unless a word of it is an
  // operator, a term with a prefix, or a quote or parenthesis is in it.
  bool IsWholePhrase(const std::string& word) const {
    const size_t prefix = PrefixLength(word);
    if (prefix == 0 || !IsKnownPrefix(std::string_view(word).substr(0, prefix - 1))) return false;
    // With one of these the argument has a structure of its own and goes to LexWord.
    if (word.find_first_of("\"()", prefix) != std::string::npos) return false;
    bool space = false;
    size_t start = prefix;
    // Runs one step past the end, so that the last word is checked like the others.
    for (size_t i = prefix; i <= word.size(); ++i) {
      if (i < word.size() && !IsSpace(word[i])) continue;
      const std::string_view part = std::string_view(word).substr(start, i - start);
      // The first word belongs to the prefix and may be anything: subject:not now is a phrase. A
      // later word is checked, so subject:engine from:ada becomes two terms.
      if (start > prefix && !part.empty() &&
          (PrefixLength(part) != 0 || part[0] == '-' || IsOperatorWord(part)))
        return false;
      space = space || i < word.size();
      start = i + 1;
    }
    // Without a space there is no phrase to keep together, and LexWord reads the argument as a
    // single term.
    return space;
  }

  static bool IsOperatorWord(std::string_view word) {
    // The sizes must agree too, or "order" would pass for "or".
    for (const char* name : {"and", "or", "not"})
      if (word.size() == std::strlen(name) && ::strncasecmp(word.data(), name, word.size()) == 0)
        return true;
    return false;
  }

  Done Lex() {
    for (size_t w = 0; w < words_.size(); ++w) {
      const std::string& word = words_[w];
      if (IsWholePhrase(word)) {
        Token token;
        token.kind = Token::Kind::kWord;
        const size_t prefix = PrefixLength(word);
        token.prefix = word.substr(0, prefix - 1);
        token.value = word.substr(prefix);
        token.quoted = true;
        token.at = starts_[w];
        tokens_.push_back(token);
        continue;
      }
      if (Done lexed = LexWord(word, starts_[w]); !lexed.Ok()) return lexed;
    }
    // Closes the list so that Peek has a token to give at all times: the Read methods stop at kEnd
    // and do not step over it. Its place is after the line, where a missing term would go.
    Token end;
    end.at = line_.size();
    tokens_.push_back(end);
    return Done();
  }

  // Splits one argument into tokens; `base` is its start in line_, so that each token's place fits
  // the line that Fail prints. A quoted phrase must end within the same argument.
  Done LexWord(const std::string& word, size_t base) {
    size_t i = 0;
    while (i < word.size()) {
      if (IsSpace(word[i])) {
        ++i;
        continue;
      }
      Token token;
      token.at = base + i;
      if (word[i] == '(' || word[i] == ')') {
        token.kind = word[i] == '(' ? Token::Kind::kOpen : Token::Kind::kClose;
        tokens_.push_back(token);
        ++i;
        continue;
      }
      // A minus counts as "not" at the start of a token and with something to negate after it.
      // Inside a word, as in jet-engine, it is not seen here, and one that stands alone is read as
      // a word.
      if (word[i] == '-' && i + 1 < word.size() && !IsSpace(word[i + 1]) && word[i + 1] != ')') {
        token.kind = Token::Kind::kMinus;
        tokens_.push_back(token);
        ++i;
        continue;
      }
      token.kind = Token::Kind::kWord;
      const size_t prefix = PrefixLength(std::string_view(word).substr(i));
      if (prefix != 0) {
        token.prefix = word.substr(i, prefix - 1);
        i += prefix;
      }
      // Just after the prefix or at the start of a token; a quote further on in a word is part of
      // the word.
      if (i < word.size() && word[i] == '"') {
        const size_t close = word.find('"', i + 1);
        if (close == std::string::npos) return Fail("a '\"' without its end", base + i);
        token.value = word.substr(i + 1, close - i - 1);
        token.quoted = true;
        i = close + 1;
      } else {
        // Parentheses end a word, so that (from:ada) closes properly. The value may be empty after
        // a prefix, which dup: needs and MakeTerm refuses for the others.
        const size_t start = i;
        while (i < word.size() && !IsSpace(word[i]) && word[i] != '(' && word[i] != ')') ++i;
        token.value = word.substr(start, i - start);
      }
      tokens_.push_back(token);
    }
    return Done();
  }

  // The reference stays good after next_ moves on, because tokens_ does not change once Lex is
  // done; ReadUnary and ReadPrimary rely on that.
  const Token& Peek() const { return tokens_[next_]; }
  // Quotes or a prefix make an operator an ordinary value, as in "or" or subject:or.
  bool IsOperator(const Token& token, const char* name) const {
    return token.kind == Token::Kind::kWord && token.prefix.empty() && !token.quoted &&
           ::strcasecmp(token.value.c_str(), name) == 0;
  }
  // Tells ReadAnd whether an implied "and" stands here. "not" passes as a word, since it begins a
  // unary.
  bool StartsUnary(const Token& token) const {
    return token.kind == Token::Kind::kOpen || token.kind == Token::Kind::kMinus ||
           (token.kind == Token::Kind::kWord && !IsOperator(token, "or") &&
            !IsOperator(token, "and"));
  }

  Done ReadOr(QueryNode* node) {
    QueryNode first;
    if (Done read = ReadAnd(&first); !read.Ok()) return read;
    // A single part goes up without a kOr node around it. NeededMatches does not look below kOr,
    // so a wrapper would hide a body: term from it.
    if (!IsOperator(Peek(), "or")) return (*node = std::move(first), Done());
    node->kind = QueryNode::Kind::kOr;
    node->children.push_back(std::move(first));
    // Each part is a whole "and" chain, which makes "and" bind tighter: a b or c means (a and b)
    // or c.
    while (IsOperator(Peek(), "or")) {
      ++next_;
      QueryNode more;
      if (Done read = ReadAnd(&more); !read.Ok()) return read;
      node->children.push_back(std::move(more));
    }
    return Done();
  }

  Done ReadAnd(QueryNode* node) {
    QueryNode first;
    if (Done read = ReadUnary(&first); !read.Ok()) return read;
    *node = std::move(first);
    for (;;) {
      // After a written "and" a term must follow, so "a and" fails in ReadUnary. Without one, the
      // chain ends at "or", a ')' or the end.
      if (IsOperator(Peek(), "and")) {
        ++next_;
      } else if (!StartsUnary(Peek())) {
        return Done();
      }
      QueryNode more;
      if (Done read = ReadUnary(&more); !read.Ok()) return read;
      AndInto(node, std::move(more));
    }
  }

  Done ReadUnary(QueryNode* node) {
    const Token& token = Peek();
    if (IsOperator(token, "not") || token.kind == Token::Kind::kMinus) {
      ++next_;
      node->kind = QueryNode::Kind::kNot;
      // The one child of the kNot node, filled in place by the call below.
      node->children.emplace_back();
      // A minus takes just the next term or parenthesis, while "not" may be repeated: "not not a"
      // is read, "--a" is refused in ReadPrimary.
      return token.kind == Token::Kind::kMinus ? ReadPrimary(&node->children.back())
                                               : ReadUnary(&node->children.back());
    }
    return ReadPrimary(node);
  }

  Done ReadPrimary(QueryNode* node) {
    const Token& token = Peek();
    switch (token.kind) {
      case Token::Kind::kEnd:
        return Fail("the query ends where a term should follow", token.at);
      case Token::Kind::kClose:
        return Fail("a ')' where a term should be", token.at);
      case Token::Kind::kOpen: {
        ++next_;
        // Checked here for a clearer reason; ReadOr would complain of the ')' instead.
        if (Peek().kind == Token::Kind::kClose)
          return Fail("nothing between '(' and ')'", Peek().at);
        if (Done read = ReadOr(node); !read.Ok()) return read;
        // `token` is still the opening parenthesis, so the caret points at the one left open.
        if (Peek().kind != Token::Kind::kClose) return Fail("a '(' without its ')'", token.at);
        ++next_;
        return Done();
      }
      case Token::Kind::kMinus:
        return Fail("a '-' where a term should be", token.at);
      case Token::Kind::kWord:
        break;
    }
    // Reached when an operator has no term before it, as in "or ada" or "a or or b".
    if (IsOperator(token, "or") || IsOperator(token, "and"))
      return Fail("'" + token.value + "' where a term should be", token.at);
    ++next_;
    node->kind = QueryNode::Kind::kTerm;
    // MakeTerm knows the reason but not the place; Fail adds the line and the caret.
    if (Done made = MakeTerm(token, &node->term); !made.Ok()) return Fail(made.Why(), token.at);
    return Done();
  }

  Done MakeTerm(const Token& token, QueryTerm* term);
  Done MakeWords(const Token& token, QueryTerm* term);
  Done MakeTextSearch(const std::string& value, QueryTerm* term);

  int64_t now_;
  // Not owned; it must outlive the parser.
  Query* query_;
  std::vector<std::string> words_;
  // For each of words_, its place in line_.
  std::vector<size_t> starts_;
  std::string line_;
  std::vector<Token> tokens_;
  // The token that Peek gives.
  size_t next_ = 0;
};

// MakeTextSearch looks for the same three characters; the two sets must stay alike.
bool IsGlob(const std::string& value) { return value.find_first_of("*?[") != std::string::npos; }

// The text search of FTS5 for a phrase, or a word's prefix ("engin*"): its
// stems, as the index keeps the text (StemsOf), in double quotes.
std::string FtsPhrase(const std::string& value, bool prefix) {
  // Double quotes make FTS5 take the words as one phrase and not as operators of its own, and a
  // quote inside is doubled to stay part of it. A star after the closing quote makes the last word
  // a prefix: "engin" * for the stem engin.
  std::string phrase = "\"";
  for (const char c : StemsOf(value)) {
    phrase.push_back(c);
    if (c == '"') phrase.push_back('"');
  }
  phrase += prefix ? "\" *" : "\"";
  return phrase;
}

// Adds a search to the query and gives the term its number. `value` must not be empty: size() - 1
// would wrap round to npos, and back() would have no character to give.
Done Parser::MakeTextSearch(const std::string& value, QueryTerm* term) {
  const size_t glob = value.find_first_of("*?[");
  // The first glob character must be the last of the value and a star: engin* passes, en*ne and
  // engin? do not.
  const bool prefix = glob == value.size() - 1 && value.back() == '*';
  if (glob != std::string::npos && !prefix)
    return Done::Not("the text is searched by words: a glob there may only end a word ('engin*')");
  const std::string words = prefix ? value.substr(0, value.size() - 1) : value;
  // Refuses a lone star and the like, which would leave an empty phrase to search for.
  if (WordsOf(words, WordForm::kWords).empty()) return Done::Not("no word to search for");
  // Taken before push_back, so that it is the index of the new entry. Numbers run on across
  // parsers that fill the same query.
  term->text = static_cast<int>(query_->textSearches.size());
  query_->textSearches.push_back(FtsPhrase(words, prefix));
  return Done();
}

Done Parser::MakeWords(const Token& token, QueryTerm* term) {
  term->glob = IsGlob(token.value);
  if (term->glob) return Done();
  // Both forms are kept because one term may go over columns that match by words and others that
  // match by stems.
  term->words = WordsOf(token.value, WordForm::kWords);
  term->stems = WordsOf(token.value, WordForm::kStems);
  // A value in which WordsOf finds nothing is refused here, so WordsMatch gets no empty phrase.
  if (term->words.empty()) return Done::Not("no word in '" + token.value + "'");
  return Done();
}

// Checks the value by its prefix and fills in what Matches will need. The prefixes that name no
// column are dealt with first, as the code for columns at the end needs at least one column.
Done Parser::MakeTerm(const Token& token, QueryTerm* term) {
  term->value = token.value;
  if (token.prefix.empty()) {
    term->kind = QueryTerm::Kind::kBare;
    for (const Column& column : kColumns)
      if (column.bareWord) term->columns.push_back(&column);
    if (Done words = MakeWords(token, term); !words.Ok()) return words;
    // A glob is matched against whole values of the columns, so a bare one gets no text search and
    // `text` stays -1.
    return term->glob ? Done() : MakeTextSearch(token.value, term);
  }
  if (!IsKnownPrefix(token.prefix)) return Done::Not("no such prefix: '" + token.prefix + ":'");
  // Stands before the check for an empty value, since dup: is the one prefix that must have none.
  if (token.prefix == kDuplicatePrefix) {
    if (!token.value.empty()) return Done::Not("dup: takes no value");
    query_->duplicateTerm = true;
    term->kind = QueryTerm::Kind::kDuplicate;
    return Done();
  }
  if (token.value.empty()) return Done::Not("'" + token.prefix + ":' needs a value");
  if (token.prefix == kTextPrefix) {
    query_->bodyTerm = true;
    term->kind = QueryTerm::Kind::kText;
    return MakeTextSearch(token.value, term);
  }
  if (token.prefix == kIsPrefix) {
    if (::strcasecmp(token.value.c_str(), "unread") != 0) return Done::Not("is: knows 'unread'");
    // is:unread is read as status:New, by a second call with the token rewritten.
    Token status = token;
    status.prefix = "status";
    status.value = "New";
    return MakeTerm(status, term);
  }
  // Several columns may share a prefix, and a match in one is enough. front() below has a column
  // to give, because IsKnownPrefix found the prefix and those without a column have returned by
  // now.
  for (const Column& column : kColumns)
    if (HasPrefix(column.prefixes, token.prefix)) term->columns.push_back(&column);
  term->matching = term->columns.front()->matching;
  switch (term->matching) {
    case Matching::kWords:
    case Matching::kStems:
      return MakeWords(token, term);
    case Matching::kWhole:
    case Matching::kExact:
      term->glob = IsGlob(token.value);
      // An id may be written with its angle brackets: <id1> is compared as id1. The size test
      // leaves <> as it is, so the value does not become empty.
      if (term->matching == Matching::kExact && !term->glob && token.value.size() > 2 &&
          token.value.front() == '<' && token.value.back() == '>')
        term->value = token.value.substr(1, token.value.size() - 2);
      return Done();
    case Matching::kTime: {
      std::string why;
      if (!ParseDateRange(token.value, now_, &term->since, &term->before, &why))
        return Done::Not(why);
      return Done();
    }
    case Matching::kFlag:
      // The word is just checked, not needed later: ValueMatches reads the column's flag.
      if (::strcasecmp(token.value.c_str(), "attachment") != 0)
        return Done::Not("has: knows 'attachment'");
      return Done();
    case Matching::kNone:
      break;
  }
  return Done::Not("'" + token.prefix + ":' cannot be searched");
}

}  // namespace

Done ParseQuery(const std::vector<std::string>& words, int64_t now, Query* query) {
  // A query that fails may already hold text searches or flags of the terms read before the error,
  // so it should not be used.
  Parser parser(words, now, query);
  return parser.Run();
}

Done AddOptionTerms(const std::string& prefix, const std::vector<std::string>& values, int64_t now,
                    Query* query) {
  // An "or" without children matches nothing, so an option that was not given would empty the
  // listing.
  if (values.empty()) return Done();
  QueryNode any;
  any.kind = QueryNode::Kind::kOr;
  Parser parser({}, now, query);
  for (const std::string& value : values) {
    QueryNode node;
    // On a failure the root is left as it was, since the terms are joined to it after the loop.
    if (Done read = parser.ReadOne(prefix, value, &node); !read.Ok()) return read;
    any.children.push_back(std::move(node));
  }
  Parser::AndInto(&query->root,
                  any.children.size() == 1 ? std::move(any.children.front()) : std::move(any));
  return Done();
}
