/*
 * Writes both kinds of notice in the same line shape, so only the wording tells a refusal from a
 * remark.
 */
#include "SelectionItem.h"

#include <cstdio>

void StandardErrorNotices::Refused(const std::string& label, const std::string& reason) {
  fprintf(stderr, "inbox-import: %s: %s\n", label.c_str(), reason.c_str());
}

void StandardErrorNotices::Remark(const std::string& label, const std::string& remark) {
  fprintf(stderr, "inbox-import: %s: %s\n", label.c_str(), remark.c_str());
}
