// Where a node's attributes are kept. A store holds each attribute as its
// stored bytes (AttributeValue.h: the type code, then the value) and hands
// them back as they were given.
#ifndef PLATFORM_ATTRIBUTE_STORE_H
#define PLATFORM_ATTRIBUTE_STORE_H

#include <cstddef>
#include <string>
#include <vector>

#include "SupportDefs.h"

class AttributeStore {
 public:
  virtual ~AttributeStore() = default;

  // Creates or replaces the attribute `name` with the `size` stored bytes.
  // B_OK once it is stored whole; otherwise why it could not be, with the
  // value before it kept.
  [[nodiscard]] virtual status_t Write(const char* name, const char* stored, size_t size) = 0;
  // The stored bytes of the attribute; B_ENTRY_NOT_FOUND when the store
  // holds none of that name.
  [[nodiscard]] virtual status_t Read(const char* name, std::string* stored) = 0;
  // B_ENTRY_NOT_FOUND when the store held none of that name.
  [[nodiscard]] virtual status_t Remove(const char* name) = 0;
  // Appends the names of the attributes held, each once.
  [[nodiscard]] virtual status_t List(std::vector<std::string>* names) = 0;
  // Drops whatever the store keeps for the file's name, as when the file
  // is deleted or a new file takes the name.
  [[nodiscard]] virtual status_t Forget() = 0;
};

#endif  // PLATFORM_ATTRIBUTE_STORE_H
