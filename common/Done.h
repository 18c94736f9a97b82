// SPDX-License-Identifier: MIT
// Done, or why not: the one way the programs' calls that can fail say so
// (the host's throughout, every program's reading of its options), as
// status_t does for the platform layer. A Done is empty when the call did
// its work, and otherwise holds the reason in the words a user reads after
// the program's name ("inbox-import: "). A factory returns Made<T>: the
// thing whole, or the reason, never a half-made one.
//
// Calls that give one step of a stream (the next path of a list, the next
// item of a selection) return Streamed<T>: the next item, the end, or why
// the stream cannot go on. Those are three answers, not two.
#ifndef COMMON_DONE_H
#define COMMON_DONE_H

#include <cassert>
#include <optional>
#include <string>
#include <utility>

class [[nodiscard]] Done {
 public:
  // The work is done.
  Done() = default;
  // Not done, for `reason`.
  static Done Not(std::string reason) {
    Done notDone;
    notDone.reason_ = std::move(reason);
    return notDone;
  }

  bool Ok() const { return !reason_.has_value(); }
  // Why not; "" when done.
  const std::string& Why() const {
    static const std::string kNoReason;
    return reason_ ? *reason_ : kNoReason;
  }

 private:
  std::optional<std::string> reason_;
};

template <typename T>
class [[nodiscard]] Made {
 public:
  Made(T value) : value_(std::move(value)) {}
  // Not made: `notDone` says why.
  Made(Done notDone) : done_(std::move(notDone)) { assert(!done_.Ok()); }

  bool Ok() const { return done_.Ok(); }
  const std::string& Why() const { return done_.Why(); }
  // The thing made; only when Ok().
  T& Value() { return *value_; }
  T Take() { return std::move(*value_); }

 private:
  std::optional<T> value_;
  Done done_;
};

template <typename T>
class [[nodiscard]] Streamed {
 public:
  // The next item.
  Streamed(T item) : item_(std::move(item)) {}
  // The stream cannot go on: `notDone` says why.
  Streamed(Done notDone) : done_(std::move(notDone)) { assert(!done_.Ok()); }
  // The stream has no more items.
  static Streamed End() { return Streamed(); }

  bool IsItem() const { return item_.has_value(); }
  bool AtEnd() const { return !item_ && done_.Ok(); }
  bool Failed() const { return !done_.Ok(); }
  // Why the stream cannot go on; "" unless Failed().
  const std::string& Why() const { return done_.Why(); }
  // The item; only when IsItem().
  T& Item() { return *item_; }
  T Take() { return std::move(*item_); }

 private:
  Streamed() = default;

  std::optional<T> item_;
  Done done_;
};

#endif  // COMMON_DONE_H
