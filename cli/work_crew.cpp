#include "cli/work_crew.h"

#include <atomic>
#include <exception>
#include <system_error>
#include <utility>

#include "cli/signal_cleanup.h"

namespace quillmark {
namespace cli {

struct WorkCrew::Batch {
  Batch(int taskCount, const std::function<void(int)>& work)
      : count(taskCount), task(work), failures(static_cast<std::size_t>(taskCount)) {}

  // Takes tasks until none is left to take.
  void work() {
    for (int i = next++; i < count; i = next++) {
      try {
        task(i);
      } catch (...) {
        failures[static_cast<std::size_t>(i)] = std::current_exception();
      }
      std::lock_guard<std::mutex> lock(mutex);
      if (++finished == count) done.notify_all();
    }
  }

  const int count;
  const std::function<void(int)>& task;  // the caller's, which waits for every task
  std::atomic<int> next{0};
  std::vector<std::exception_ptr> failures;
  std::mutex mutex;
  std::condition_variable done;
  int finished = 0;  // guarded by mutex
};

WorkCrew::WorkCrew(int helpers) {
  if (helpers <= 0) return;
  try {
    const SignalBlock inherited;  // by the starter, and from it by every helper
    starter_ = std::thread(&WorkCrew::startHelpers, this, helpers);
  } catch (const std::system_error&) {
    // No thread to be had: the callers do all the work.
  }
}

WorkCrew::~WorkCrew() {
  stop();
  if (starter_.joinable()) starter_.join();
  for (std::thread& helper : helpers_) helper.join();
}

void WorkCrew::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  waiting_.notify_all();
}

void WorkCrew::startHelpers(int helpers) {
  helpers_.reserve(static_cast<std::size_t>(helpers));
  try {
    for (int h = 0; h < helpers; ++h) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
      }
      helpers_.emplace_back(&WorkCrew::serve, this);
    }
  } catch (const std::system_error&) {
    // The crew is as large as the system let it be.
  } catch (const std::bad_alloc&) {
  }
}

void WorkCrew::serve() {
  for (;;) {
    std::shared_ptr<Batch> batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      waiting_.wait(lock, [this] { return stopping_ || !batches_.empty(); });
      if (batches_.empty()) return;  // stopping, with nothing left to do
      batch = batches_.front();
      // Once a batch's tasks are all handed out, no one else needs to find it.
      if (batch->next.load() >= batch->count) {
        batches_.pop_front();
        continue;
      }
    }
    batch->work();
  }
}

void WorkCrew::run(int count, const std::function<void(int)>& task) {
  if (count <= 0) return;
  const auto batch = std::make_shared<Batch>(count, task);
  bool shared = false;  // handed to the helpers too
  if (count > 1) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!stopping_) {
        batches_.push_back(batch);
        shared = true;
      }
    }
    if (shared) waiting_.notify_all();
  }
  batch->work();
  {
    std::unique_lock<std::mutex> lock(batch->mutex);
    batch->done.wait(lock, [&] { return batch->finished == count; });
  }
  if (shared) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = batches_.begin(); it != batches_.end(); ++it) {
      if (*it == batch) {
        batches_.erase(it);
        break;
      }
    }
  }
  for (const std::exception_ptr& failure : batch->failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace cli
}  // namespace quillmark
