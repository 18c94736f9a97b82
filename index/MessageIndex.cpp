// SPDX-License-Identifier: MIT
#include "index/MessageIndex.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "index/ColumnTable.h"
#include "index/IndexLocation.h"
#include "index/PackedStamps.h"
#include "index/WordTokens.h"

namespace {

// "inbx": tells an index of inbox-list from any other SQLite file.
constexpr int kApplicationId = 0x696E6278;
// The layout of the tables; a file of another layout is made anew.
constexpr int kSchemaVersion = 5;
// The values kept are worked out by this program's own reading of a file,
// which another version may do otherwise.
constexpr char kFormat[] = "inbox-list " INBOX_IMPORT_VERSION;
constexpr int kWaitForLockMs = 10000;
// A cache loses nothing when the last changes before a power cut are lost,
// and the log keeps the file whole even then.
constexpr char kEveryOpen[] = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL";
// The full-text index keeps no copy of the text (content=''), so rows of
// files changed or gone cannot be taken out of it; they stay, matching ids
// no file has any more, until there are more of them than kept ones.
constexpr int64_t kFewestStaleForRebuild = 1000;

// The tokenizer of the full-text index: the words of a text that is kept
// as its stems already (StemsOf), parted by spaces.
constexpr char kStemsTokenizer[] = "inbox_stems";

int CreateStems(void*, const char**, int, Fts5Tokenizer** made) {
  static int kOne;  // the tokenizer keeps nothing: any pointer will do
  *made = reinterpret_cast<Fts5Tokenizer*>(&kOne);
  return SQLITE_OK;
}

void DeleteStems(Fts5Tokenizer*) {}

int TokenizeStems(Fts5Tokenizer*, void* context, int, const char* text, int length,
                  int (*take)(void*, int, const char*, int, int, int)) {
  int start = 0;
  for (int at = 0; at <= length; ++at) {
    if (at < length && text[at] != ' ') continue;
    if (at > start) {
      const int code = take(context, 0, text + start, at - start, start, at);
      if (code != SQLITE_OK) return code;
    }
    start = at + 1;
  }
  return SQLITE_OK;
}

// Gives the connection the tokenizer; the table cannot be read without.
bool AddStemsTokenizer(sqlite3* db) {
  fts5_api* fts = Fts5Of(db);
  static fts5_tokenizer tokenizer = {CreateStems, DeleteStems, TokenizeStems};
  return fts != nullptr &&
         fts->xCreateTokenizer(fts, kStemsTokenizer, nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

#define STAMP_COLUMNS "name, device, inode, changed, changed_ns, size, sidecar, current"
constexpr int kStampColumns = 8;

// The columns of the table, in its order, parted by ", ".
std::string SummaryColumns() {
  std::string list;
  for (const Column& column : kColumns) {
    if (!list.empty()) list += ", ";
    list += column.sql;
  }
  return list;
}

const std::string& Summary() {
  static const std::string columns = SummaryColumns();
  return columns;
}

std::string Schema() {
  std::string messages =
      "CREATE TABLE about(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
      "CREATE TABLE messages("
      " id INTEGER PRIMARY KEY AUTOINCREMENT, name BLOB UNIQUE NOT NULL, device INTEGER,"
      " inode INTEGER, changed INTEGER, changed_ns INTEGER, size INTEGER, sidecar BLOB,"
      " current INTEGER, length INTEGER";
  for (const Column& column : kColumns)
    messages +=
        std::string(", ") + column.sql + (column.kind == ColumnKind::kText ? " BLOB" : " INTEGER");
  return messages +
         ");"
         "CREATE INDEX messages_by_text ON messages(text_hash);"
         // Matches are listed in the rows' order, never ranked: no sizes
         // of the texts are kept for ranking (columnsize=0), one write less
         // for each row.
         "CREATE VIRTUAL TABLE texts USING fts5(body, content='', columnsize=0, tokenize='" +
         std::string(kStemsTokenizer) +
         "');"
         "INSERT INTO about(key, value) VALUES ('stale', 0), ('folder_stamp', ''),"
         " ('file_stamps', '');"
         // The words of a transaction are kept in memory up to this many
         // bytes before FTS5 writes them out as a segment: at its default
         // of 1 MiB the 1,000 messages of an update made several segments,
         // each merged in its turn.
         "INSERT INTO texts(texts, rank) VALUES ('hashsize', 8388608);";
}

class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    code_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr);
  }
  // A statement kept prepared by its owner, made ready again afterwards.
  explicit Statement(sqlite3_stmt* kept, int code) : stmt_(kept), code_(code), owned_(false) {}
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(stmt_);
    } else if (stmt_ != nullptr) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  int Code() const { return code_; }
  sqlite3_stmt* Get() const { return stmt_; }
  // SQLITE_ROW, SQLITE_DONE, or the failure.
  int Step() { return code_ = sqlite3_step(stmt_); }
  void Blob(int at, std::string_view bytes) {
    // A text of no bytes is kept as one, not as NULL.
    sqlite3_bind_blob64(stmt_, at, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
  }
  void Text(int at, std::string_view text) {
    sqlite3_bind_text64(stmt_, at, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  void Integer(int at, int64_t value) { sqlite3_bind_int64(stmt_, at, value); }
  std::string_view ColumnBytes(int at) const {
    return BytesOf(sqlite3_column_blob(stmt_, at), sqlite3_column_bytes(stmt_, at));
  }
  int64_t ColumnInteger(int at) const { return sqlite3_column_int64(stmt_, at); }

  static std::string_view BytesOf(const void* data, int size) {
    return data == nullptr ? std::string_view()
                           : std::string_view(static_cast<const char*>(data), size);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_;
  bool owned_ = true;
};

bool IsDamage(int code) {
  code &= 0xFF;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// The summary from its columns, given by `integer` and `bytes` in the order
// of kColumns; its texts are views into what they return.
template <typename Integer, typename Bytes>
MessageSummary SummaryOf(Integer integer, Bytes bytes) {
  MessageSummary summary;
  for (size_t at = 0; at < kColumnCount; ++at) {
    const Column& column = kColumns[at];
    const int i = static_cast<int>(at);
    switch (column.kind) {
      case ColumnKind::kFlag:
        summary.*column.flag = integer(i) != 0;
        break;
      case ColumnKind::kTime:
        summary.*column.number = static_cast<int32_t>(integer(i));
        break;
      case ColumnKind::kText:
        summary.*column.text = bytes(i);
        break;
    }
  }
  return summary;
}

void BindSummary(Statement* statement, int first, const MessageSummary& summary) {
  for (size_t at = 0; at < kColumnCount; ++at) {
    const Column& column = kColumns[at];
    const int i = first + static_cast<int>(at);
    switch (column.kind) {
      case ColumnKind::kFlag:
        statement->Integer(i, summary.*column.flag);
        break;
      case ColumnKind::kTime:
        statement->Integer(i, summary.*column.number);
        break;
      case ColumnKind::kText:
        statement->Blob(i, summary.*column.text);
        break;
    }
  }
}

// listed(id, columns...): the listing's own filter, run on each row.
void ListedFunction(sqlite3_context* context, int count, sqlite3_value** values) {
  const auto* filter = *static_cast<const MessageIndex::Filter**>(sqlite3_user_data(context));
  if (filter == nullptr) return sqlite3_result_error(context, "listed: no filter", -1);
  if (count != static_cast<int>(kColumnCount) + 1)
    return sqlite3_result_error(context, "listed: wrong arguments", -1);
  const MessageSummary summary =
      SummaryOf([&](int at) { return sqlite3_value_int64(values[at + 1]); },
                [&](int at) {
                  const void* data = sqlite3_value_blob(values[at + 1]);
                  return Statement::BytesOf(data, sqlite3_value_bytes(values[at + 1]));
                });
  sqlite3_result_int(context, (*filter)(summary, sqlite3_value_int64(values[0])) ? 1 : 0);
}

}  // namespace

std::unique_ptr<MessageIndex> MessageIndex::Connect(const std::string& path, int flags,
                                                    std::string* error) {
  sqlite3* db = nullptr;
  const int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  std::unique_ptr<MessageIndex> index(new MessageIndex(db));
  if (code != SQLITE_OK) {
    *error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kWaitForLockMs);
  if (!AddStemsTokenizer(db)) {
    *error = "no full-text search (FTS5) in this SQLite";
    return nullptr;
  }
  return index;
}

std::unique_ptr<MessageIndex> MessageIndex::Open(const std::string& path,
                                                 const std::string& folderKey, std::string* remade,
                                                 std::string* error) {
  remade->clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (const Done made = PrepareIndexFile(path); !made.Ok()) {
      *error = made.Why();
      return nullptr;
    }
    // A link in place of the file is refused, not written through.
    std::unique_ptr<MessageIndex> index = Connect(
        path,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW,
        error);
    if (index == nullptr) return nullptr;
    std::string why;
    if (index->FitsAsRead(folderKey, &why) && index->UseLog()) return index;
    if (why.empty() && !index->damaged_ && index->error_.empty()) {
      if (index->Create(folderKey) && index->UseLog()) return index;
    }
    if (!index->damaged_ && why.empty()) {
      *error = index->error_;
      return nullptr;
    }
    *remade = why.empty() ? "damaged" : why;
    index.reset();
    Discard(path);
  }
  *error = "made anew, and still not usable";
  return nullptr;
}

std::unique_ptr<MessageIndex> MessageIndex::OpenTemporary(const std::string& folderKey,
                                                          std::string* error) {
  // No name: SQLite's own temporary database, which no other connection
  // sees and which is gone when this one closes.
  std::unique_ptr<MessageIndex> index =
      Connect("", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, error);
  if (index == nullptr) return nullptr;
  if (!index->Create(folderKey)) return (*error = index->error_, nullptr);
  return index;
}

MessageIndex::~MessageIndex() {
  for (auto& kept : prepared_) sqlite3_finalize(kept.second);
  sqlite3_close_v2(db_);
}

sqlite3_stmt* MessageIndex::Prepared(const std::string& sql, int* code) {
  const auto found = prepared_.find(sql);
  if (found != prepared_.end()) return (*code = SQLITE_OK, found->second);
  sqlite3_stmt* stmt = nullptr;
  *code = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr);
  if (*code == SQLITE_OK) prepared_.emplace(sql, stmt);
  return stmt;
}

void MessageIndex::Discard(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

bool MessageIndex::Failed(int code) {
  damaged_ = IsDamage(code) || IsDamage(sqlite3_extended_errcode(db_));
  error_ = sqlite3_errmsg(db_);
  return false;
}

bool MessageIndex::Execute(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return code == SQLITE_OK || Failed(code);
}

bool MessageIndex::UseLog() {
  // Turning a new file's rollback journal into the log needs the file to
  // itself, and SQLite gives up at once, without its busy handler, when
  // another connection reads it meanwhile (as every run making the index
  // at once does): so wait here, while the others finish their reading.
  int waited = 0;
  for (int pause = 1;; pause = std::min(2 * pause, 50)) {
    const int code = sqlite3_exec(db_, kEveryOpen, nullptr, nullptr, nullptr);
    if (code == SQLITE_OK) return true;
    if ((code & 0xFF) != SQLITE_BUSY || waited >= kWaitForLockMs) return Failed(code);
    waited += sqlite3_sleep(pause);
  }
}

bool MessageIndex::FitsAsRead(const std::string& folderKey, std::string* why) {
  why->clear();
  // One transaction for all the values: read one by one, they could fall
  // on both sides of another connection making the file, and a file half
  // seen as made would count as no index, to be made anew under the other.
  if (!BeginReading()) return false;
  const bool fits = Fits(folderKey, why);
  Rollback();  // nothing was written
  return fits;
}

bool MessageIndex::Fits(const std::string& folderKey, std::string* why) {
  why->clear();
  Statement id(db_, "PRAGMA application_id");
  if (id.Code() != SQLITE_OK || id.Step() != SQLITE_ROW) return Failed(id.Code());
  const int64_t application = id.ColumnInteger(0);
  Statement tables(db_, "SELECT count(*) FROM sqlite_master");
  if (tables.Code() != SQLITE_OK || tables.Step() != SQLITE_ROW) return Failed(tables.Code());
  if (application == 0 && tables.ColumnInteger(0) == 0) return false;  // new and empty
  if (application != kApplicationId) return (*why = "not an index of inbox-list", false);
  Statement version(db_, "PRAGMA user_version");
  if (version.Code() != SQLITE_OK || version.Step() != SQLITE_ROW) return Failed(version.Code());
  if (version.ColumnInteger(0) != kSchemaVersion) return (*why = "made by another version", false);
  Statement values(db_,
                   "SELECT (SELECT value FROM about WHERE key = 'folder'),"
                   " (SELECT value FROM about WHERE key = 'format')");
  if (values.Code() != SQLITE_OK || values.Step() != SQLITE_ROW) {
    if (!Failed(values.Code()) && !damaged_) *why = "not an index of inbox-list";
    return false;
  }
  if (values.ColumnBytes(1) != kFormat) return (*why = "made by another version", false);
  if (values.ColumnBytes(0) != folderKey) return (*why = "the index of another folder", false);
  return true;
}

bool MessageIndex::Create(const std::string& folderKey) {
  if (!BeginWriting()) return false;
  // Another process may have made it while this one waited for the lock.
  std::string why;
  if (Fits(folderKey, &why)) return Commit();
  if (!why.empty() || damaged_) return (Rollback(), false);
  char pragmas[96];
  std::snprintf(pragmas, sizeof(pragmas), "PRAGMA application_id=%d; PRAGMA user_version=%d;",
                kApplicationId, kSchemaVersion);
  if (!Execute(Schema().c_str()) || !Execute(pragmas)) return (Rollback(), false);
  Statement about(db_, "INSERT INTO about(key, value) VALUES ('folder', ?1), ('format', ?2)");
  about.Blob(1, folderKey);
  about.Blob(2, kFormat);
  if (about.Code() != SQLITE_OK || about.Step() != SQLITE_DONE)
    return (Failed(about.Code()), Rollback(), false);
  return Commit();
}

bool MessageIndex::BeginReading() { return Execute("BEGIN DEFERRED"); }
bool MessageIndex::BeginWriting() {
  snapshotDropped_ = false;
  return Execute("BEGIN IMMEDIATE");
}
bool MessageIndex::TryBeginWriting() {
  snapshotDropped_ = false;
  sqlite3_busy_timeout(db_, 0);
  const bool begun = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_busy_timeout(db_, kWaitForLockMs);
  return begun;
}
bool MessageIndex::Commit() { return Execute("COMMIT"); }
void MessageIndex::Rollback() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

namespace {

StoredStamp StampOf(const Statement& select) {
  StoredStamp stored;
  stored.name = select.ColumnBytes(0);
  ChangeStamp& stamp = stored.stamp;
  stamp.device = static_cast<uint64_t>(select.ColumnInteger(1));
  stamp.inode = static_cast<uint64_t>(select.ColumnInteger(2));
  stamp.changedSeconds = select.ColumnInteger(3);
  stamp.changedNanoseconds = static_cast<uint32_t>(select.ColumnInteger(4));
  stamp.size = select.ColumnInteger(5);
  stamp.sidecar = select.ColumnBytes(6);
  stored.current = select.ColumnInteger(7) != 0;
  return stored;
}

// Passes the row's name, size, summary and number (from column `first`
// on: the number, the size, then the summary's columns) to `take`.
void Take(const Statement& select, int first, const MessageIndex::Taker& take) {
  const MessageSummary summary =
      SummaryOf([&](int at) { return select.ColumnInteger(first + 2 + at); },
                [&](int at) { return select.ColumnBytes(first + 2 + at); });
  take(select.ColumnBytes(0), static_cast<off_t>(select.ColumnInteger(first + 1)), summary,
       select.ColumnInteger(first));
}

std::string Placeholders(int first, size_t count) {
  std::string list;
  for (size_t i = 0; i < count; ++i) list += (i == 0 ? "?" : ", ?") + std::to_string(first + i);
  return list;
}

}  // namespace

bool MessageIndex::LoadStamps(std::vector<StoredStamp>* stamps) {
  stamps->clear();
  // In the rows' own order: through the index of the names each row would
  // be looked up apart.
  Statement select(db_, "SELECT " STAMP_COLUMNS " FROM messages");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  while (select.Step() == SQLITE_ROW) stamps->push_back(StampOf(select));
  return select.Code() == SQLITE_DONE || Failed(select.Code());
}

// Past this many rows to look at, one pass over all of them is quicker
// than looking each up.
constexpr size_t kMostRowsLookedUp = 4096;

bool MessageIndex::QueryRows(const std::vector<int64_t>& ids, const Filter& listed,
                             const Taker& take) {
  int code = SQLITE_OK;
  Statement select(
      Prepared("SELECT name, id, length, " + Summary() + " FROM messages WHERE id = ?1", &code),
      code);
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  for (const int64_t id : ids) {
    select.Integer(1, id);
    const int step = select.Step();
    if (step == SQLITE_ROW) {
      const MessageSummary summary = SummaryOf([&](int at) { return select.ColumnInteger(3 + at); },
                                               [&](int at) { return select.ColumnBytes(3 + at); });
      if (listed(summary, id))
        take(select.ColumnBytes(0), static_cast<off_t>(select.ColumnInteger(2)), summary, id);
    } else if (step != SQLITE_DONE) {
      return Failed(step);
    }
    sqlite3_reset(select.Get());
  }
  return true;
}

bool MessageIndex::QueryAmong(const std::vector<int64_t>* only, const Filter& listed,
                              const Taker& take) {
  return only != nullptr && only->size() <= kMostRowsLookedUp ? QueryRows(*only, listed, take)
                                                              : Query(listed, take);
}

bool MessageIndex::LoadStampsAndQuery(std::vector<StoredStamp>* stamps, const Filter& listed,
                                      const Taker& take, const std::vector<int64_t>* only) {
  // The stamps alone are a fraction of the rows: a query whose rows are
  // known reads the rest of those rows only.
  if (only != nullptr && only->size() <= kMostRowsLookedUp)
    return LoadStamps(stamps) && QueryRows(*only, listed, take);
  stamps->clear();
  if (!RegisterFilter(listed)) return false;
  Statement select(db_, "SELECT " STAMP_COLUMNS ", listed(id, " + Summary() + "), id, length, " +
                            Summary() + " FROM messages");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  while (select.Step() == SQLITE_ROW) {
    stamps->push_back(StampOf(select));
    if (select.ColumnInteger(kStampColumns) != 0) Take(select, kStampColumns + 1, take);
  }
  return select.Code() == SQLITE_DONE || Failed(select.Code());
}

bool MessageIndex::AddStale(int64_t count) {
  if (count == 0) return true;
  int code = SQLITE_OK;
  Statement update(Prepared("UPDATE about SET value = value + ?1 WHERE key = 'stale'", &code),
                   code);
  if (update.Code() != SQLITE_OK) return Failed(update.Code());
  update.Integer(1, count);
  return update.Step() == SQLITE_DONE || Failed(update.Code());
}

bool MessageIndex::Put(const std::string& name, const StoredStamp& stored, off_t size,
                       const MessageSummary& summary, std::string_view text, EarlierRow earlier) {
  if (!DropSnapshot()) return false;
  // A row of the file kept before leaves its words behind in the texts.
  if (earlier == EarlierRow::kMayBeKept && !Remove(name)) return false;
  static const std::string kInsert =
      "INSERT INTO messages(name, device, inode, changed, changed_ns, size, sidecar, current,"
      " length, " +
      Summary() + ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, " +
      Placeholders(10, kColumnCount) + ")";
  int code = SQLITE_OK;
  Statement insert(Prepared(kInsert, &code), code);
  if (insert.Code() != SQLITE_OK) return Failed(insert.Code());
  const ChangeStamp& stamp = stored.stamp;
  insert.Blob(1, name);
  insert.Integer(2, static_cast<int64_t>(stamp.device));
  insert.Integer(3, static_cast<int64_t>(stamp.inode));
  insert.Integer(4, stamp.changedSeconds);
  insert.Integer(5, stamp.changedNanoseconds);
  insert.Integer(6, stamp.size);
  insert.Blob(7, stamp.sidecar);
  insert.Integer(8, stored.current);
  insert.Integer(9, size);
  BindSummary(&insert, 10, summary);
  if (insert.Step() != SQLITE_DONE) return Failed(insert.Code());
  if (text.empty()) return true;
  Statement words(Prepared("INSERT INTO texts(rowid, body) VALUES (?1, ?2)", &code), code);
  if (words.Code() != SQLITE_OK) return Failed(words.Code());
  words.Integer(1, sqlite3_last_insert_rowid(db_));
  words.Text(2, text);
  return words.Step() == SQLITE_DONE || Failed(words.Code());
}

bool MessageIndex::Remove(const std::string& name) {
  if (!DropSnapshot()) return false;
  int code = SQLITE_OK;
  Statement remove(Prepared("DELETE FROM messages WHERE name = ?1", &code), code);
  if (remove.Code() != SQLITE_OK) return Failed(remove.Code());
  remove.Blob(1, name);
  if (remove.Step() != SQLITE_DONE) return Failed(remove.Code());
  return AddStale(sqlite3_changes(db_));
}

bool MessageIndex::TooStale(bool* rebuild) {
  Statement count(db_,
                  "SELECT (SELECT value FROM about WHERE key = 'stale'),"
                  " (SELECT count(*) FROM messages)");
  if (count.Code() != SQLITE_OK || count.Step() != SQLITE_ROW) return Failed(count.Code());
  const int64_t stale = count.ColumnInteger(0);
  *rebuild = stale >= kFewestStaleForRebuild && stale > count.ColumnInteger(1);
  return true;
}

bool MessageIndex::Clear() {
  return DropSnapshot() &&
         Execute(
             "DELETE FROM messages; INSERT INTO texts(texts) VALUES ('delete-all');"
             " UPDATE about SET value = 0 WHERE key = 'stale'");
}

bool MessageIndex::DataVersion(int64_t* version) {
  Statement pragma(db_, "PRAGMA data_version");
  if (pragma.Code() != SQLITE_OK || pragma.Step() != SQLITE_ROW) return Failed(pragma.Code());
  *version = pragma.ColumnInteger(0);
  return true;
}

bool MessageIndex::Optimize() { return Execute("INSERT INTO texts(texts) VALUES ('optimize')"); }

bool MessageIndex::RegisterFilter(const Filter& listed) {
  // Registered once: SQLite refuses to change a function while any
  // statement is active, as the full-text index's own may be.
  filter_ = &listed;
  if (filterRegistered_) return true;
  const int registered =
      sqlite3_create_function_v2(db_, "listed", static_cast<int>(kColumnCount) + 1, SQLITE_UTF8,
                                 &filter_, ListedFunction, nullptr, nullptr, nullptr);
  filterRegistered_ = registered == SQLITE_OK;
  return filterRegistered_ || Failed(registered);
}

bool MessageIndex::Query(const Filter& listed, const Taker& take, int64_t afterId) {
  if (!RegisterFilter(listed)) return false;
  Statement select(db_, "SELECT name, id, length, " + Summary() +
                            " FROM messages WHERE id > ?1 AND listed(id, " + Summary() + ")");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  select.Integer(1, afterId);
  while (select.Step() == SQLITE_ROW) Take(select, 1, take);
  return select.Code() == SQLITE_DONE || Failed(select.Code());
}

bool MessageIndex::LastId(int64_t* id) {
  // AUTOINCREMENT: a new row's number is above every number ever given.
  Statement select(db_, "SELECT coalesce(max(id), 0) FROM messages");
  if (select.Code() != SQLITE_OK || select.Step() != SQLITE_ROW) return Failed(select.Code());
  *id = select.ColumnInteger(0);
  return true;
}

bool MessageIndex::FolderSnapshot(std::string* folderStamp, std::string* fileStamps) {
  int code = SQLITE_OK;
  // The files' stamps are not a column of the result, which would read
  // them whole into a value of its own: only their length is.
  Statement select(Prepared("SELECT rowid, CASE key WHEN 'folder_stamp' THEN value END,"
                            " length(value) FROM about"
                            " WHERE key IN ('folder_stamp', 'file_stamps') ORDER BY key DESC",
                            &code),
                   code);
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  // The folder's stamp is read whole; the files' stamps, a large value
  // spread over many pages, are read straight into place through the
  // blob interface.
  if (select.Step() != SQLITE_ROW) return Failed(select.Code());
  *folderStamp = select.ColumnBytes(1);
  if (select.Step() != SQLITE_ROW) return Failed(select.Code());
  const int64_t row = select.ColumnInteger(0);
  const int64_t length = select.ColumnInteger(2);
  if (fileStamps == nullptr) return true;
  fileStamps->clear();
  if (length <= 0) return true;
  sqlite3_blob* blob = nullptr;
  code = sqlite3_blob_open(db_, "main", "about", "value", row, 0, &blob);
  if (code == SQLITE_OK) {
    fileStamps->resize(static_cast<size_t>(length));
    code = sqlite3_blob_read(blob, fileStamps->data(), static_cast<int>(length), 0);
  }
  sqlite3_blob_close(blob);
  if (code != SQLITE_OK) fileStamps->clear();
  return code == SQLITE_OK || Failed(code);
}

bool MessageIndex::SetSnapshot(std::string_view folderStamp, std::string_view fileStamps) {
  int code = SQLITE_OK;
  Statement update(Prepared("UPDATE about SET value = CASE key WHEN 'folder_stamp' THEN ?1"
                            " ELSE ?2 END WHERE key IN ('folder_stamp', 'file_stamps')",
                            &code),
                   code);
  if (update.Code() != SQLITE_OK) return Failed(update.Code());
  update.Blob(1, folderStamp);
  update.Blob(2, fileStamps);
  return update.Step() == SQLITE_DONE || Failed(update.Code());
}

bool MessageIndex::DropSnapshot() {
  if (snapshotDropped_) return true;
  snapshotDropped_ = SetSnapshot("", "");
  return snapshotDropped_;
}

bool MessageIndex::KeepFolderSnapshot(const std::string& folderStamp) {
  std::vector<StoredStamp> stamps;
  if (folderStamp.empty()) return DropSnapshot();
  if (!LoadStamps(&stamps)) return false;
  const bool allCurrent = std::all_of(stamps.begin(), stamps.end(),
                                      [](const StoredStamp& stored) { return stored.current; });
  if (!allCurrent) return DropSnapshot();
  // Kept as it is until the next change of a row, which drops it first.
  snapshotDropped_ = false;
  return SetSnapshot(folderStamp, PackStamps(stamps));
}

bool MessageIndex::TextMatches(const std::string& words, std::vector<int64_t>* ids) {
  ids->clear();
  Statement select(db_, "SELECT rowid FROM texts WHERE texts MATCH ?1 ORDER BY rowid");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  select.Text(1, words);
  while (select.Step() == SQLITE_ROW) ids->push_back(select.ColumnInteger(0));
  return select.Code() == SQLITE_DONE || Failed(select.Code());
}

bool MessageIndex::SharedTextHashes(std::vector<std::string>* hashes) {
  hashes->clear();
  Statement select(db_,
                   "SELECT text_hash FROM messages WHERE text_hash != '' GROUP BY text_hash"
                   " HAVING count(*) > 1 ORDER BY text_hash");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  while (select.Step() == SQLITE_ROW) hashes->emplace_back(select.ColumnBytes(0));
  return select.Code() == SQLITE_DONE || Failed(select.Code());
}

bool MessageIndex::HoldsTextHash(std::string_view hash, bool* held) {
  Statement select(db_, "SELECT 1 FROM messages WHERE text_hash = ?1 AND may_be_mail LIMIT 1");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  select.Blob(1, hash);
  const int code = select.Step();
  *held = code == SQLITE_ROW;
  return code == SQLITE_ROW || code == SQLITE_DONE || Failed(code);
}
