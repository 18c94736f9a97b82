// SPDX-License-Identifier: MIT
// Basic types and status codes of the platform layer.
#ifndef PLATFORM_SUPPORT_DEFS_H
#define PLATFORM_SUPPORT_DEFS_H

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

// Every platform call reports one of these; B_OK means success.
typedef int32 status_t;

// Errors that come from the operating system keep their errno value at a
// fixed distance below kPosixErrorBase, so that each one has its own code
// and its text can be recovered with StatusText().
constexpr status_t kPosixErrorBase = -0x10000;

constexpr status_t B_OK = 0;
constexpr status_t B_ERROR = -1;
constexpr status_t B_NO_INIT = -2;
constexpr status_t B_BAD_VALUE = -3;
constexpr status_t B_BAD_INDEX = -4;
constexpr status_t B_NAME_NOT_FOUND = -5;
constexpr status_t B_BAD_TYPE = -6;
constexpr status_t B_NO_MEMORY = kPosixErrorBase - 12;          // ENOMEM
constexpr status_t B_NOT_ALLOWED = kPosixErrorBase - 1;         // EPERM
constexpr status_t B_WOULD_BLOCK = kPosixErrorBase - 11;        // EAGAIN
constexpr status_t B_ENTRY_NOT_FOUND = kPosixErrorBase - 2;     // ENOENT
constexpr status_t B_PERMISSION_DENIED = kPosixErrorBase - 13;  // EACCES
constexpr status_t B_FILE_EXISTS = kPosixErrorBase - 17;        // EEXIST
constexpr status_t B_NOT_A_DIRECTORY = kPosixErrorBase - 20;    // ENOTDIR
constexpr status_t B_IS_A_DIRECTORY = kPosixErrorBase - 21;     // EISDIR
constexpr status_t B_FILE_TOO_LARGE = kPosixErrorBase - 27;     // EFBIG
constexpr status_t B_DEVICE_FULL = kPosixErrorBase - 28;        // ENOSPC
constexpr status_t B_NAME_TOO_LONG = kPosixErrorBase - 36;      // ENAMETOOLONG
constexpr status_t B_LINK_LIMIT = kPosixErrorBase - 40;         // ELOOP
constexpr status_t B_ENTRY_NO_ATTR = kPosixErrorBase - 61;      // ENODATA
constexpr status_t B_NOT_SUPPORTED = kPosixErrorBase - 95;      // EOPNOTSUPP

// The status for an errno value, and the errno value of a status (0 for
// B_OK, EIO for a status that did not come from the operating system).
status_t StatusFromErrno(int errnoValue);
int ErrnoFromStatus(status_t status);

// A short English description of the status, for messages to the user.
const char* StatusText(status_t status);

// The status for the errno value left by the last failed system call.
status_t LastErrorStatus();

#endif  // PLATFORM_SUPPORT_DEFS_H
