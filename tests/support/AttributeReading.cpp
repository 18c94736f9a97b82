// SPDX-License-Identifier: MIT
#include "tests/support/AttributeReading.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Entry.h"
#include "platform/Node.h"
#include "platform/linux/TypeCodeText.h"

// Reads a file's attributes back through BNode for tests: LayerAttributes takes the sorted names
// from LayerAttributeNames and fetches them one by one with ReadLayerAttribute, which opens the
// node anew on each call.
std::string TypeCodeBytes(type_code type) { return TypeCodeChars(type); }

std::vector<std::string> LayerAttributeNames(const std::string& path) {
  const BEntry entry(path.c_str());
  const BNode node(&entry);
  std::vector<std::string> names;
  // EXPECT and not ASSERT, which gtest allows only in functions returning void; after a failure
  // the code runs on.
  EXPECT_EQ(node.GetAttrNames(&names), B_OK) << path;
  std::sort(names.begin(), names.end());
  return names;
}

status_t ReadLayerAttribute(const std::string& path, const char* name, type_code* type,
                            std::string* bytes) {
  const BEntry entry(path.c_str());
  const BNode node(&entry);
  // Checked first so that a path that cannot be opened gives its own status.
  if (node.InitCheck() != B_OK) return node.InitCheck();
  return node.ReadAttrValue(name, type, bytes);
}

std::map<std::string, std::string> LayerAttributes(const std::string& path) {
  std::map<std::string, std::string> attributes;
  for (const std::string& name : LayerAttributeNames(path)) {
    type_code type = 0;
    std::string bytes;
    EXPECT_EQ(ReadLayerAttribute(path, name.c_str(), &type, &bytes), B_OK) << path << " " << name;
    attributes[name] = TypeCodeBytes(type) + bytes;
  }
  return attributes;
}
