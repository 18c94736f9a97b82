// SPDX-License-Identifier: MIT
// One file of a mail folder, as far as its attributes could be read.
#ifndef INDEX_MESSAGE_FILE_H
#define INDEX_MESSAGE_FILE_H

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/Directory.h"
#include "platform/TypeConstants.h"

struct Attribute {
  std::string name;
  type_code type = 0;
  std::string value;  // the bytes after the type code
};

struct MessageFile {
  off_t size = 0;                     // of the file's contents
  std::vector<Attribute> attributes;  // those that could be read, by name
  std::vector<std::string> problems;  // one "what: why" for each thing not read

  // The attribute of that name, or null.
  const Attribute* Find(std::string_view name) const;
  bool Complete() const { return problems.empty(); }
};

enum class ReadResult {
  kRead,      // `file` holds what could be read; its problems say what not
  kNotAFile,  // a folder, a link, a pipe, a device, or gone: not a message
};

// Reads the size and every attribute, those kept in the sidecar included,
// of the entry `name` in `folder`, through the platform's nodes, which
// only read. Attributes come out sorted by name. A file that cannot be
// opened, or whose attribute names or values cannot all be read, is
// kRead with a problem named for each thing missed.
[[nodiscard]] ReadResult ReadMessageFile(const BDirectory& folder, const char* name,
                                         MessageFile* file);

// As ReadMessageFile, but only the attributes named in `names` (sorted by
// name) are read, each asked for by its name; one the file does not have
// is no problem.
[[nodiscard]] ReadResult ReadSomeAttributes(const BDirectory& folder, const char* name,
                                            const std::vector<std::string>& names,
                                            MessageFile* file);

// The path by which the platform's classes reach the Linux path `path`:
// they read "/boot" as the boot volume, and "/./boot" names the real one.
std::string PlatformPathOf(const std::string& path);

// The text of a string or MIME string attribute without its closing NUL;
// false for any other type.
[[nodiscard]] bool StringValue(const Attribute& attribute, std::string_view* text);
// The number of a 4-byte int32 or time attribute (stored in the machine's
// own order); false for any other type or size.
[[nodiscard]] bool NumberValue(const Attribute& attribute, type_code type, int32_t* number);

#endif  // INDEX_MESSAGE_FILE_H
