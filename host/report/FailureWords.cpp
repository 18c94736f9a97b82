// SPDX-License-Identifier: MIT
// The reasons of the report, in words a user reads at a glance.
#include <cctype>
#include <cerrno>
#include <string>

#include "host/report/OutcomeRecorder.h"

namespace {

struct Words {
  FailedStep step;
  status_t status;
  const char* text;
};

// What the first words of a line already tell ("could not be created: ")
// is not repeated in the rest.
const Words kWords[] = {
    {FailedStep::kOpen, B_ENTRY_NOT_FOUND, "not found"},
    {FailedStep::kOpen, B_NOT_A_DIRECTORY, "not found: a part of its path is not a folder"},
    {FailedStep::kOpen, B_IS_A_DIRECTORY, "a folder"},
    // An entry refuses only the names "", "." and "..", which name folders.
    {FailedStep::kOpen, B_BAD_VALUE, "a folder"},
    {FailedStep::kOpen, B_BAD_TYPE, "not a regular file"},
    {FailedStep::kOpen, B_PERMISSION_DENIED, "permission denied"},
    {FailedStep::kOpen, B_NOT_ALLOWED, "permission denied"},
    {FailedStep::kOpen, B_NAME_TOO_LONG, "its name is too long"},
    {FailedStep::kOpen, B_LINK_LIMIT, "too many levels of symbolic links"},
    {FailedStep::kOpen, B_NO_MEMORY, "not enough memory"},
    {FailedStep::kLoad, B_FILE_TOO_LARGE, "too large"},
    {FailedStep::kLoad, B_NO_MEMORY, "not enough memory"},
    {FailedStep::kCreate, B_ENTRY_NOT_FOUND, "the inbox folder is gone"},
    {FailedStep::kCreate, B_NOT_A_DIRECTORY, "the inbox folder is gone"},
    {FailedStep::kCreate, B_NAME_TOO_LONG, "its name is too long"},
    {FailedStep::kWrite, B_FILE_TOO_LARGE, "larger than the file size limit"},
    {FailedStep::kCopy, B_FILE_TOO_LARGE, "larger than the file size limit"},
};

struct ErrnoWords {
  int error;
  const char* text;
};

// The same words whatever the step.
const ErrnoWords kErrnoWords[] = {
    {EMFILE, "too many open files"},     {ENFILE, "too many open files in the system"},
    {ENOSPC, "no space left on device"}, {EDQUOT, "disk quota exceeded"},
    {EROFS, "read-only file system"},    {EACCES, "permission denied"},
    {EPERM, "permission denied"},        {ENOMEM, "not enough memory"},
};

const char* StepWords(FailedStep step) {
  switch (step) {
    case FailedStep::kOpen:
      return "could not be opened: ";
    case FailedStep::kLoad:
      return "could not be read: ";
    case FailedStep::kCreate:
      return "could not be created: ";
    case FailedStep::kWrite:
      return "could not be written: ";
    case FailedStep::kCopy:
      return "could not be copied: ";
    case FailedStep::kFlush:
      return "could not be flushed to the disk: ";
  }
  return "";
}

// The system's own text, made to follow a colon ("Input/output error"
// becomes "input/output error"; "I/O" would stay).
std::string SystemWords(status_t status) {
  std::string text = StatusText(status);
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

std::string CauseWords(const ItemFailure& failure) {
  if (failure.noFreeInodes) return "no free inodes";
  const int error = ErrnoFromStatus(failure.status);
  for (const ErrnoWords& words : kErrnoWords)
    if (words.error == error && failure.status <= kPosixErrorBase) return words.text;
  return SystemWords(failure.status);
}

}  // namespace

std::string FailureInWords(const std::optional<ItemFailure>& failure) {
  if (!failure) return "not converted, for a reason the add-on did not tell";
  for (const Words& words : kWords)
    if (words.step == failure->step && words.status == failure->status)
      return failure->step == FailedStep::kOpen || failure->step == FailedStep::kLoad
                 ? words.text
                 : std::string(StepWords(failure->step)) + words.text;
  return StepWords(failure->step) + CauseWords(*failure);
}
