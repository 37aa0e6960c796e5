/*
 * Formats and writes training progress. update decides whether a report is due, derives speed and
 * time left from the average since construction, and has formatProgress build the text; finish
 * closes the bar's line once training ends.
 */
#include "cli/train_progress.h"

#include <cmath>
#include <cstdio>

namespace quillmark {
namespace cli {

std::string formatDuration(double seconds) {
  // Negative, infinite and NaN inputs become 0. Rounding comes before the split, so 59.6 gives
  // "1:00" and not "0:60".
  long long total = seconds > 0 && std::isfinite(seconds) ? std::llround(seconds) : 0;
  char text[48];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                  total % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", total / 60, total % 60);
  }
  return text;
}

std::string formatProgress(int epochsDone, int epochs, double pairsPerSecond, double secondsLeft,
                           bool bar, double trainingError) {
  std::string text;
  if (bar) {
    const int width = 30;
    // 120 of 2000 epochs fill 3600 / 2000 = 1 of 30 cells. epochsDone must not exceed epochs, or
    // the count of dots turns negative.
    const int filled =
        epochs > 0 ? static_cast<int>(static_cast<long long>(epochsDone) * width / epochs) : width;
    text = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] ";
  }
  char error[48] = "";
  if (trainingError >= 0) {
    std::snprintf(error, sizeof error, ", training error %.1f%%", trainingError * 100.0);
  }
  char numbers[192];
  std::snprintf(numbers, sizeof numbers, "epoch %d/%d%s, %.0f pairs/s, %s left", epochsDone, epochs,
                error, pairsPerSecond, formatDuration(secondsLeft).c_str());
  return text + numbers;
}

TrainProgress::TrainProgress(std::ostream& err, bool terminal)
    : err_(err), terminal_(terminal), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

void TrainProgress::update(int epochsDone, int epochs, int pairs,
                           const std::function<double()>& trainingError) {
  const auto now = std::chrono::steady_clock::now();
  const bool last = epochsDone >= epochs;
  if (terminal_) {
    // Redraw at most ten times a second.
    if (!last && drawn_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  } else {
    // A line per twentieth of the run keeps a log short.
    const int step = epochs >= 20 ? epochs / 20 : 1;
    // With 2000 epochs the step is 100, and a line is due once a multiple of 100 is reached or
    // passed, even if reports skip epochs.
    if (!last && epochsDone / step == lastLineEpoch_ / step) return;
  }
  lastDraw_ = now;
  lastLineEpoch_ = epochsDone;
  const double elapsed = std::chrono::duration<double>(now - start_).count();
  const double perSecond = elapsed > 0 ? static_cast<double>(pairs) * epochsDone / elapsed : 0;
  // 120 of 2000 epochs in 60 s leave 0.5 * 1880 = 940 s.
  const double left = epochsDone > 0 ? elapsed / epochsDone * (epochs - epochsDone) : 0;
  // On a terminal the error is measured at most once a second, and always at the end.
  if (trainingError &&
      (!terminal_ || last || lastError_ < 0 || now - lastErrorTime_ >= std::chrono::seconds(1))) {
    // Kept for the redraws in between, which show this value again.
    lastError_ = trainingError();
    lastErrorTime_ = now;
  }
  const std::string text = formatProgress(epochsDone, epochs, perSecond, left, terminal_,
                                          trainingError ? lastError_ : -1);
  if (terminal_) {
    // Returns to the line's start and erases what a longer earlier text left behind it.
    err_ << "\r" << text << "\x1b[K" << std::flush;
    drawn_ = true;
  } else {
    err_ << text << "\n" << std::flush;
  }
}

void TrainProgress::finish() {
  if (terminal_ && drawn_) err_ << "\n" << std::flush;
  // Makes a second call harmless.
  drawn_ = false;
}

}  // namespace cli
}  // namespace quillmark
