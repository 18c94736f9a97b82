// SPDX-License-Identifier: MIT
// The words of a text as the full-text index takes them: SQLite FTS5's
// own tokenizers (unicode61, diacritics removed, letter case folded; and
// the porter stemmer over it), so that a value matched here and a text
// matched in the index split into words alike.
#ifndef INDEX_WORD_TOKENS_H
#define INDEX_WORD_TOKENS_H

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

enum class WordForm { kWords, kStems };

// The words of `text` in order, folded (and with kStems, stemmed).
std::vector<std::string> WordsOf(std::string_view text, WordForm form);

// The stems of `text` (kStems), parted by single spaces: the text as the
// full-text index keeps it (MessageIndex.h).
std::string StemsOf(std::string_view text);

// The FTS5 interface of connection `db`, through which tokenizers are
// found and added; nullptr when its SQLite has none.
fts5_api* Fts5Of(sqlite3* db);

// Whether `words` holds `phrase` as consecutive words; an empty phrase is
// in none.
bool HoldsPhrase(const std::vector<std::string>& words, const std::vector<std::string>& phrase);

#endif  // INDEX_WORD_TOKENS_H
