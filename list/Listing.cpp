// SPDX-License-Identifier: MIT
#include "list/Listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/DisplayText.h"
#include "index/ColumnTable.h"
#include "index/MessageSummary.h"
#include "list/JsonLine.h"
#include "list/MailText.h"
#include "list/Threads.h"
#include "platform/FileDescriptor.h"
#include "platform/linux/SidecarLayout.h"

namespace {

// Gathers one record for each chosen file of the folders given to AddFolder, then sorts and prints
// them in Print, as lines, JSON or threads. AddFolder tries the folder's index first and falls
// back to opening every file, and both ways end in the same records. What the query must know of
// the whole folder, the text matches and shared hashes, is learnt before its messages are filtered
// and is replaced for the next folder. One file buffer serves every read, so its problems must be
// reported before another file is read. Print belongs after the last AddFolder.
bool MayBeRegularFile(unsigned char type) { return type == DT_REG || type == DT_UNKNOWN; }

// The attributes that tell whether a file is listed and where: those of
// the column table, the display name and the file type.
std::vector<std::string> AttributesChoosing() {
  std::vector<std::string> names = {"BEOS:TYPE", kDisplayNameAttribute};
  // Columns with no attribute behind them have nothing to read and are skipped.
  for (const Column& column : kColumns)
    if (column.attribute != nullptr) names.push_back(column.attribute);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// The options are held by reference and must outlive the listing. The short attribute list is used
// for JSON without threads alone, because only PrintJson opens each file a second time; threads
// are printed from the records, in JSON too.
Listing::Listing(const ListOptions& options, FILE* errors)
    : options_(options),
      errors_(errors),
      chosenBy_(options.json && !options.threads ? AttributesChoosing()
                                                 : std::vector<std::string>()),
      records_(options.threads ? KeptTexts::kThread
               : options.json  ? KeptTexts::kSortKeyOnly
                               : KeptTexts::kLine) {}

void Listing::Report(const std::string& path, const std::string& problem) {
  // File and attribute names come from anyone who can write the folder.
  fprintf(errors_, "inbox-list: %s: %s\n", ShownText(path).c_str(), ShownText(problem).c_str());
  // Turns AllRead false for good. The remarks on a kept index are written straight to the error
  // stream instead, so they leave it true.
  allRead_ = false;
}

// The slash is added only where the folder lacks one: "/mail" and "/mail/" with the name "a" both
// give "/mail/a".
std::string Listing::PathOf(uint32_t folder, std::string_view name) const {
  std::string path = folders_[folder].path;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name.data(), name.size());
  return path;
}

void Listing::AddFolder(const std::string& path) {
  auto directory = std::make_unique<BDirectory>(PlatformPathOf(path).c_str());
  if (directory->InitCheck() != B_OK) return Report(path, StatusText(directory->InitCheck()));
  // Records name their folder by this position, so entries must stay in place once added. The
  // folder is stored before any listing starts, since the methods below look it up by the number;
  // one that fails InitCheck gets no entry.
  const uint32_t index = static_cast<uint32_t>(folders_.size());
  folders_.push_back(Folder{path, std::move(directory)});
  if (!options_.indexFolder.empty() && !indexGivenUp_ && ListThroughIndex(index, IndexKind::kKept))
    return;
  // The texts are searched only through an index: without one of the
  // folder's own, through one made for this listing.
  if (!options_.noIndex && !options_.query.textSearches.empty() &&
      ListThroughIndex(index, IndexKind::kTemporary))
    return;
  // The matches may be left from an earlier folder or a failed try, and their ids belong to that
  // index. Clearing the flag keeps them from being applied to these files.
  textMatchesKnown_ = false;
  // Must come before the reading, as each file is judged against the shared hashes the moment it
  // is read.
  if (options_.query.duplicateTerm) PrepareWithoutIndex(index);
  ReadEveryFile(index);
}

bool Listing::Prepare(MessageIndex& index) {
  // One list of ids for each text search, at the same position as the search in the query.
  textMatches_.resize(options_.query.textSearches.size());
  for (size_t i = 0; i < textMatches_.size(); ++i)
    if (!index.TextMatches(options_.query.textSearches[i], &textMatches_[i])) return false;
  textMatchesKnown_ = true;
  sharedHashes_.clear();
  // The hashes are fetched only for a query that asks for copies; otherwise the list stays empty.
  return !options_.query.duplicateTerm || index.SharedTextHashes(&sharedHashes_);
}

void Listing::PrepareWithoutIndex(uint32_t folder) {
  sharedHashes_.clear();
  const std::string& path = folders_[folder].path;
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) return;  // the reading that follows says why
  std::vector<std::string> hashes;
  const std::vector<std::string> type = {"BEOS:TYPE"};
  while (const struct dirent* item = ::readdir(listing)) {
    if (IsStorageEntryName(item->d_name) || !MayBeRegularFile(item->d_type)) continue;
    // Only files that could be listed count as copies, so a file that is no message does not make
    // a message look duplicated, unless all files are listed.
    if (ReadSomeAttributes(*folders_[folder].directory, item->d_name, type, &file_) !=
            ReadResult::kRead ||
        !(options_.all || Summarize(file_).mayBeMail))
      continue;
    // A file whose contents cannot be read adds no hash, so it makes no other file a copy.
    if (ReadMessageContents(::dirfd(listing), item->d_name, ContentsRead::kHashOnly, &contents_))
      hashes.push_back(contents_.textHash);
  }
  ::closedir(listing);
  std::sort(hashes.begin(), hashes.end());
  // Sorting puts equal hashes side by side, and each shared one is kept once. From a, b, b, b, c
  // the second b is added, the third is skipped because b is already last, and the result is just
  // b.
  for (size_t i = 1; i < hashes.size(); ++i)
    if (hashes[i] == hashes[i - 1] && (sharedHashes_.empty() || sharedHashes_.back() != hashes[i]))
      sharedHashes_.push_back(hashes[i]);
}

