// SPDX-License-Identifier: MIT
// The texts of an inbox as the index inbox-list keeps of it holds them
// (index/KnownMessages.h), for a run into an inbox that has one.
#ifndef HOST_KNOWN_INDEXED_TEXTS_H
#define HOST_KNOWN_INDEXED_TEXTS_H

#include <memory>

#include "host/known/KnownTexts.h"
#include "index/KnownMessages.h"

class IndexedTexts : public KnownTexts {
 public:
  // `index` answers first; `files`, which reads the inbox itself, answers
  // what the index cannot answer now.
  IndexedTexts(std::unique_ptr<KnownMessages> index, std::unique_ptr<KnownTexts> files)
      : index_(std::move(index)), files_(std::move(files)) {}

  bool Has(const TextDigest& text) override;
  void Add(const TextDigest& text) override;

 private:
  std::unique_ptr<KnownMessages> index_;
  std::unique_ptr<KnownTexts> files_;
};

#endif  // HOST_KNOWN_INDEXED_TEXTS_H
