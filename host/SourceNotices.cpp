/*
 * Runs the optional hook before each remark, then prints it with a printable label.
 */
#include "SourceNotices.h"

#include <cstdio>

#include "RunReport.h"

void StandardErrorNotices::Remark(const std::string& label, const std::string& remark) {
  if (beforeWrite_) beforeWrite_();
  fprintf(stderr, "inbox-import: %s: %s\n", PrintableLabel(label).c_str(), remark.c_str());
}
