// SPDX-License-Identifier: MIT
#include "list/MessageIndex.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>

#include "list/IndexLocation.h"

namespace {

// "inbx": tells an index of inbox-list from any other SQLite file.
constexpr int kApplicationId = 0x696E6278;
// The layout of the tables; a file of another layout is made anew.
constexpr int kSchemaVersion = 1;
// The values kept are worked out by this program's own reading of a file,
// which another version may do otherwise.
constexpr char kFormat[] = "inbox-list " INBOX_IMPORT_VERSION;
// Ten seconds: how long a statement waits for another process's lock before it fails as busy.
constexpr int kWaitForLockMs = 10000;
// A cache loses nothing when the last changes before a power cut are lost,
// and the log keeps the file whole even then.
constexpr char kEveryOpen[] = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL";

// `size` belongs to the stamp, while `length` is the size handed to Put with the summary. Names
// and texts are BLOBs, so they compare byte by byte and need not be valid UTF-8.
constexpr char kSchema[] =
    "CREATE TABLE about(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
    "CREATE TABLE messages("
    " name BLOB PRIMARY KEY, device INTEGER, inode INTEGER, changed INTEGER,"
    " changed_ns INTEGER, size INTEGER, sidecar BLOB, current INTEGER,"
    " length INTEGER, may_be_mail INTEGER, has_when INTEGER, time INTEGER,"
    " has_attachment INTEGER, status BLOB, sender BLOB, sender_address BLOB,"
    " recipients BLOB, subject BLOB) WITHOUT ROWID;";

// The summary's columns, in this order, wherever they are read or written.
#define SUMMARY_COLUMNS                                                                       \
  "may_be_mail, has_when, time, has_attachment, status, sender, sender_address, recipients, " \
  "subject"
// Must equal the number of names in SUMMARY_COLUMNS: listed() is registered with this many
// arguments. A new column also needs its place in SummaryOf, BindSummary, the placeholders of Put
// and kSchema.
constexpr int kSummaryColumns = 9;
#define STAMP_COLUMNS "name, device, inode, changed, changed_ns, size, sidecar, current"
// Also the number of the first column after the stamp in a SELECT that begins with STAMP_COLUMNS,
// since sqlite3 counts result columns from 0.
constexpr int kStampColumns = 8;

// One prepared statement, finalized when it goes out of scope. Preparing can fail, so callers test
// Code() before the first Step.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  // After a failed prepare stmt_ is null, which sqlite3_finalize accepts and ignores.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // The result of preparing until the first Step, then that of the latest Step, so one call to
  // Failed serves both kinds of failure.
  int Code() const { return code_; }
  sqlite3_stmt* Get() const { return stmt_; }
  // SQLITE_ROW, SQLITE_DONE, or the failure.
  int Step() { return code_ = sqlite3_step(stmt_); }
  // Placeholders count from 1, result columns from 0. SQLITE_STATIC makes sqlite3 keep the pointer
  // and not a copy, so `bytes` must stay alive and unchanged until the statement has been stepped.
  void Blob(int at, std::string_view bytes) {
    // A text of no bytes is kept as one, not as NULL.
    sqlite3_bind_blob64(stmt_, at, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC);
  }
  void Integer(int at, int64_t value) { sqlite3_bind_int64(stmt_, at, value); }
  // The view points into the current row and ends with the next Step or with the statement;
  // whoever keeps it longer must copy it.
  std::string_view ColumnBytes(int at) const {
    return BytesOf(sqlite3_column_blob(stmt_, at), sqlite3_column_bytes(stmt_, at));
  }
  int64_t ColumnInteger(int at) const { return sqlite3_column_int64(stmt_, at); }

