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
#include "host/selection/PathClassifier.h"

class PathSource {
 public:
  virtual ~PathSource() = default;
  // The next path; the end after the last; or why the paths cannot be
  // read further.
  virtual Streamed<SelectionPath> NextPath() = 0;
  // How many paths there are in all, when that is known without holding
  // them; nullopt for a stream.
  virtual std::optional<int64_t> Count() const = 0;
};

// The FILE arguments, in the order given; "-" is standard input.
std::unique_ptr<PathSource> PathArguments(std::vector<std::string> paths);

// The paths of a --files-from list ("-": the list is standard input),
// each ended by `separator`. A line "-" is the file named "-": a list
// names files. A list that can be read twice is read through first and
// refused when any item is no path, before any conversion (FileList).
// Returns the paths, or why not.
Made<std::unique_ptr<PathSource>> ListedPaths(const std::string& list, char separator);

#endif  // HOST_PATH_SOURCE_H
