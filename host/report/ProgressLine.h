// SPDX-License-Identifier: MIT
// The progress line on standard error: one line redrawn in place, at most
// ten times a second, that the report follows at the end:
//
//   1,234 of 5,000 files  812 msg/s  3.1 MiB/s  0:05 left
//
// Items are messages: in an mbox, whose messages are not counted before
// they are read, the line shows the share of the mbox read instead of a
// total:
//
//   1,234 messages  37% of the mbox  812 msg/s  3.1 MiB/s
//
// The items are counted as "messages" once an mbox or standard input is
// in the selection, as "files" otherwise.
#ifndef HOST_PROGRESS_LINE_H
#define HOST_PROGRESS_LINE_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

// What the line shows.
struct ProgressState {
  int64_t done = 0;              // items finished
  std::optional<int64_t> total;  // items in all, when known
  int64_t bytes = 0;             // bytes of the items finished
  double seconds = 0;            // since the run began
  bool finished = false;         // the last state: the time taken, not the time left
  // The share of the mbox being read, from 0 to 1; nullopt when no mbox
  // of a known size is.
  std::optional<double> share;
  bool messages = false;  // items are counted as messages, not files
};

// The text of the line, without any control characters.
std::string ProgressText(const ProgressState& state);

class ProgressLine {
 public:
  enum class Drawing {
    kNone,      // nothing is drawn
    kTerminal,  // redrawn in place, fitted to the terminal's width
    kStream,    // into a file or a pipe: each state after a carriage return
  };

  using Clock = std::chrono::steady_clock;
  // What the line reads the time from; a test gives a clock of its own.
  using Now = Clock::time_point (*)();

  ProgressLine(FILE* stream, Drawing drawing, std::optional<int64_t> total,
               Now now = &Clock::now);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  bool Shown() const { return drawing_ != Drawing::kNone; }
  // `follower` is told each state the line is updated to, drawn or not
  // (the desktop mode shows it in a notification of its own).
  void Follow(std::function<void(const ProgressState&)> follower) {
    follower_ = std::move(follower);
  }

  // Called once per item: `done` items are finished, of `bytes` in all.
  // Costs one reading of the clock; the line is drawn again only when a
  // tenth of a second has passed since it last was.
  void Update(int64_t done, int64_t bytes);
  // The share of the mbox being read (0 to 1), or nullopt when none is.
  void SetShare(std::optional<double> share) { share_ = share; }
  // Counts the items as messages whenever `*messages` is true, as it may
  // become during the run; `messages` outlives the line.
  void CountMessagesWhen(const bool* messages) { messages_ = messages; }
  // The number of items in all, once a selection read as a stream ended.
  void SetTotal(int64_t total) { total_ = total; }
  // Takes the line away before other words are written to the same
  // place; the next due update draws it again.
  void Clear();
  // Draws the last state, with the time the run took, and ends the line.
  void Finish(int64_t done, int64_t bytes);

 private:
  void Draw(int64_t done, int64_t bytes, bool finished);

  FILE* stream_;
  Drawing drawing_;
  Now now_;
  std::function<void(const ProgressState&)> follower_;
  std::optional<int64_t> total_;
  std::optional<double> share_;
  const bool* messages_ = nullptr;
  Clock::time_point start_;
  Clock::time_point nextDrawing_;
  bool drawn_ = false;      // a state is on the line now
  size_t drawnLength_ = 0;  // of the last state, to blank its rest in a stream
};

#endif  // HOST_PROGRESS_LINE_H
