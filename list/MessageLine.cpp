// SPDX-License-Identifier: MIT
#include "list/MessageLine.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "common/DisplayText.h"

namespace {

// Lays out a message, or the heading above the messages, as one line of text. FormatLine and
// FormatHeading fill a Line from left to right; each piece takes its columns from the room left,
// so once that is used up the later pieces add nothing. SenderColumns shares out what the status
// and date leave, and both callers use it so that headings stand above their columns.
constexpr size_t kGapColumns = 2;
// The final zero is not counted, which leaves 2.
constexpr size_t kMarkColumns = sizeof(kAttachmentMark) - 1;

// A line put together column by column, never past its width.
class Line {
 public:
  explicit Line(size_t width) : room_(width) {}

  // `text` shown, cut to `columns`, padded out to them, then the gap.
  void Column(std::string_view text, size_t columns) {
    // With room for 30, "New" in 8 columns uses 3; 8 - 3 + 2 = 7 spaces follow, and 20 columns
    // remain.
    const size_t take = std::min(columns, room_);
    const size_t used = AppendShown(text, take, &text_);
    room_ -= used;
    Spaces(take - used + kGapColumns);
  }
  // `text` shown in the room left but `reserve` columns.
  void Rest(std::string_view text, size_t reserve) {
    // The comparison keeps the unsigned difference from wrapping round when less than `reserve` is
    // left.
    room_ -= AppendShown(text, room_ > reserve ? room_ - reserve : 0, &text_);
  }
  // Characters that show as themselves, one column each.
  void Plain(std::string_view text) {
    const size_t take = std::min(text.size(), room_);
    text_.append(text.data(), take);
    room_ -= take;
  }
  // Gives the columns of the removed spaces back to the room, so that text added afterwards can
  // use them.
  void TrimTrailingSpaces() {
    const size_t end = text_.find_last_not_of(' ');
    const size_t keep = end == std::string::npos ? 0 : end + 1;
    room_ += text_.size() - keep;
    text_.erase(keep);
  }
  std::string Take() {
    TrimTrailingSpaces();
    return std::move(text_);
  }

 private:
  void Spaces(size_t count) {
    const size_t take = std::min(count, room_);
    text_.append(take, ' ');
    room_ -= take;
  }

  std::string text_;
  size_t room_;
};

}  // namespace

std::string LocalDateText(int64_t when) {
  const std::time_t time = static_cast<std::time_t>(when);
  std::tm local{};
  // Fails for a time whose year does not fit; the text is then empty.
  if (::localtime_r(&time, &local) == nullptr) return "";
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  return text;
}

std::string DateColumnText(bool hasWhen, int32_t when) {
  if (!hasWhen) return "";
  return when > 0 ? LocalDateText(when) : kNoDate;
}

// At width 80 the two share 80 - 28 - 2 = 50 columns, enough for the full 22. At 70 they share 40
// and the sender gets 20; at 60 they share 30 and it gets 15, the half, as 30 - 20 is less. At 30
// or below it gets none.
size_t SenderColumns(size_t width, std::string_view sender) {
  constexpr size_t kBeforeSender = kStatusColumns + kGapColumns + kDateColumns + kGapColumns;
  if (width == kNoColumnLimit) return std::max(kSenderColumns, ShownWidth(sender));
  // The columns the sender and the subject share, besides the gap.
  const size_t shared =
      width > kBeforeSender + kGapColumns ? width - kBeforeSender - kGapColumns : 0;
  if (shared >= kSenderColumns + kSubjectColumns) return kSenderColumns;
  return std::max(shared / 2, shared > kSubjectColumns ? shared - kSubjectColumns : 0);
}

std::string FormatLine(const LineFields& fields, size_t width) {
  Line line(width);
  line.Column(fields.status, kStatusColumns);
  line.Column(DateColumnText(fields.hasWhen, fields.when), kDateColumns);
  line.Column(fields.sender, SenderColumns(width, fields.sender));
  line.Rest(fields.subject, fields.hasAttachment ? kMarkColumns : 0);
  if (fields.hasAttachment) {
    // After an empty subject the padding of the columns before it would otherwise stand between
    // the last text and the mark.
    line.TrimTrailingSpaces();
    line.Plain(kAttachmentMark);
  }
  return line.Take();
}

std::string FormatHeading(size_t width, const char* first) {
  Line line(width);
  line.Column(first, kStatusColumns);
  line.Column("DATE", kDateColumns);
  line.Column("FROM", SenderColumns(width));
  line.Rest("SUBJECT", 0);
  return line.Take();
}
