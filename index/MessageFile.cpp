// SPDX-License-Identifier: MIT
#include "index/MessageFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/Entry.h"
#include "platform/Node.h"

namespace {

std::string Problem(const std::string& what, status_t status) {
  return what + ": " + StatusText(status);
}

// Reads the named attributes in their order; `listed` tells whether the
// node named them itself, so that a missing one is a problem.
void ReadNamed(const BNode& node, const std::vector<std::string>& names, bool listed,
               MessageFile* file) {
  file->attributes.reserve(names.size());
  for (const std::string& name : names) {
    Attribute attribute;
    const status_t status = node.ReadAttrValue(name.c_str(), &attribute.type, &attribute.value);
    if (status == B_ENTRY_NOT_FOUND && !listed) continue;
    if (status != B_OK) {
      file->problems.push_back(Problem(name, status));
      continue;
    }
    attribute.name = name;
    file->attributes.push_back(std::move(attribute));
  }
}

void ReadAllAttributes(const BNode& node, MessageFile* file) {
  std::vector<std::string> names;
  const status_t listed = node.GetAttrNames(&names);
  if (listed != B_OK) {
    file->problems.push_back(Problem("attribute names", listed));
    return;
  }
  std::sort(names.begin(), names.end());
  ReadNamed(node, names, true, file);
}

// Opens the entry for reading its attributes. kRead with `node` open, or
// with the problem noted and `node` not open, or kNotAFile.
ReadResult OpenFile(const BDirectory& folder, const char* name, BNode* node, MessageFile* file) {
  file->size = 0;
  file->attributes.clear();
  file->problems.clear();
  const BEntry entry(&folder, name);
  const status_t opened = node->SetTo(&entry);
  // The node refuses what is not a regular file or a folder, and links.
  if (opened == B_BAD_TYPE || opened == B_ENTRY_NOT_FOUND) return ReadResult::kNotAFile;
  if (opened != B_OK) {
    file->problems.push_back(Problem("the file", opened));
    return ReadResult::kRead;
  }
  // A folder opens as a node too; it holds no message. The node refused a
  // link, so the path names what was opened.
  struct stat st;
  if (::lstat(entry.Path(), &st) == 0 && S_ISDIR(st.st_mode)) return ReadResult::kNotAFile;
  off_t size = 0;
  const status_t sized = node->GetSize(&size);
  if (sized != B_OK) {
    file->problems.push_back(Problem("the file", sized));
    node->Unset();
    return ReadResult::kRead;
  }
  file->size = size;
  return ReadResult::kRead;
}

}  // namespace

const Attribute* MessageFile::Find(std::string_view name) const {
  const auto at = std::lower_bound(
      attributes.begin(), attributes.end(), name,
      [](const Attribute& attribute, std::string_view key) { return attribute.name < key; });
  return at != attributes.end() && at->name == name ? &*at : nullptr;
}

ReadResult ReadMessageFile(const BDirectory& folder, const char* name, MessageFile* file) {
  BNode node;
  const ReadResult result = OpenFile(folder, name, &node, file);
  if (result == ReadResult::kRead && node.InitCheck() == B_OK) ReadAllAttributes(node, file);
  return result;
}

ReadResult ReadSomeAttributes(const BDirectory& folder, const char* name,
                              const std::vector<std::string>& names, MessageFile* file) {
  BNode node;
  const ReadResult result = OpenFile(folder, name, &node, file);
  if (result == ReadResult::kRead && node.InitCheck() == B_OK) ReadNamed(node, names, false, file);
  return result;
}

bool StringValue(const Attribute& attribute, std::string_view* text) {
  if (attribute.type != B_STRING_TYPE && attribute.type != B_MIME_STRING_TYPE) return false;
  std::string_view value = attribute.value;
  if (!value.empty() && value.back() == '\0') value.remove_suffix(1);
  *text = value;
  return true;
}

bool NumberValue(const Attribute& attribute, type_code type, int32_t* number) {
  if (attribute.type != type || attribute.value.size() != sizeof(int32_t)) return false;
  std::memcpy(number, attribute.value.data(), sizeof(int32_t));
  return true;
}

std::string PlatformPathOf(const std::string& path) {
  if (path.compare(0, 5, "/boot") == 0 && (path.size() == 5 || path[5] == '/')) return "/." + path;
  return path;
}
