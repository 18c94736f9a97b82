// SPDX-License-Identifier: MIT
#include "list/Listing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/DisplayText.h"
#include "list/JsonLine.h"
#include "list/MailText.h"
#include "list/MessageSummary.h"
#include "platform/linux/SidecarLayout.h"

namespace {

// The platform reads "/boot" as the boot volume; the folders named here
// are Linux paths, and "/./boot" names the real /boot to it.
std::string PlatformPathOf(const std::string& path) {
  if (path.compare(0, 5, "/boot") == 0 && (path.size() == 5 || path[5] == '/')) return "/." + path;
  return path;
}

bool MayBeRegularFile(unsigned char type) { return type == DT_REG || type == DT_UNKNOWN; }

// The attributes that tell whether a file is listed and where.
std::vector<std::string> AttributesChoosing(const ListOptions& options) {
  std::vector<std::string> names = {"BEOS:TYPE", "MAIL:when"};
  const Filters& filters = options.filters;
  if (filters.from || options.sort == SortKey::kFrom) names.push_back("MAIL:from");
  if (options.sort == SortKey::kFrom) names.push_back("MAIL:name");
  if (filters.to) names.push_back("MAIL:to");
  if (filters.subject || options.sort == SortKey::kSubject) names.push_back("MAIL:subject");
  if (filters.status) names.push_back("MAIL:status");
  if (filters.attachment) names.push_back("MAIL:has_attachment");
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

Listing::Listing(const ListOptions& options, FILE* errors)
    : options_(options),
      errors_(errors),
      chosenBy_(options.json ? AttributesChoosing(options) : std::vector<std::string>()),
      records_(options.json ? KeptTexts::kSortKeyOnly : KeptTexts::kLine) {}

void Listing::Report(const std::string& path, const std::string& problem) {
  // File and attribute names come from anyone who can write the folder.
  fprintf(errors_, "inbox-list: %s: %s\n", ShownText(path).c_str(), ShownText(problem).c_str());
  allRead_ = false;
}

std::string Listing::PathOf(uint32_t folder, std::string_view name) const {
  std::string path = folders_[folder].path;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name.data(), name.size());
  return path;
}

void Listing::AddFolder(const std::string& path) {
  auto directory = std::make_unique<BDirectory>(PlatformPathOf(path).c_str());
  if (directory->InitCheck() != B_OK) return Report(path, StatusText(directory->InitCheck()));
  const uint32_t index = static_cast<uint32_t>(folders_.size());
  folders_.push_back(Folder{path, std::move(directory)});
  if (!options_.indexFolder.empty() && !indexGivenUp_ && ListThroughIndex(index)) return;
  ReadEveryFile(index);
}

void Listing::ReadEveryFile(uint32_t index) {
  const std::string& path = folders_[index].path;
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) return Report(path, std::strerror(errno));
  for (;;) {
    errno = 0;
    const struct dirent* item = ::readdir(listing);
    if (item == nullptr) {
      if (errno != 0) Report(path, std::strerror(errno));
      break;
    }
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
  const MessageSummary summary = Summarize(file_);
  if (!options_.all && !summary.mayBeMail) return;
  const bool listed = Listed(summary);
  // A message read again for printing tells its problems then.
  if (!listed || chosenBy_.empty()) ReportProblems(PathOf(folder, name));
  if (listed) records_.Add(folder, name, file_.size, summary, options_.sort);
}

bool Listing::Listed(const MessageSummary& summary) const {
  return (options_.all || summary.mayBeMail) && Passes(options_.filters, summary);
}

void Listing::ReportProblems(const std::string& path) {
  for (const std::string& problem : file_.problems) Report(path, problem);
}

void Listing::Print(FILE* out, size_t width, bool heading) {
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
