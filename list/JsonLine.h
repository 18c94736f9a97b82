// SPDX-License-Identifier: MIT
// A message as one line of JSON, for scripts (JSON Lines).
#ifndef LIST_JSON_LINE_H
#define LIST_JSON_LINE_H

#include <string>

#include "list/MessageFile.h"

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
// Control characters (C0, DEL and C1) are written as \u escapes.
std::string JsonLine(const std::string& path, const MessageFile& file);

// The type code as JSON names it: "LONG", or "0x0000002A".
std::string TypeCodeText(type_code type);

#endif  // LIST_JSON_LINE_H
