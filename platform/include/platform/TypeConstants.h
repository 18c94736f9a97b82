// SPDX-License-Identifier: MIT
// Type codes of attribute values: four characters read as a big-endian
// 32-bit number, so that they show as text in a dump of the raw bytes.
#ifndef PLATFORM_TYPE_CONSTANTS_H
#define PLATFORM_TYPE_CONSTANTS_H

#include "platform/SupportDefs.h"

typedef uint32 type_code;

constexpr type_code B_STRING_TYPE = 0x43535452;       // 'CSTR'
constexpr type_code B_INT32_TYPE = 0x4C4F4E47;        // 'LONG'
constexpr type_code B_TIME_TYPE = 0x54494D45;         // 'TIME'
constexpr type_code B_MIME_STRING_TYPE = 0x4D494D53;  // 'MIMS'

#endif  // PLATFORM_TYPE_CONSTANTS_H