void Listing::ReadEveryFile(uint32_t index) {
  const std::string& path = folders_[index].path;
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) return Report(path, std::strerror(errno));
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart. It is
    // cleared on each round because AddFile may have left a value in it.
    errno = 0;
    const struct dirent* item = ::readdir(listing);
    if (item == nullptr) {
      if (errno != 0) Report(path, std::strerror(errno));
      break;
    }
    // Some file systems do not give the type, so unknown entries pass here and AddFile drops those
    // that prove not to be files.
    if (IsStorageEntryName(item->d_name) || !MayBeRegularFile(item->d_type)) continue;
    AddFile(index, item->d_name);
  }
  ::closedir(listing);
}

void Listing::AddFile(uint32_t folder, const char* name) {
  const BDirectory& directory = *folders_[folder].directory;
  const ReadResult read = chosenBy_.empty()
                              ? ReadMessageFile(directory, name, &file_)
                              : ReadSomeAttributes(directory, name, chosenBy_, &file_);
  if (read == ReadResult::kNotAFile) return;
  bool contents = false;
  if (NeedsContents()) {
    const FileDescriptor dir(
        ::open(folders_[folder].path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // If the folder or the contents cannot be read, the summary is made from the attributes alone.
    contents = dir.IsOpen() &&
               ReadMessageContents(dir.Get(), name, ContentsRead::kHashAndThread, &contents_);
  }
  const MessageSummary summary = Summarize(file_, contents ? &contents_ : nullptr);
  // Returns before any problem is reported, so unreadable attributes of a file that is no message
  // go unmentioned.
  if (!options_.all && !summary.mayBeMail) return;
  bool matched = true;
  // A file read directly has no id from an index, so 0 is passed.
  const bool listed = Listed(summary, 0, &matched);
  // A message read again for printing tells its problems then.
  if (!listed || chosenBy_.empty()) ReportProblems(PathOf(folder, name));
  // With threads, messages that fail the query are recorded too, marked as unmatched, so that
  // their thread can be shown whole.
  if (listed) records_.Add(folder, name, file_.size, summary, options_.sort, matched);
}

bool Listing::Listed(const MessageSummary& summary, int64_t id, bool* matched) const {
  // AddFile has checked this already, but messages from an index reach the test only here.
  if (!options_.all && !summary.mayBeMail) return false;
  MatchContext context;
  context.id = id;
  // Null tells the query that no text matches are known, which differs from an empty list of
  // matches.
  context.textMatches = textMatchesKnown_ ? &textMatches_ : nullptr;
  context.sharedHashes = &sharedHashes_;
  *matched = Matches(options_.query, summary, context);
  return options_.threads || *matched;
}

void Listing::ReportProblems(const std::string& path) {
  for (const std::string& problem : file_.problems) Report(path, problem);
}

void Listing::Print(FILE* out, size_t width, bool heading) {
  // Threads leave before the sort: they keep the order GroupThreads gives them, and hold positions
  // in the records that sorting would upset.
  if (options_.threads) return PrintThreads(out, width, heading);
  records_.Sort(options_.sort, options_.reverse);
  if (options_.json)
    PrintJson(out);
  else
    PrintLines(out, width, heading);
}

void Listing::PrintLines(FILE* out, size_t width, bool heading) {
  std::string line;
  if (heading) {
    line = FormatHeading(width);
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), out);
  }
  for (size_t i = 0; i < records_.Count(); ++i) {
    LineFields fields = records_.Line(i);
    const std::string sender = DecodedMailText(fields.sender);
    const std::string subject = DecodedMailText(fields.subject);
    fields.sender = sender;
    fields.subject = subject;
    // A file that says nothing of itself (as --all may list) is known
    // by its name, rather than by an empty line.
    if (fields.status.empty() && !fields.hasWhen && fields.sender.empty() && fields.subject.empty())
      fields.subject = records_.Name(i);
    line = FormatLine(fields, width);
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), out);
  }
}

