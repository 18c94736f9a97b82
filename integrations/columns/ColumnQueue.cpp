// SPDX-License-Identifier: MIT
// The C interface of the mail columns, and the queue that reads them on
// threads of its own.
#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "integrations/columns/MailColumns.h"
#include "integrations/columns/inbox_columns.h"

namespace {

// A copy the caller frees with inbox_columns_free (free), NULL for none.
char* HandedOut(const ColumnTexts& texts, bool isMail, size_t* size) {
  *size = 0;
  if (!isMail) return nullptr;
  // A mail's texts hold at least the four closing NULs, so the size is never zero and NULL here
  // means that memory ran out, which callers then report as no mail.
  char* copy = static_cast<char*>(std::malloc(texts.size()));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, texts.data(), texts.size());
  *size = texts.size();
  return copy;
}

struct Answer {
  uint64_t ticket;
  bool isMail;
  ColumnTexts texts;
};

}  // namespace

// The lock guards requests, answers and stopping. The descriptor in ready is opened before the
// first thread starts and closed after the last one has ended.
struct InboxColumnsQueue {
  std::mutex lock;
  std::condition_variable wanted;
  std::deque<std::pair<uint64_t, std::string>> requests;
  std::deque<Answer> answers;
  std::vector<std::thread> readers;
  bool stopping = false;
  // Counts up while answers wait; read back to 0 when the last is taken,
  // both under the lock, so that it is readable exactly while some wait.
  int ready = -1;

  // The body of each reader thread. The lock is held except while ReadMailColumns runs, so several
  // threads read at once and answers may come out in another order than the requests went in; the
  // ticket tells them apart.
  void Read() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      wanted.wait(held, [this] { return stopping || !requests.empty(); });
      // Tested before a request is taken, so those still waiting at the stop are dropped unread.
      if (stopping) return;
      auto [ticket, path] = std::move(requests.front());
      requests.pop_front();
      held.unlock();
      Answer answer{ticket, false, {}};
      answer.isMail = ReadMailColumns(path, &answer.texts);
      held.lock();
      answers.push_back(std::move(answer));
      const uint64_t one = 1;
      (void)!::write(ready, &one, sizeof(one));
    }
  }
};

extern "C" {

int inbox_columns_read(const char* path, char** texts, size_t* size) {
  ColumnTexts read;
  const bool isMail = path != nullptr && ReadMailColumns(path, &read);
  *texts = HandedOut(read, isMail, size);
  return *texts != nullptr ? 1 : 0;
}

void inbox_columns_free(char* texts) { std::free(texts); }

InboxColumnsQueue* inbox_columns_queue_new(unsigned readers) {
  auto* queue = new (std::nothrow) InboxColumnsQueue;
  if (queue == nullptr) return nullptr;
  queue->ready = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (queue->ready < 0) {
    delete queue;
    return nullptr;
  }
  try {
    for (unsigned i = 0; i < (readers > 0 ? readers : 1); ++i)
      queue->readers.emplace_back([queue] { queue->Read(); });
  } catch (const std::system_error&) {
    // With some threads started the queue works, only with fewer readers than asked for; with none
    // it is given up.
    if (queue->readers.empty()) {
      inbox_columns_queue_free(queue);
      return nullptr;
    }
  }
  return queue;
}

int inbox_columns_queue_fd(const InboxColumnsQueue* queue) { return queue->ready; }

void inbox_columns_queue_submit(InboxColumnsQueue* queue, const char* path, uint64_t ticket) {
  {
    const std::lock_guard<std::mutex> held(queue->lock);
    // A null path goes in as an empty one, which ReadMailColumns turns down, so its ticket still
    // gets an answer.
    queue->requests.emplace_back(ticket, path != nullptr ? path : "");
  }
  queue->wanted.notify_one();
}

int inbox_columns_queue_take(InboxColumnsQueue* queue, uint64_t* ticket, char** texts,
                             size_t* size) {
  Answer answer;
  {
    const std::lock_guard<std::mutex> held(queue->lock);
    if (queue->answers.empty()) return 0;
    answer = std::move(queue->answers.front());
    queue->answers.pop_front();
    // One read sets the whole eventfd count back to 0: after three answers it stands at 3, and
    // reading it at the first take would hide the other two.
    if (queue->answers.empty()) {
      uint64_t count;
      (void)!::read(queue->ready, &count, sizeof(count));
    }
  }
  *ticket = answer.ticket;
  *texts = HandedOut(answer.texts, answer.isMail, size);
  return 1;
}

void inbox_columns_queue_free(InboxColumnsQueue* queue) {
  if (queue == nullptr) return;
  {
    const std::lock_guard<std::mutex> held(queue->lock);
    queue->stopping = true;
  }
  queue->wanted.notify_all();
  // A thread with a read under way finishes it and still writes to ready, so the descriptor is
  // closed and the queue deleted only after every thread is joined.
  for (std::thread& reader : queue->readers) reader.join();
  if (queue->ready >= 0) ::close(queue->ready);
  delete queue;
}

}  // extern "C"
