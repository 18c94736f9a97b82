// SPDX-License-Identifier: MIT
// The paths of a selection as the user gave them: the FILE arguments, or
// a list of paths. MailSources reads each as mail.
#ifndef HOST_PATH_SOURCE_H
#define HOST_PATH_SOURCE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Done.h"

class PathSource {
 public:
  enum class Next { kPath, kEnd, kFailed };
  virtual ~PathSource() = default;
  // kPath with the next path in `*path`; kEnd after the last; kFailed with
  // the reason in `*error` when the paths cannot be read further.
  [[nodiscard]] virtual Next NextPath(std::string* path, std::string* error) = 0;
  // How many paths there are in all, when that is known without holding
  // them; nullopt for a stream.
  virtual std::optional<int64_t> Count() const = 0;
};

// The FILE arguments, in the order given.
std::unique_ptr<PathSource> PathArguments(std::vector<std::string> paths);

// The paths of a --files-from list ("-": standard input), each ended by
// `separator`. A list that can be read twice is read through first and
// refused when any item is no path, before any conversion (FileList).
// Returns the paths, or why not.
Made<std::unique_ptr<PathSource>> ListedPaths(const std::string& list, char separator);

#endif  // HOST_PATH_SOURCE_H