void Listing::PrintJson(FILE* out) {
  for (size_t i = 0; i < records_.Count(); ++i) {
    const uint32_t folder = records_.Folder(i);
    const std::string name(records_.Name(i));
    const std::string path = PathOf(folder, name);
    // Only a file that is gone loses its line. One read with problems is still printed, after its
    // problems are named, which AddFile left to this reading.
    if (ReadMessageFile(*folders_[folder].directory, name.c_str(), &file_) ==
        ReadResult::kNotAFile) {
      Report(path, "gone while the folder was listed");
      continue;
    }
    ReportProblems(path);
    std::string line = JsonLine(path, file_);
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), out);
  }
}

namespace {

// The senders of a thread as a mail reader names them, each once, in the
// order they first wrote.
std::string SendersOf(const MessageRecords& records, const Thread& thread,
                      std::vector<std::string>* each) {
  std::string joined;
  for (const size_t message : thread.messages) {
    std::string sender = DecodedMailText(records.Line(message).sender);
    // A display name may keep the space that stood before the address.
    sender.erase(sender.find_last_not_of(" \t") + 1);
    // For a name of blanks alone the search gives npos, and npos + 1 wraps to 0, so the erase
    // empties it and it is dropped here. Senders Ann, Bob, Ann give "Ann, Bob".
    if (sender.empty() || std::find(each->begin(), each->end(), sender) != each->end()) continue;
    if (!joined.empty()) joined += ", ";
    joined += sender;
    each->push_back(std::move(sender));
  }
  return joined;
}

}  // namespace

void Listing::PrintThreads(FILE* out, size_t width, bool heading) {
  std::vector<Thread> threads = GroupThreads(records_);
  if (options_.reverse) std::reverse(threads.begin(), threads.end());
  std::string line;
  if (heading && !options_.json) {
    line = FormatHeading(width, "COUNT") + "\n";
    fwrite(line.data(), 1, line.size(), out);
  }
  for (const Thread& thread : threads) {
    // Skipped only now, since grouping needed the unmatched messages as well.
    if (!thread.matched) continue;
    std::vector<std::string> senders;
    const std::string joined = SendersOf(records_, thread, &senders);
    const std::string subject = DecodedMailText(records_.Line(thread.messages.front()).subject);
    if (options_.json) {
      std::vector<std::string> files;
      for (const size_t message : thread.messages)
        files.push_back(PathOf(records_.Folder(message), records_.Name(message)));
      line = ThreadJsonLine(thread.messages.size(), thread.hasWhen, thread.newest, senders, subject,
                            files);
    } else {
      // Counts every message of the thread, not just the matching ones: three messages with one
      // match show "[3]".
      const std::string count = "[" + std::to_string(thread.messages.size()) + "]";
      LineFields fields;
      fields.status = count;
      fields.hasWhen = thread.hasWhen;
      fields.when = thread.newest;
      fields.sender = joined;
      fields.subject = subject;
      line = FormatLine(fields, width);
    }
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), out);
  }
}