  // sqlite3 gives a null pointer for a blob of no bytes as well as for NULL, so both come out as
  // an empty view.
  static std::string_view BytesOf(const void* data, int size) {
    return data == nullptr ? std::string_view()
                           : std::string_view(static_cast<const char*>(data), size);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_;
};

// An extended code carries its primary code in the low eight bits: SQLITE_CORRUPT_INDEX is 779,
// and 779 & 0xFF is 11, SQLITE_CORRUPT.
bool IsDamage(int code) {
  code &= 0xFF;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// The summary from its columns, given by `integer` and `bytes` in the order
// of SUMMARY_COLUMNS; its texts are views into what they return.
template <typename Integer, typename Bytes>
MessageSummary SummaryOf(Integer integer, Bytes bytes) {
  MessageSummary summary;
  summary.mayBeMail = integer(0) != 0;
  summary.hasWhen = integer(1) != 0;
  summary.when = static_cast<int32_t>(integer(2));
  summary.hasAttachment = integer(3) != 0;
  summary.status = bytes(4);
  summary.sender = bytes(5);
  // `from` and `to` are kept in the columns sender_address and recipients; `sender` is the text
  // shown for the sender.
  summary.from = bytes(6);
  summary.to = bytes(7);
  summary.subject = bytes(8);
  return summary;
}

// Fills nine placeholders in a row from `first` on, in the order of SUMMARY_COLUMNS. The texts are
// bound without a copy, so `summary` must outlive the step.
void BindSummary(Statement* statement, int first, const MessageSummary& summary) {
  statement->Integer(first, summary.mayBeMail);
  statement->Integer(first + 1, summary.hasWhen);
  statement->Integer(first + 2, summary.when);
  statement->Integer(first + 3, summary.hasAttachment);
  statement->Blob(first + 4, summary.status);
  statement->Blob(first + 5, summary.sender);
  statement->Blob(first + 6, summary.from);
  statement->Blob(first + 7, summary.to);
  statement->Blob(first + 8, summary.subject);
}

// listed(SUMMARY_COLUMNS): the listing's own filter, run on each row.
void ListedFunction(sqlite3_context* context, int count, sqlite3_value** values) {
  const auto* filter = static_cast<const MessageIndex::Filter*>(sqlite3_user_data(context));
  if (count != kSummaryColumns) return sqlite3_result_error(context, "listed: wrong arguments", -1);
  const MessageSummary summary =
      SummaryOf([&](int at) { return sqlite3_value_int64(values[at]); },
                [&](int at) {
                  // Fetched in a statement of its own, so that it surely comes before the size:
                  // sqlite3 reports the size of the form the value was last fetched in.
                  const void* data = sqlite3_value_blob(values[at]);
                  return Statement::BytesOf(data, sqlite3_value_bytes(values[at]));
                });
  sqlite3_result_int(context, (*filter)(summary) ? 1 : 0);
}

}  // namespace

// Tries at most twice. If the first attempt meets damage or a file that does not fit, it discards
// the file and the second starts from an empty one; if that fails the same way, Open gives up
// rather than loop.
std::unique_ptr<MessageIndex> MessageIndex::Open(const std::string& path,
                                                 const std::string& folderKey, std::string* remade,
                                                 std::string* error) {
  remade->clear();
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Inside the loop because Discard has removed the file before the second attempt.
    if (const Done made = PrepareIndexFile(path); !made.Ok()) {
      *error = made.Why();
      return nullptr;
    }
    sqlite3* db = nullptr;
    // A link in place of the file is refused, not written through.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    // SQLITE_OPEN_NOMUTEX leaves out the connection's own locking, so one MessageIndex must not be
    // used by two threads at the same time.
    const int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // Takes over the handle before the result is looked at, since sqlite3 usually hands one out
    // even when opening fails, and it must be closed then too.
    std::unique_ptr<MessageIndex> index(new MessageIndex(db));
    if (code != SQLITE_OK) {
      *error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
      return nullptr;
    }
    // Set before the first query, so that even the checks in Fits wait for a lock held by another
    // process.
    sqlite3_busy_timeout(db, kWaitForLockMs);
    std::string why;
    // Fits goes first, so that a file is recognised as this folder's index before the switch to
    // WAL writes to it.
    if (index->Fits(folderKey, &why) && index->Execute(kEveryOpen)) return index;
    // No reason, no damage and no error together mean that Fits found a file with nothing in it
    // yet; this is the one case in which the tables are created.
    if (why.empty() && !index->damaged_ && index->error_.empty()) {
      if (index->Create(folderKey) && index->Execute(kEveryOpen)) return index;
    }
    // A failure that is neither damage nor a misfit, such as a full disk, is no ground for
    // throwing the index away: the file stays and the error is reported.
    if (!index->damaged_ && why.empty()) {
      *error = index->error_;
      return nullptr;
    }
    *remade = why.empty() ? "damaged" : why;
    // Closes the connection before its files go, as closing may itself write the log back and
    // remove it.
    index.reset();
    Discard(path);
  }
  *error = "made anew, and still not usable";
  return nullptr;
}

// Closing rolls back a transaction that was not committed; a null handle is ignored.
MessageIndex::~MessageIndex() { sqlite3_close_v2(db_); }

// The log and journal must go with the main file, or sqlite3 could take leftovers for those of the
// new one. Results are ignored because some of these files are normally absent.
void MessageIndex::Discard(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path + suffix).c_str());
}

// Always returns false, so callers can write `ok || Failed(code)`. It reads the connection's
// latest error and must therefore run before any other call on the connection. Each failure
// overwrites damaged_ and error_; a later success does not clear them.
bool MessageIndex::Failed(int code) {
  damaged_ = IsDamage(code) || IsDamage(sqlite3_extended_errcode(db_));
  error_ = sqlite3_errmsg(db_);
  return false;
}

