// SPDX-License-Identifier: MIT
// The converter run in the test's own process: its stages one by one,
// whole selections, and the trace it prints captured.
#ifndef TESTS_CONVERTING_H
#define TESTS_CONVERTING_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "add-on/MailConverter.h"

// Everything written to standard output (through stdio or straight to
// descriptor 1) while it lives goes to a file; Finish() returns it.
class StdoutCapture {
 public:
  StdoutCapture();
  ~StdoutCapture();
  std::string Finish();

 private:
  int savedFd_ = -1;
  std::string path_;
  bool finished_ = false;
};

// The stages of the converter, callable one by one.
class ConverterProbe : public MailConverter {
 public:
  using MailConverter::AddStrAttr;
  using MailConverter::CreateInboxFile;
  using MailConverter::DeriveFields;
  using MailConverter::ExtractAttribute;
  using MailConverter::ExtractHeaderFields;
  using MailConverter::FinishInboxFile;
  using MailConverter::GetDateValue;
  using MailConverter::LoadMessageText;
  using MailConverter::PublishInboxFile;
  using MailConverter::WriteMailAttributes;
};

// What one stage printed; the converter's own "Started" and "Finished"
// lines are cut off (and left in when they are not where they belong, so
// it shows).
std::string StageTrace(const std::function<void(ConverterProbe&)>& stage);

// The trace of one converter run over the files, in the order given, as
// one selection, in this process.
std::string ConvertFiles(const std::vector<std::string>& paths);

// How many times `part` occurs in `text`, overlaps counted.
size_t CountOf(const std::string& text, const std::string& part);

#endif  // TESTS_CONVERTING_H
