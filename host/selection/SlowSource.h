// SPDX-License-Identifier: MIT
// Sources that can keep a run waiting: standard input and a list of paths
// on a pipe, whose next bytes come when their writer sends them. Before
// such a read the run may finish what it has in hand (the messages waiting
// to be flushed and named), so that a slow source does not hold them back.
#ifndef HOST_SELECTION_SLOW_SOURCE_H
#define HOST_SELECTION_SLOW_SOURCE_H

// What the run does before a slow source, open as `fd`, is read; it may
// wait on `fd` for a while itself (poll), but reads nothing.
class SourceWaiting {
 public:
  virtual ~SourceWaiting() = default;
  virtual void BeforeWaitingOn(int fd) = 0;
};

// Makes `waiting` hear of every slow read from now on (null: nobody). The
// run sets it for its length, on the thread that reads; the caller keeps
// it alive while it is set.
void SetSourceWaiting(SourceWaiting* waiting);

// Called by the readers of slow sources before each read.
void BeforeWaitingOn(int fd);

#endif  // HOST_SELECTION_SLOW_SOURCE_H
