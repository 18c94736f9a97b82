// SPDX-License-Identifier: MIT
// Open modes and limits of the storage classes.
#ifndef PLATFORM_STORAGE_DEFS_H
#define PLATFORM_STORAGE_DEFS_H

#include "platform/SupportDefs.h"

// Open modes of BFile. The access part (the low two bits) combines with
// any of the flags.
constexpr uint32 B_READ_ONLY = 0x0000;
constexpr uint32 B_WRITE_ONLY = 0x0001;
constexpr uint32 B_READ_WRITE = 0x0002;
constexpr uint32 B_ACCESS_MODE_MASK = 0x0003;
// With B_CREATE_FILE: fail with B_FILE_EXISTS when any entry of the name
// is present, a symbolic link included.
constexpr uint32 B_FAIL_IF_EXISTS = 0x0100;
// Create the file when absent; an existing file is opened as it is.
constexpr uint32 B_CREATE_FILE = 0x0200;
// Empty an existing file when it is opened.
constexpr uint32 B_ERASE_FILE = 0x0400;
constexpr uint32 B_OPEN_AT_END = 0x0800;
// With B_CREATE_FILE: the file is made without a name in the entry's
// folder, to be given one by BFile::Publish once it is whole; released
// before, it leaves nothing behind. The entry's name is the one it is
// meant to get.
constexpr uint32 B_CREATE_UNNAMED = 0x1000;

constexpr int32 B_FILE_NAME_LENGTH = 256;  // an entry name and its NUL
constexpr int32 B_ATTR_NAME_LENGTH = 256;  // an attribute name and its NUL

#endif  // PLATFORM_STORAGE_DEFS_H
