// The queue from worker threads to the window: order, the single wake-up owed
// for everything queued, the bound that holds producers back, and Close,
// which frees a producer waiting for room.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/runs/event_queue.h"

namespace orvex::app {
namespace {

using Queue = EventQueue<std::unique_ptr<int>>;

// Reads through the pointers and leaves them in place, so the vector still owns its events
// afterwards. No entry may be null.
std::vector<int> Values(const std::vector<std::unique_ptr<int>>& events) {
  std::vector<int> values;
  for (const auto& event : events) values.push_back(*event);
  return values;
}

TEST(EventQueue, WakesOnceUntilEmptiedAndKeepsOrder) {
  Queue queue(8);
  EXPECT_EQ(queue.Add(std::make_unique<int>(1)), EventAdded::kQueuedWake);
  EXPECT_EQ(queue.Add(std::make_unique<int>(2)), EventAdded::kQueued);
  EXPECT_EQ(queue.TryAdd(std::make_unique<int>(3)), EventAdded::kQueued);
  std::vector<std::unique_ptr<int>> taken;
  // Take appends to what the vector already holds and returns true while events remain. This call
  // brings 1 and 2 and leaves 3; the next brings 3 and 4, empties the queue and returns false.
  EXPECT_TRUE(queue.Take(taken, 2)) << "one left: the consumer owes itself the wake-up";
  EXPECT_EQ(queue.Add(std::make_unique<int>(4)), EventAdded::kQueued) << "no second wake-up while one is owed";
  EXPECT_FALSE(queue.Take(taken, 100));
  EXPECT_EQ(Values(taken), (std::vector<int> {1, 2, 3, 4}));
  EXPECT_FALSE(queue.Take(taken, 100)) << "empty stays empty";
  EXPECT_EQ(queue.TryAdd(std::make_unique<int>(5)), EventAdded::kQueuedWake) << "emptied: the next event wakes";
}

TEST(EventQueue, FullQueueRefusesReportsAndHoldsProducersBack) {
  Queue queue(2);
  ASSERT_EQ(queue.Add(std::make_unique<int>(1)), EventAdded::kQueuedWake);
  ASSERT_EQ(queue.Add(std::make_unique<int>(2)), EventAdded::kQueued);
  auto report = std::make_unique<int>(99);
  // The move only offers the pointer. A full queue must refuse before it takes it, or the event
  // would be lost with the failed call.
  EXPECT_EQ(queue.TryAdd(std::move(report)), EventAdded::kFull);
  ASSERT_NE(report, nullptr) << "a refused event stays with the caller";

  std::atomic<bool> added {false};
  std::thread producer([&] {
    EXPECT_EQ(queue.Add(std::make_unique<int>(3)), EventAdded::kQueued);
    added = true;
  });
  // Gives the producer time to reach the full queue and block there.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(added) << "the producer waits while the queue is full";
  std::vector<std::unique_ptr<int>> taken;
  // Taking 1 frees one of the two places, so the blocked Add can finish. Event 2 is still queued,
  // which is why the producer expects kQueued and no new wake-up.
  EXPECT_TRUE(queue.Take(taken, 1));
  producer.join();
  EXPECT_TRUE(added);
  EXPECT_FALSE(queue.Take(taken, 10));
  EXPECT_EQ(Values(taken), (std::vector<int> {1, 2, 3}));
}

TEST(EventQueue, CloseFreesAWaitingProducerAndRefusesMore) {
  Queue queue(1);
  ASSERT_EQ(queue.Add(std::make_unique<int>(1)), EventAdded::kQueuedWake);
  auto event = std::make_unique<int>(2);
  // Starts with a value the closed queue must not return, so the later check proves that Add wrote
  // its answer. Reading it without a lock is sound because join comes first.
  EventAdded result = EventAdded::kQueued;
  std::thread producer([&] { result = queue.Add(std::move(event)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  queue.Close();
  producer.join();
  EXPECT_EQ(result, EventAdded::kClosed);
  EXPECT_NE(event, nullptr) << "the refused event stays with the producer, which frees it";
  EXPECT_EQ(queue.TryAdd(std::make_unique<int>(3)), EventAdded::kClosed);
  std::vector<std::unique_ptr<int>> taken;
  EXPECT_FALSE(queue.Take(taken, 10));
  EXPECT_EQ(Values(taken), (std::vector<int> {1})) << "what was queued before the close can still be released";
}

// A consumer that sleeps until woken and then takes a few events at a time,
// waking itself while some remain: no wake-up may be lost, or it sleeps for ever.
TEST(EventQueue, ConsumerWokenOnlyByTheQueueGetsEveryEventInOrder) {
  // Far more events than the 16 places, so the places are reused many times and the producer
  // blocks whenever the consumer falls behind.
  constexpr int kEvents = 20000;
  Queue queue(16);
  std::mutex wakeLock;
  std::condition_variable woken;
  int wakes = 0;
  std::thread producer([&] {
    for (int i = 0; i < kEvents; ++i) {
      if (queue.Add(std::make_unique<int>(i)) != EventAdded::kQueuedWake) continue;
      const std::lock_guard<std::mutex> lock(wakeLock);
      ++wakes;
      woken.notify_one();
    }
  });
  std::vector<std::unique_ptr<int>> taken;
  while (taken.size() < kEvents) {
    {
      std::unique_lock<std::mutex> lock(wakeLock);
      // The count remembers a wake-up given before the consumer waits; a bare notify_one with
      // nobody waiting would have no effect.
      woken.wait(lock, [&] { return wakes > 0; });
      --wakes;
    }
    // Goes on in fives until a call leaves the queue empty. Stopping while Take still returns true
    // would leave events for which no further wake-up is sent.
    while (queue.Take(taken, 5)) {
    }
  }
  producer.join();
  ASSERT_EQ(taken.size(), static_cast<std::size_t>(kEvents));
  for (int i = 0; i < kEvents; ++i) ASSERT_EQ(*taken[static_cast<std::size_t>(i)], i);
}

}  // namespace
}  // namespace orvex::app
