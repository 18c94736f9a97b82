// SPDX-License-Identifier: MIT
#include "host/desktop/SignalWatch.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

sigset_t SignalWatch::BlockEndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int number : kEndingSignals) {
    struct sigaction action;
    // A signal the process was started ignoring (as a shell's background
    // job ignores SIGINT) must go on being ignored, not end the run.
    if (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_DFL)
      sigaddset(&signals, number);
  }
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

void SignalWatch::Unblock(const sigset_t& signals) {
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

std::unique_ptr<SignalWatch> SignalWatch::Start(const sigset_t& signals,
                                                std::function<void()> beforeEnding) {
  const int heard = signalfd(-1, &signals, SFD_CLOEXEC);
  const int stop = eventfd(0, EFD_CLOEXEC);
  if (heard < 0 || stop < 0) {
    if (heard >= 0) close(heard);
    if (stop >= 0) close(stop);
    Unblock(signals);
    return nullptr;
  }
  std::unique_ptr<SignalWatch> watch(
      new SignalWatch(signals, heard, stop, std::move(beforeEnding)));
  try {
    watch->thread_ = std::thread([raw = watch.get()] { raw->Hear(); });
  } catch (const std::system_error&) {
    return nullptr;  // the destructor unblocks the signals
  }
  return watch;
}

SignalWatch::SignalWatch(const sigset_t& signals, int heard, int stop,
                         std::function<void()> beforeEnding)
    : signals_(signals), heard_(heard), stop_(stop), beforeEnding_(std::move(beforeEnding)) {}

SignalWatch::~SignalWatch() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    while (write(stop_, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  close(heard_);
  close(stop_);
  Unblock(signals_);
}

void SignalWatch::Hear() {
  pollfd waited[] = {{heard_, POLLIN, 0}, {stop_, POLLIN, 0}};
  for (;;) {
    if (poll(waited, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waited[1].revents != 0) return;
    signalfd_siginfo info;
    if (read(heard_, &info, sizeof(info)) != static_cast<ssize_t>(sizeof(info))) continue;
    beforeEnding_();
    // The same signal again, now with its default action and unblocked in
    // this thread alone: it ends the process as it would have at once.
    const int number = static_cast<int>(info.ssi_signo);
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
  }
}
