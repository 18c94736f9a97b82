// SPDX-License-Identifier: MIT
#include "host/known/IndexedTexts.h"

bool IndexedTexts::Has(const TextDigest& text) {
  bool held = false;
  // A false return means the index has no answer, not that the text is absent.
  if (index_->Holds(text.sha256, &held)) return held;
  return files_->Has(text);
}

void IndexedTexts::Add(const TextDigest& text) {
  // Either may answer a later question, so both learn it.
  index_->Add(text.sha256);
  files_->Add(text);
}