// `sql` may hold several statements; they run in turn, and the first that fails stops the rest.
bool MessageIndex::Execute(const char* sql) {
  const int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return code == SQLITE_OK || Failed(code);
}

// False has three meanings: with `*why` set, the file is to be made anew; with `*why` empty and
// nothing recorded by Failed, it is empty; otherwise a query failed, and damaged_ and error_ tell
// how.
bool MessageIndex::Fits(const std::string& folderKey, std::string* why) {
  why->clear();
  Statement id(db_, "PRAGMA application_id");
  if (id.Code() != SQLITE_OK || id.Step() != SQLITE_ROW) return Failed(id.Code());
  const int64_t application = id.ColumnInteger(0);
  Statement tables(db_, "SELECT count(*) FROM sqlite_master");
  if (tables.Code() != SQLITE_OK || tables.Step() != SQLITE_ROW) return Failed(tables.Code());
  if (application == 0 && tables.ColumnInteger(0) == 0) return false;  // new and empty
  // Reached as well by a file whose id is 0 but which has tables, that is, another program's
  // database that never set an id.
  if (application != kApplicationId) return (*why = "not an index of inbox-list", false);
  Statement version(db_, "PRAGMA user_version");
  if (version.Code() != SQLITE_OK || version.Step() != SQLITE_ROW) return Failed(version.Code());
  // Tested before `about` is read, since a file of another layout need not have that table.
  if (version.ColumnInteger(0) != kSchemaVersion) return (*why = "made by another version", false);
  // Two subqueries make exactly one row, even when a key is missing. The missing value is NULL,
  // reads as an empty view and so fails the comparison below.
  Statement values(db_,
                   "SELECT (SELECT value FROM about WHERE key = 'folder'),"
                   " (SELECT value FROM about WHERE key = 'format')");
  // Without a table `about` the statement cannot be prepared. That is not damage, so it becomes a
  // reason to make the file anew.
  if (values.Code() != SQLITE_OK || values.Step() != SQLITE_ROW) {
    if (!Failed(values.Code()) && !damaged_) *why = "not an index of inbox-list";
    return false;
  }
  if (values.ColumnBytes(1) != kFormat) return (*why = "made by another version", false);
  if (values.ColumnBytes(0) != folderKey) return (*why = "the index of another folder", false);
  return true;
}

// Everything happens under one write transaction, so another process sees either no index or a
// finished one.
bool MessageIndex::Create(const std::string& folderKey) {
  if (!BeginWriting()) return false;
  // Another process may have made it while this one waited for the lock.
  std::string why;
  // Nothing was written in this case; the commit just ends the transaction and releases the lock.
  if (Fits(folderKey, &why)) return Commit();
  if (!why.empty() || damaged_) return (Rollback(), false);
  char pragmas[96];
  std::snprintf(pragmas, sizeof(pragmas), "PRAGMA application_id=%d; PRAGMA user_version=%d;",
                kApplicationId, kSchemaVersion);
  if (!Execute(kSchema) || !Execute(pragmas)) return (Rollback(), false);
  Statement about(db_, "INSERT INTO about(key, value) VALUES ('folder', ?1), ('format', ?2)");
  about.Blob(1, folderKey);
  about.Blob(2, kFormat);
  // Failed comes before Rollback, which would otherwise replace the message it has to record.
  if (about.Code() != SQLITE_OK || about.Step() != SQLITE_DONE)
    return (Failed(about.Code()), Rollback(), false);
  return Commit();
}

// DEFERRED takes no lock yet: the state seen is fixed by the first read after it, not by BEGIN.
bool MessageIndex::BeginReading() { return Execute("BEGIN DEFERRED"); }
// IMMEDIATE asks for the write lock at once, so waiting for it, or failing to get it, happens here
// and not at a later Put.
bool MessageIndex::BeginWriting() { return Execute("BEGIN IMMEDIATE"); }
bool MessageIndex::Commit() { return Execute("COMMIT"); }
// Goes round Execute on purpose of its result: a failure here leaves the error_ and damaged_ of
// the call that led to it untouched.
void MessageIndex::Rollback() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

