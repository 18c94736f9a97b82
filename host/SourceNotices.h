// What the host says about the sources it reads itself that is no failure:
// a remark about a source that is converted all the same (an mbox with
// CR LF line ends, a last message cut short). Failures are items of the
// selection, named by the report.
#ifndef HOST_SOURCE_NOTICES_H
#define HOST_SOURCE_NOTICES_H

#include <functional>
#include <string>

class SourceNotices {
 public:
  virtual ~SourceNotices() = default;
  virtual void Remark(const std::string& label, const std::string& remark) = 0;
};

// Remarks as lines on standard error: "inbox-import: LABEL: TEXT".
class StandardErrorNotices : public SourceNotices {
 public:
  // `beforeWrite` runs before each line is written: the progress line is
  // taken away so that the remark stands on a line of its own.
  void BeforeWrite(std::function<void()> beforeWrite) { beforeWrite_ = std::move(beforeWrite); }
  void Remark(const std::string& label, const std::string& remark) override;

 private:
  std::function<void()> beforeWrite_;
};

#endif  // HOST_SOURCE_NOTICES_H
