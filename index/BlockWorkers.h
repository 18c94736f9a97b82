// SPDX-License-Identifier: MIT
// Blocks of work handed on by one thread, while it makes more, to a few
// threads that do them meanwhile: the walk's statx calls wait on the file
// system one entry after another, and the producer (a listing of the
// folder, rows read from the index) would otherwise wait for them too.
#ifndef INDEX_BLOCK_WORKERS_H
#define INDEX_BLOCK_WORKERS_H

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

template <typename Block>
class BlockWorkers {
 public:
  // `work` runs once on each block, on any of the threads; the helpers
  // start once `itemsForThreads` items were handed on (below that one
  // thread does them faster than several would).
  BlockWorkers(std::function<void(Block&)> work, size_t itemsForThreads)
      : work_(std::move(work)), itemsForThreads_(itemsForThreads) {}
  ~BlockWorkers() { Finish(); }
  BlockWorkers(const BlockWorkers&) = delete;
  BlockWorkers& operator=(const BlockWorkers&) = delete;

  void Add(std::unique_ptr<Block> block, size_t items) {
    count_ += items;
    {
      const std::lock_guard<std::mutex> hold(lock_);
      blocks_.push_back(std::move(block));
    }
    ready_.notify_one();
    if (helpers_.empty() && count_ >= itemsForThreads_) StartHelpers();
  }
  // Every block handed on, in the order given; stable while this lives.
  const std::vector<std::unique_ptr<Block>>& Blocks() const { return blocks_; }
  // Does what is left on this thread too, then waits for the helpers.
  void Finish() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    ready_.notify_all();
    Work();
    for (std::thread& helper : helpers_) helper.join();
    helpers_.clear();
  }

 private:
  static constexpr unsigned kMostThreads = 16;

  void StartHelpers() {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads);
    try {
      for (unsigned t = 1; t < threads; ++t) helpers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      // No more threads to be had: those there do the rest.
    }
  }
  // The next block to do, waiting for one; null once all are taken.
  Block* Take() {
    std::unique_lock<std::mutex> hold(lock_);
    ready_.wait(hold, [this] { return next_ < blocks_.size() || done_; });
    return next_ < blocks_.size() ? blocks_[next_++].get() : nullptr;
  }
  void Work() {
    while (Block* block = Take()) work_(*block);
  }

  const std::function<void(Block&)> work_;
  const size_t itemsForThreads_;
  std::mutex lock_;
  std::condition_variable ready_;
  // Appended to under the lock by the producing thread alone, which alone
  // reads it without the lock.
  std::vector<std::unique_ptr<Block>> blocks_;
  size_t next_ = 0;
  bool done_ = false;
  size_t count_ = 0;
  std::vector<std::thread> helpers_;
};

#endif  // INDEX_BLOCK_WORKERS_H
