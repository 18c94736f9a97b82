// SPDX-License-Identifier: MIT
// The attributes of a file read back through the platform layer, wherever
// it keeps them (extended attributes or the sidecar), as the mail tools
// read them.
#ifndef TESTS_ATTRIBUTE_READING_H
#define TESTS_ATTRIBUTE_READING_H

#include <map>
#include <string>
#include <vector>

#include "platform/TypeConstants.h"

// The four characters of a type code ("CSTR" for B_STRING_TYPE).
std::string TypeCodeBytes(type_code type);

// The names of the file's attributes, sorted; a failure to list them is
// reported as a test failure and gives none.
std::vector<std::string> LayerAttributeNames(const std::string& path);

// One attribute's type and bytes. B_OK, or why it could not be read.
status_t ReadLayerAttribute(const std::string& path, const char* name, type_code* type,
                            std::string* bytes);

// Every attribute of the file: name to its type code's four characters
// followed by its bytes, the layout RawExtendedAttributes (TestSupport.h)
// gives for an extended attribute.
std::map<std::string, std::string> LayerAttributes(const std::string& path);

#endif  // TESTS_ATTRIBUTE_READING_H
