// Training progress on stderr: a redrawn bar on a terminal, plain lines in a log.
#ifndef QUILLMARK_CLI_TRAIN_PROGRESS_H_
#define QUILLMARK_CLI_TRAIN_PROGRESS_H_

#include <chrono>
#include <functional>
#include <ostream>
#include <string>

namespace quillmark {
namespace cli {

// One progress report: "epoch 120/2000, training error 3.2%, 48000 pairs/s, 0:41 left",
// with a bar in front when `bar` is true; without the error when `trainingError` < 0.
std::string formatProgress(int epochsDone, int epochs, double pairsPerSecond, double secondsLeft,
                           bool bar, double trainingError = -1.0);

// "1:05:09" or "4:07" or "0:00" for a count of seconds.
std::string formatDuration(double seconds);

class TrainProgress {
 public:
  TrainProgress(std::ostream& err, bool terminal);

  // Called after every epoch, or every few epochs, with the number of pairs each epoch
  // presents. `trainingError` (optional) gives the share of samples misread, 0 to 1; it is
  // asked only for the reports that are written, at most once a second on a terminal.
  void update(int epochsDone, int epochs, int pairs,
              const std::function<double()>& trainingError = {});
  // Ends the bar's line on a terminal.
  void finish();

 private:
  std::ostream& err_;
  bool terminal_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  int lastLineEpoch_ = 0;
  double lastError_ = -1.0;
  std::chrono::steady_clock::time_point lastErrorTime_;
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_TRAIN_PROGRESS_H_
