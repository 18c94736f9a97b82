// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>

#include "platform/SupportDefs.h"

// Carries errno values inside status_t by counting down from kPosixErrorBase, and turns them back
// for strerror where StatusText has no words of its own.
status_t StatusFromErrno(int errnoValue) {
  if (errnoValue == 0) return B_OK;
  if (errnoValue == ENOTSUP) errnoValue = EOPNOTSUPP;
  return kPosixErrorBase - errnoValue;
}

int ErrnoFromStatus(status_t status) {
  if (status == B_OK) return 0;
  // Accepts offsets 0 to 4095: kPosixErrorBase - 2 gives 2.
  if (status <= kPosixErrorBase && status > kPosixErrorBase - 4096) return kPosixErrorBase - status;
  return EIO;
}

// Call it before anything else can change errno.
status_t LastErrorStatus() { return StatusFromErrno(errno); }

const char* StatusText(status_t status) {
  switch (status) {
    case B_OK:
      return "no error";
    case B_ERROR:
      return "general error";
    case B_NO_INIT:
      return "not initialised";
    case B_BAD_VALUE:
      return "bad value";
    case B_BAD_INDEX:
      return "index out of range";
    case B_NAME_NOT_FOUND:
      return "name not found";
    case B_BAD_TYPE:
      return "not a regular file or folder";
    default:
      return std::strerror(ErrnoFromStatus(status));
  }
}
