// SPDX-License-Identifier: MIT
// The signals that end a run from outside (SIGTERM, SIGINT, SIGHUP),
// heard by a thread of their own, so that something can be tidied away
// on the desktop before the process ends as the signal would have ended
// it. Signals the process was started ignoring stay ignored.
#ifndef HOST_DESKTOP_SIGNAL_WATCH_H
#define HOST_DESKTOP_SIGNAL_WATCH_H

#include <signal.h>

#include <functional>
#include <memory>
#include <thread>

class SignalWatch {
 public:
  // Blocks, in the calling thread, the ending signals whose action is the
  // default one, and returns them. Threads started afterwards inherit the
  // mask, so that only the watch hears them: call it before any thread is
  // started.
  static sigset_t BlockEndingSignals();
  // Undoes BlockEndingSignals: a signal that came meanwhile is delivered
  // now, with its default action.
  static void Unblock(const sigset_t& signals);

  // Hears `signals` (as blocked by BlockEndingSignals) in a thread of its
  // own: on one, calls `beforeEnding` there, then ends the process by the
  // same signal. Null when no thread could be started; the signals are
  // unblocked then.
  static std::unique_ptr<SignalWatch> Start(const sigset_t& signals,
                                            std::function<void()> beforeEnding);
  // Stops hearing and unblocks the signals.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  SignalWatch(const sigset_t& signals, int heard, int stop, std::function<void()> beforeEnding);
  void Hear();

  sigset_t signals_;
  int heard_;  // a signalfd of `signals_`, owned
  int stop_;   // an eventfd the destructor writes, owned
  std::function<void()> beforeEnding_;
  std::thread thread_;
};

#endif  // HOST_DESKTOP_SIGNAL_WATCH_H
