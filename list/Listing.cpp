#include "Listing.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

#include "JsonLine.h"
#include "MessageSummary.h"

namespace {

// The platform reads "/boot" as the boot volume; the folders named here
// are Linux paths, and "/./boot" names the real /boot to it.
std::string PlatformPathOf(const std::string& path) {
  if (path.compare(0, 5, "/boot") == 0 && (path.size() == 5 || path[5] == '/')) return "/." + path;
  return path;
}

bool MayBeRegularFile(unsigned char type) { return type == DT_REG || type == DT_UNKNOWN; }

}  // namespace

Listing::Listing(const ListOptions& options, FILE* errors)
    : options_(options),
      errors_(errors),
      records_(options.json ? KeptTexts::kSortKeyOnly : KeptTexts::kLine) {}

void Listing::Report(const std::string& path, const std::string& problem) {
  fprintf(errors_, "inbox-list: %s: %s\n", path.c_str(), problem.c_str());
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
  DIR* listing = ::opendir(path.c_str());
  if (listing == nullptr) return Report(path, std::strerror(errno));
  const uint32_t index = static_cast<uint32_t>(folders_.size());
  folders_.push_back(Folder{path, std::move(directory)});
  for (;;) {
    errno = 0;
    const struct dirent* item = ::readdir(listing);
    if (item == nullptr) {
      if (errno != 0) Report(path, std::strerror(errno));
      break;
    }
    if (item->d_name[0] == '.' || !MayBeRegularFile(item->d_type)) continue;
    AddFile(index, item->d_name);
  }
  ::closedir(listing);
}

void Listing::AddFile(uint32_t folder, const char* name) {
  if (ReadMessageFile(*folders_[folder].directory, name, &file_) == ReadResult::kNotAFile) return;
  const MessageSummary summary = Summarize(file_);
  if (!options_.all && !summary.mayBeMail) return;
  for (const std::string& problem : file_.problems) Report(PathOf(folder, name), problem);
  if (!Passes(options_.filters, summary)) return;
  records_.Add(folder, name, file_.size, summary, options_.sort);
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
    line = FormatLine(records_.Line(i), width);
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), out);
  }
}

void Listing::PrintJson(FILE* out) {
  for (size_t i = 0; i < records_.Count(); ++i) {
    const uint32_t folder = records_.Folder(i);
    const std::string name(records_.Name(i));
    const std::string path = PathOf(folder, name);
    // What was wrong with the file was said when it was read first.
    if (ReadMessageFile(*folders_[folder].directory, name.c_str(), &file_) ==
        ReadResult::kNotAFile) {
      Report(path, "gone while the folder was listed");
      continue;
    }
    std::string line = JsonLine(path, file_);
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), out);
  }
}
