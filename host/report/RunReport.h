// SPDX-License-Identifier: MIT
// The report at the end of a run, on standard error: how many items were
// converted into which inbox, then one line for each item that was not,
// naming it and the reason.
//
//   inbox-import: 4,998 of 5,000 converted into /home/u/.../home/mail/in
//
// ("4,998 of 5,000 messages converted" when an mbox or standard input is
// among them)
//   inbox-import: notes/old.eml: not found
//   inbox-import: notes/huge.eml: too large
#ifndef HOST_RUN_REPORT_H
#define HOST_RUN_REPORT_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/report/Console.h"

class RunReport {
 public:
  explicit RunReport(std::string inboxFolder);
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;
  ~RunReport();

  void Converted() { ++converted_; }
  // The items are messages (of an mbox, or standard input), and the
  // report says so: "N of M messages converted".
  void CountMessages() { messages_ = true; }
  void NotConverted(const std::string& label, const std::string& reason);

  int64_t Total() const { return converted_ + notConverted_; }
  bool AllConverted() const { return notConverted_ == 0; }
  int64_t NotConvertedCount() const { return notConverted_; }
  // The first kFirstKept items not converted, "LABEL: REASON" each, for a
  // report too short to name them all.
  static constexpr size_t kFirstKept = 5;
  const std::vector<std::string>& FirstNotConverted() const { return first_; }

  // Says the report on `console`, a line at a time.
  void Print(Console& console) const;

 private:
  std::string inboxFolder_;
  int64_t converted_ = 0;
  int64_t notConverted_ = 0;
  bool messages_ = false;
  // The lines of the items not converted ("LABEL: REASON\n"). A run over a long list may fail
  // on many of them: past a size they are kept in an unnamed temporary
  // file rather than in memory.
  std::string lines_;
  FILE* spill_ = nullptr;
  bool spillRefused_ = false;  // the file took no more: the rest stay in memory
  std::vector<std::string> first_;
};

#endif  // HOST_RUN_REPORT_H
