// SPDX-License-Identifier: MIT
#include "host/known/ArrivalWatcher.h"

// At most one of the two reports is made: the check returns at a known text before it tries to
// store the flags.
WholeFile ArrivalWatcher::FileWhole(BNode& file, int fd) {
  const ArrivalCheck::Verdict verdict = check_.Check(file, fd);
  if (verdict.alreadyInInbox) recorder_.LeftOutAsKnown();
  if (verdict.failure != B_OK) recorder_.NewFileFailed(NewFileStep::kWrite, verdict.failure);
  return verdict.file;
}

void ArrivalWatcher::FilePublished(const char* path) {
  check_.Published();
  recorder_.FilePublished(path);
}
