// SPDX-License-Identifier: MIT
// A message as one line of JSON, for scripts (JSON Lines).
#ifndef LIST_JSON_LINE_H
#define LIST_JSON_LINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "index/MessageFile.h"

// One JSON object, without a line feed: "file" with `path`, and every
// attribute under its own name with its typed value (the members in byte
// order of their names):
// strings and MIME strings as JSON strings (without the closing NUL),
// 4-byte int32 and time values as numbers, anything else as
// {"type": CODE, "base64": BYTES} with CODE the four characters of the
// type code, or "0x" and its eight hexadecimal digits when they are not
// all printable. Bytes that are not UTF-8, in names and values alike,
// become U+FFFD, one for each maximal ill-formed subsequence; an attribute
// itself named "file" gives way to the path. Where the sender's or the
// subject's value (MAIL:from, MAIL:name, MAIL:subject) holds encoded words,
// "decoded" holds an object of those values as DecodedMailText gives them,
// under the same names; an attribute itself named "decoded" gives way.
// Control characters (C0, DEL and C1) are written as \u escapes. A path
// that is not UTF-8 is given exactly too, in "file_bytes": its bytes in
// base64 (an attribute of that name gives way).
std::string JsonLine(const std::string& path, const MessageFile& file);

// A thread as one JSON object: "count", "newest" (its newest time; null
// without one), "senders", "subject", and "files", its messages' paths
// oldest first (each not UTF-8 given in "files_bytes" too, at its place,
// null elsewhere).
std::string ThreadJsonLine(size_t count, bool hasWhen, int32_t newest,
                           const std::vector<std::string>& senders, const std::string& subject,
                           const std::vector<std::string>& files);

// The type code as JSON names it: "LONG", or "0x0000002A".
std::string TypeCodeText(type_code type);

#endif  // LIST_JSON_LINE_H
