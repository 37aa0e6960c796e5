// Threads started once for a run of the tool and handed the work of each page as it comes,
// so that no page waits for threads to start (starting one takes longer than a share of a
// page's glyphs).
//
// The helpers start on a thread of their own, so that making the crew costs its maker
// nothing; they hold the handled signals back (signal_cleanup.h). run() may be called from
// any number of threads at once; each call works on its own tasks too, so it finishes even
// with no helper free (or none started). The destructor waits for the helpers.
#ifndef QUILLMARK_CLI_WORK_CREW_H_
#define QUILLMARK_CLI_WORK_CREW_H_

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmark {
namespace cli {

class WorkCrew {
 public:
  // Up to `helpers` threads besides the callers' (fewer where the system gives fewer).
  explicit WorkCrew(int helpers);
  ~WorkCrew();
  WorkCrew(const WorkCrew&) = delete;
  WorkCrew& operator=(const WorkCrew&) = delete;

  // task(0) ... task(count - 1), each once, on this thread and the helpers; returns when all
  // are done, then rethrows the exception of the first task (by index) that threw.
  void run(int count, const std::function<void(int)>& task);

  // Lets the helpers end once the work handed out is done, without waiting for them (the
  // destructor does): a caller's last step then overlaps their ending. Calls of run() after
  // it do all their tasks on the calling thread.
  void stop();

 private:
  struct Batch;
  void startHelpers(int helpers);
  void serve();

  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<std::shared_ptr<Batch>> batches_;  // guarded by mutex_: ones with tasks to hand out
  bool stopping_ = false;                       // guarded by mutex_
  std::vector<std::thread> helpers_;            // filled by starter_ alone
  std::thread starter_;
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_WORK_CREW_H_