namespace {

// Expects the columns of STAMP_COLUMNS from 0 on. The name is copied, so the result outlives the
// row.
StoredStamp StampOf(const Statement& select) {
  StoredStamp stored;
  stored.name = select.ColumnBytes(0);
  ChangeStamp& stamp = stored.stamp;
  // Put stores these unsigned numbers as signed ones; the cast back restores them, so a device of
  // 2^64 - 1, kept as -1, returns unchanged.
  stamp.device = static_cast<uint64_t>(select.ColumnInteger(1));
  stamp.inode = static_cast<uint64_t>(select.ColumnInteger(2));
  stamp.changedSeconds = select.ColumnInteger(3);
  stamp.changedNanoseconds = static_cast<uint32_t>(select.ColumnInteger(4));
  stamp.size = select.ColumnInteger(5);
  stamp.sidecar = select.ColumnBytes(6);
  stored.current = select.ColumnInteger(7) != 0;
  return stored;
}

// Passes the row's name, size and summary (from column `first` on: the
// size, then SUMMARY_COLUMNS) to `take`.
void Take(const Statement& select, int first, const MessageIndex::Taker& take) {
  const MessageSummary summary =
      SummaryOf([&](int at) { return select.ColumnInteger(first + 1 + at); },
                [&](int at) { return select.ColumnBytes(first + 1 + at); });
  // The name and the texts are views into the row, valid during this call; a taker that wants them
  // later must copy them.
  take(select.ColumnBytes(0), static_cast<off_t>(select.ColumnInteger(first)), summary);
}

}  // namespace

bool MessageIndex::LoadStamps(std::vector<StoredStamp>* stamps) {
  stamps->clear();
  Statement select(db_, "SELECT " STAMP_COLUMNS " FROM messages ORDER BY name");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  while (select.Step() == SQLITE_ROW) stamps->push_back(StampOf(select));
  // The loop ends on anything but a row, and SQLITE_DONE alone means the end of the table. After a
  // failure `stamps` holds the part read so far.
  return select.Code() == SQLITE_DONE || Failed(select.Code());
}

bool MessageIndex::LoadStampsAndQuery(std::vector<StoredStamp>* stamps, const Filter& listed,
                                      const Taker& take) {
  stamps->clear();
  // Before the statement is prepared, because preparing looks up the function listed().
  if (!RegisterFilter(listed)) return false;
  Statement select(db_, "SELECT " STAMP_COLUMNS ", listed(" SUMMARY_COLUMNS
                        "), length, " SUMMARY_COLUMNS " FROM messages ORDER BY name");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  while (select.Step() == SQLITE_ROW) {
    stamps->push_back(StampOf(select));
    // Columns 0 to 7 are the stamp, 8 the filter's answer, 9 the length and 10 to 18 the summary.
    // Each row gives a stamp, but only those the filter keeps reach `take`.
    if (select.ColumnInteger(kStampColumns) != 0) Take(select, kStampColumns + 1, take);
  }
  return select.Code() == SQLITE_DONE || Failed(select.Code());
}

bool MessageIndex::Put(const std::string& name, const StoredStamp& stored, off_t size,
                       const MessageSummary& summary) {
  Statement insert(db_,
                   "INSERT OR REPLACE INTO messages(name, device, inode, changed, changed_ns, size,"
                   " sidecar, current, length, " SUMMARY_COLUMNS
                   ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
                   " ?16, ?17, ?18)");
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
  // Placeholders 10 to 18: may_be_mail goes to 10, status to 14 and subject to 18.
  BindSummary(&insert, 10, summary);
  return insert.Step() == SQLITE_DONE || Failed(insert.Code());
}

// A name the index does not hold is no failure: the DELETE then removes nothing and still ends
// with SQLITE_DONE.
bool MessageIndex::Remove(const std::string& name) {
  Statement remove(db_, "DELETE FROM messages WHERE name = ?1");
  if (remove.Code() != SQLITE_OK) return Failed(remove.Code());
  remove.Blob(1, name);
  return remove.Step() == SQLITE_DONE || Failed(remove.Code());
}

// sqlite3 keeps the pointer to the caller's filter, not a copy, so the filter must live until the
// query is over. Registering again replaces the earlier one, which is why both queries do so
// first.
bool MessageIndex::RegisterFilter(const Filter& listed) {
  const int registered = sqlite3_create_function_v2(db_, "listed", kSummaryColumns, SQLITE_UTF8,
                                                    const_cast<Filter*>(&listed), ListedFunction,
                                                    nullptr, nullptr, nullptr);
  return registered == SQLITE_OK || Failed(registered);
}

// There is no ORDER BY, so callers must not count on an order of the files. Columns are the name
// at 0, the length at 1 and the summary from 2 on.
bool MessageIndex::Query(const Filter& listed, const Taker& take) {
  if (!RegisterFilter(listed)) return false;
  Statement select(db_, "SELECT name, length, " SUMMARY_COLUMNS
                        " FROM messages WHERE listed(" SUMMARY_COLUMNS ")");
  if (select.Code() != SQLITE_OK) return Failed(select.Code());
  while (select.Step() == SQLITE_ROW) Take(select, 1, take);
  return select.Code() == SQLITE_DONE || Failed(select.Code());
}
