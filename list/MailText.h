// SPDX-License-Identifier: MIT
// Header values as a mail reader shows them. The add-on stores a value as
// the message wrote it, RFC 2047 encoded words and all
// ("=?ISO-8859-1?Q?Jos=E9?="); the listing shows, and the filters match,
// the text those words stand for.
#ifndef LIST_MAIL_TEXT_H
#define LIST_MAIL_TEXT_H

#include <string>
#include <string_view>

// The stored value with each well-formed encoded word decoded to UTF-8 (by
// GMime), the white space between two adjacent encoded words dropped, and
// every other byte as it stands. A word that is not well formed (an
// unknown encoding, base64 that is no base64, no closing "?=") stays as
// it is. A value with no encoded word comes back unchanged, at no cost
// beyond a search for "=?".
std::string DecodedMailText(std::string_view stored);

// Whether the shell glob `glob` matches the whole of the stored value, or
// the whole of its decoded text, letter case ignored. A value is matched up
// to a NUL in it, as the text stored with its closing NUL ends there.
bool MailTextMatches(const std::string& glob, std::string_view stored);

#endif  // LIST_MAIL_TEXT_H
