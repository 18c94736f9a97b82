// SPDX-License-Identifier: MIT
#include "index/WordTokens.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Cuts text into words or stems by calling SQLite's FTS5 tokenizers directly, without a table.
// Fts5Of has the SQL function fts5() write the extension's API pointer into a bound variable,
// which stays null when that fails. Tokenizers uses it to set up both tokenizers for a thread,
// WordsOf and StemsOf run text through them, and HoldsPhrase looks for one word list inside
// another.
fts5_api* Fts5Of(sqlite3* db) {
  fts5_api* fts = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) == SQLITE_OK) {
    sqlite3_bind_pointer(stmt, 1, &fts, "fts5_api_ptr", nullptr);
    sqlite3_step(stmt);
  }
  sqlite3_finalize(stmt);
  return fts;
}

namespace {

// The two tokenizers, made from an in-memory database that only lends
// them: once for each thread, since a tokenizer keeps its own buffers.
class Tokenizers {
 public:
  static Tokenizers& Get() {
    static thread_local Tokenizers tokenizers;
    return tokenizers;
  }

  void Split(std::string_view text, WordForm form, std::vector<std::string>* words) {
    const Made& made = form == WordForm::kStems ? stems_ : words_;
    // A tokenizer that could not be made yields no words, and the caller is not told.
    if (made.tokenizer == nullptr) return;
    // xTokenize takes the length as an int, so text beyond 1 GiB is left out.
    made.api.xTokenize(made.tokenizer, words, FTS5_TOKENIZE_DOCUMENT, text.data(),
                       static_cast<int>(std::min<size_t>(text.size(), 1 << 30)), &Take);
  }

 private:
  struct Made {
    fts5_tokenizer api{};
    Fts5Tokenizer* tokenizer = nullptr;
  };

  Tokenizers() {
    if (sqlite3_open(":memory:", &db_) != SQLITE_OK) return;
    fts5_api* fts = Fts5Of(db_);
    if (fts == nullptr) return;
    const char* plain[] = {"remove_diacritics", "2"};
    // The porter tokenizer wraps another one: the first argument names it, the rest are its
    // options.
    const char* stemmed[] = {"unicode61", "remove_diacritics", "2"};
    Make(fts, "unicode61", plain, 2, &words_);
    Make(fts, "porter", stemmed, 3, &stems_);
  }
  ~Tokenizers() {
    // The tokenizers come from this connection's FTS5, so they go before it is closed.
    for (Made* made : {&words_, &stems_})
      if (made->tokenizer != nullptr) made->api.xDelete(made->tokenizer);
    sqlite3_close(db_);
  }

  static void Make(fts5_api* fts, const char* name, const char** args, int count, Made* made) {
    void* context = nullptr;
    if (fts->xFindTokenizer(fts, name, &context, &made->api) != SQLITE_OK) return;
    // Null marks it as not made, for Split and the destructor.
    if (made->api.xCreate(context, args, count, &made->tokenizer) != SQLITE_OK)
      made->tokenizer = nullptr;
  }

  static int Take(void* context, int /*flags*/, const char* token, int length, int, int) {
    // The token has no closing NUL and is only lent for the call, so it is copied by length.
    static_cast<std::vector<std::string>*>(context)->emplace_back(token, length);
    return SQLITE_OK;
  }

  sqlite3* db_ = nullptr;
  Made words_, stems_;
};

}  // namespace

std::vector<std::string> WordsOf(std::string_view text, WordForm form) {
  std::vector<std::string> words;
  Tokenizers::Get().Split(text, form, &words);
  return words;
}

std::string StemsOf(std::string_view text) {
  std::string stems;
  for (const std::string& word : WordsOf(text, WordForm::kStems)) {
    if (!stems.empty()) stems.push_back(' ');
    stems += word;
  }
  return stems;
}

bool HoldsPhrase(const std::vector<std::string>& words, const std::vector<std::string>& phrase) {
  // std::search finds an empty phrase at the start of any list, which would count as a match.
  if (phrase.empty()) return false;
  return std::search(words.begin(), words.end(), phrase.begin(), phrase.end()) != words.end();
}
