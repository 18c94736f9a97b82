// SPDX-License-Identifier: MIT
// The name of an inbox file: display name, "_" and the time in decimal.
#ifndef ADDON_INBOX_FILE_NAME_H
#define ADDON_INBOX_FILE_NAME_H

#include "platform/String.h"
#include "platform/SupportDefs.h"

// The longest entry name the file systems take, in bytes.
constexpr int32 kLongestFileName = 255;

// "<name>_<when>", always one entry name: every '/' of the name becomes
// '-', and a name too long for the whole to fit in kLongestFileName bytes
// is cut at a character boundary to the longest prefix that fits.
BString InboxFileName(const BString& name, int32 when);

// The byte length of the UTF-8 character at `text`, `available` bytes
// being readable there; 1 for a byte that does not start a valid sequence.
int32 Utf8CharLength(const unsigned char* text, int32 available);

#endif  // ADDON_INBOX_FILE_NAME_H
