// A bounded queue of events from worker threads to one consumer (the window),
// which is woken once for everything queued since it last emptied the queue:
// under Wine every posted message is a round trip to another process, so a
// message per event would cost more than hashing a small file.
//
// Wake-ups: the producer that adds to a queue with no wake-up owed is told to
// wake the consumer; until the consumer empties the queue, no other producer
// is. A consumer that leaves events behind (its pass ended early) owes itself
// the next wake-up.
//
// Back-pressure: Add waits while the queue holds `bound` events, until the
// consumer takes some or the queue is closed. Close wakes every waiting
// producer; from then on nothing is added.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace orvex::app {

enum class EventAdded {
  kQueued,      // behind others, or while a wake-up is owed
  kQueuedWake,  // queued; the caller is to wake the consumer
  kFull,        // TryAdd only: no room, nothing queued
  kClosed,      // nothing queued
};

template <typename Event>
class EventQueue {
 public:
  explicit EventQueue(std::size_t bound) : bound_(bound) {}

  // Waits for room. `event` is moved from only when queued.
  EventAdded Add(Event&& event) {
    std::unique_lock<std::mutex> lock(lock_);
    if (!closed_ && events_.size() >= bound_) {
      ++waiting_;
      roomFreed_.wait(lock, [this] { return closed_ || events_.size() < bound_; });
      --waiting_;
    }
    return AddLocked(std::move(event));
  }

  // Never waits: kFull when there is no room.
  EventAdded TryAdd(Event&& event) {
    const std::lock_guard<std::mutex> lock(lock_);
    if (!closed_ && events_.size() >= bound_) return EventAdded::kFull;
    return AddLocked(std::move(event));
  }

  // Consumer: moves at most `most` events, oldest first, to the end of `out`.
  // True when events remain, whose wake-up the consumer then owes itself.
  bool Take(std::vector<Event>& out, std::size_t most) {
    const std::lock_guard<std::mutex> lock(lock_);
    for (; most > 0 && !events_.empty(); --most) {
      out.push_back(std::move(events_.front()));
      events_.pop_front();
    }
    // Producers are told only when one waits: a wake costs a kernel call.
    if (waiting_ > 0 && events_.size() < bound_) roomFreed_.notify_all();
    wakeOwed_ = !events_.empty();
    return wakeOwed_;
  }

  void Close() {
    const std::lock_guard<std::mutex> lock(lock_);
    closed_ = true;
    roomFreed_.notify_all();
  }

 private:
  EventAdded AddLocked(Event&& event) {
    if (closed_) return EventAdded::kClosed;
    events_.push_back(std::move(event));
    if (wakeOwed_) return EventAdded::kQueued;
    wakeOwed_ = true;
    return EventAdded::kQueuedWake;
  }

  const std::size_t bound_;
  std::mutex lock_;
  std::condition_variable roomFreed_;
  std::deque<Event> events_;
  int waiting_ = 0;
  bool wakeOwed_ = false;
  bool closed_ = false;
};

}  // namespace orvex::app
