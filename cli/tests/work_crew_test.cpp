// The crew runs every task of a call once, whatever its size and however many callers
// share it, and reports the first failure by task order after all tasks have run.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli/work_crew.h"

namespace quillmark {
namespace cli {
namespace {

TEST(WorkCrewTest, EveryTaskRunsOnceForEverySizeOfCrewAndCall) {
  // With no helpers there is nobody but the caller to do the work; with 8 helpers and 1 or 2 tasks
  // most of the crew finds nothing to do. One crew serves all five calls, so leftovers from one
  // call would show up in the next.
  for (const int helpers : {0, 1, 3, 8}) {
    WorkCrew crew(helpers);
    for (const int count : {0, 1, 2, 7, 100}) {
      // Atomic counters, because a task run twice by two threads must be seen as 2 and not lost in
      // a race.
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
      crew.run(count, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1)
            << "task " << i << " of " << count << ", " << helpers << " helpers";
      }
    }
  }
}

TEST(WorkCrewTest, AStoppedCrewStillRunsEveryTaskOnTheCaller) {
  for (const int helpers : {0, 4}) {
    WorkCrew crew(helpers);
    std::atomic<int> before{0};
    crew.run(20, [&](int) { ++before; });
    crew.stop();
    crew.stop();  // twice is once
    // A default thread id belongs to no thread, so a task that was skipped fails the comparison
    // just as one run on a helper does.
    std::vector<std::thread::id> ranOn(20);
    crew.run(20, [&](int i) { ranOn[static_cast<std::size_t>(i)] = std::this_thread::get_id(); });
    EXPECT_EQ(before.load(), 20) << helpers;
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(20, std::this_thread::get_id())) << helpers;
  }
}

TEST(WorkCrewTest, CallersAtOnceEachGetTheirOwnTasksDone) {
  WorkCrew crew(3);
  constexpr int kCallers = 4;
  constexpr int kCalls = 40;
  std::vector<std::vector<int>> sums(kCallers, std::vector<int>(kCalls, 0));
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    // The caller's number is captured by value, since the loop changes c while the threads run.
    callers.emplace_back([&, c] {
      for (int call = 0; call < kCalls; ++call) {
        // Sizes run from 1 to 13 and differ between callers. For c = 2 and call = 3 the count is 1
        // + 23 % 13 = 11, and the sum is 11 * 12 / 2 + 11 * 2 = 88.
        const int count = 1 + (call * 7 + c) % 13;
        std::vector<int> values(static_cast<std::size_t>(count), 0);
        crew.run(count, [&](int i) { values[static_cast<std::size_t>(i)] = i + 1 + c; });
        // Read straight after run returns: a task still pending, or one handed to another caller's
        // call, would leave the sum short. Each caller writes only its own row of sums, so no lock
        // is needed.
        for (int v : values) sums[static_cast<std::size_t>(c)][static_cast<std::size_t>(call)] += v;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  for (int c = 0; c < kCallers; ++c) {
    for (int call = 0; call < kCalls; ++call) {
      const int count = 1 + (call * 7 + c) % 13;
      EXPECT_EQ(sums[static_cast<std::size_t>(c)][static_cast<std::size_t>(call)],
                count * (count + 1) / 2 + count * c)
          << "caller " << c << ", call " << call;
    }
  }
}

TEST(WorkCrewTest, TheFirstFailureByTaskIsRethrownOnceEveryTaskHasRun) {
  for (const int helpers : {0, 4}) {
    WorkCrew crew(helpers);
    std::vector<std::atomic<int>> runs(10);
    try {
      crew.run(10, [&](int i) {
        ++runs[static_cast<std::size_t>(i)];
        // Task 7 may well throw before task 3 when helpers share the work; the lower number must
        // win all the same.
        if (i == 7 || i == 3) throw std::runtime_error("task " + std::to_string(i));
      });
      ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "task 3") << helpers << " helpers";
    }
    // Tasks 8 and 9 count too: a failure does not cancel the tasks after it.
    for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].load(), 1) << i;
    // The crew goes on working after a failure.
    std::atomic<int> after{0};
    crew.run(5, [&](int) { ++after; });
    EXPECT_EQ(after.load(), 5);
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
