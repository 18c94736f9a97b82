// SPDX-License-Identifier: MIT
// The instant a mail Date value names, as "Tue, 11 Jan 2000 09:05:00 -0500"
// writes it: an optional weekday and comma, day, month, year (two or three
// digits counted from 1900 or 2000 as mail readers count them), time of
// hours, minutes and optional seconds, and an optional zone, numeric or one
// of the old North American names; no zone, or one not known, is UTC.
// Spaces and tabs, one or more, separate the parts, and whatever follows
// the zone (a comment) is ignored.
#ifndef ADDON_DATE_VALUE_H
#define ADDON_DATE_VALUE_H

#include "platform/SupportDefs.h"

// Seconds since 1970-01-01 00:00:00 UTC of the `length` bytes at `text`;
// 0 when they are no such date and time (a part missing or out of range,
// an unknown weekday) or name an instant outside what 32 bits hold. The
// machine's time zone plays no part.
int32 DateValueSeconds(const char* text, int32 length);

#endif  // ADDON_DATE_VALUE_H
