/*
 * Pins the text that training progress shows: first the formatting functions on their own, then a
 * TrainProgress fed epoch by epoch into a string stream. The flag given to its constructor picks
 * between a log, which gets about twenty separate lines, and a terminal, which gets one line
 * redrawn in place. The tests then count line ends and search the captured text.
 */
#include "cli/train_progress.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quillmark {
namespace cli {
namespace {

TEST(FormatDurationTest, MinutesAndHours) {
  // 3909 s is 3600 + 5 * 60 + 9, so minutes gain a leading zero once hours are shown. A negative
  // estimate reads as zero.
  const std::pair<double, const char*> cases[] = {
      {0, "0:00"},       {59.4, "0:59"},    {61, "1:01"}, {3599, "59:59"},
      {3600, "1:00:00"}, {3909, "1:05:09"}, {-5, "0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDuration(c.first), c.second) << c.first;
}

TEST(FormatProgressTest, BarForTerminalsPlainForLogs) {
  EXPECT_EQ(formatProgress(500, 2000, 48000.4, 41, false),
            "epoch 500/2000, 48000 pairs/s, 0:41 left");
  // The bar has 30 cells: 1000 of 2000 epochs fills 15. With its brackets it takes the 32
  // characters compared below.
  EXPECT_EQ(formatProgress(1000, 2000, 10, 0, true),
            "[###############...............] epoch 1000/2000, 10 pairs/s, 0:00 left");
  EXPECT_EQ(formatProgress(2000, 2000, 10, 0, true).substr(0, 32),
            "[##############################]");
  EXPECT_EQ(formatProgress(500, 2000, 48000, 41, false, 0.0321),
            "epoch 500/2000, training error 3.2%, 48000 pairs/s, 0:41 left");
}

// The error is measured for the lines written only, and shown on each.
TEST(TrainProgressTest, TrainingErrorOnEveryLineWritten) {
  std::ostringstream log;
  TrainProgress progress(log, false);
  int measured = 0;
  for (int epoch = 1; epoch <= 200; ++epoch) {
    progress.update(epoch, 200, 80, [&] { return ++measured / 100.0; });
  }
  // The callback returns its own call count in hundredths, so epoch 10 shows 1.0% only if the nine
  // epochs before it never called it.
  EXPECT_EQ(measured, 20);
  const std::string text = log.str();
  EXPECT_NE(text.find("epoch 10/200, training error 1.0%"), std::string::npos) << text;
  EXPECT_NE(text.find("epoch 200/200, training error 20.0%"), std::string::npos) << text;
}

TEST(TrainProgressTest, WritesTwentyLinesToALog) {
  std::ostringstream log;
  TrainProgress progress(log, false);
  for (int epoch = 1; epoch <= 2000; ++epoch) progress.update(epoch, 2000, 80);
  progress.finish();
  const std::string text = log.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Position 0 means that nothing was written before epoch 100, the first twentieth of 2000.
  EXPECT_EQ(text.find("epoch 100/2000"), 0u);
  EXPECT_NE(text.find("epoch 2000/2000"), std::string::npos);
}

// Reports every few epochs still give a line for each twentieth of the run they pass.
TEST(TrainProgressTest, ReportsEveryFewEpochsStillWriteTwentyLines) {
  std::ostringstream log;
  TrainProgress progress(log, false);
  // 132 is the first multiple of 33 past 100. No multiple of 33 below 2000 is also one of 100, so
  // testing for exact multiples of 100 would write the last line alone.
  for (int epoch = 33; epoch < 2000; epoch += 33) progress.update(epoch, 2000, 80);
  progress.update(2000, 2000, 80);
  const std::string text = log.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 20);
  EXPECT_EQ(text.find("epoch 132/2000"), 0u);
  EXPECT_NE(text.find("epoch 2000/2000"), std::string::npos);
}

TEST(TrainProgressTest, ShortRunsReportEveryEpoch) {
  std::ostringstream log;
  TrainProgress progress(log, false);
  for (int epoch = 1; epoch <= 3; ++epoch) progress.update(epoch, 3, 1);
  const std::string text = log.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST(TrainProgressTest, RedrawsOneLineOnATerminal) {
  std::ostringstream terminal;
  TrainProgress progress(terminal, true);
  for (int epoch = 1; epoch <= 50; ++epoch) progress.update(epoch, 50, 4);
  progress.finish();
  const std::string text = terminal.str();
  EXPECT_EQ(text.front(), '\r');
  // Redraws return with '\r'; the single line end must come last, so that later output starts on a
  // fresh line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("epoch 50/50"), std::string::npos);
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
