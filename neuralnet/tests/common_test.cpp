/*
 * Checks the exception type, the activation functions and the random weights, mostly against exact
 * values. The weight tests share the generator's process-wide state, so each sets it before
 * drawing and does not depend on the order in which tests run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "neuralnet/vadov.h"

namespace {

TEST(ExceptionTest, KeepsItsMessageAndCopies) {
  const vadov::Exception fromLiteral("Layer::getNeuron() - Invalid index specified");
  const vadov::Exception fromString(std::string("composed ") + "text");
  vadov::Exception copy = fromLiteral;
  EXPECT_EQ(fromLiteral.getMessage(), "Layer::getNeuron() - Invalid index specified");
  EXPECT_EQ(fromString.getMessage(), "composed text");
  EXPECT_EQ(copy.getMessage(), fromLiteral.getMessage());
}

TEST(ExceptionTest, CaughtAsStdExceptionWithItsMessage) {
  try {
    throw vadov::Exception(std::string("TrainingSet::getNextPair() - ") + "none left");
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "TrainingSet::getNextPair() - none left");
    return;
  }
  ADD_FAILURE() << "not caught as std::exception";
}

TEST(ActivationTest, Functions) {
  EXPECT_EQ(vadov::identity(-2.5), -2.5);
  EXPECT_EQ(vadov::sigmoid(0.0), 0.5);
  EXPECT_DOUBLE_EQ(vadov::sigmoid(1.0), 1.0 / (1.0 + std::exp(-1.0)));
  // Takes the net input: at 0 the slope is 0.5 * 0.5.
  EXPECT_EQ(vadov::sigmoidDerivative(0.0), 0.25);
  const double s = vadov::sigmoid(2.0);
  EXPECT_DOUBLE_EQ(vadov::sigmoidDerivative(2.0), s * (1.0 - s));
  // No clamping: large arguments saturate without failing.
  EXPECT_EQ(vadov::sigmoid(-1000.0), 0.0);
  EXPECT_EQ(vadov::sigmoid(1000.0), 1.0);
}

// The generator of the Microsoft C runtime, stepped by hand.
int referenceDraw(std::uint32_t& state) {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFF);
}

TEST(RandomWeightTest, FollowsTheLinearCongruentialSequence) {
  vadov::setRandomSeed(1);
  // From state 1 the step gives 214013 + 2531011 = 2745024, whose high half is 41.
  EXPECT_EQ(vadov::randomWeight(), (41 - 16383.5) * (1.0 / 32767));
  std::uint32_t state = 1;
  // Steps the reference past the draw just checked, so that both sequences enter the loop at their
  // second draw.
  referenceDraw(state);
  for (int i = 0; i < 1000; ++i) {
    const double expected = (referenceDraw(state) - 16383.5) * (1.0 / 32767);
    ASSERT_EQ(vadov::randomWeight(), expected) << "draw " << i + 1;
  }
}

TEST(RandomWeightTest, CoversTheClosedHalfRange) {
  // States whose next draw is 0 and 32767 give the two ends.
  std::uint32_t zero = 0;
  // referenceDraw advances its argument, so each candidate is tried on a copy and `zero` keeps the
  // state from before the draw. The search ends because the odd multiplier makes the step
  // one-to-one on 32-bit states, so every 15-bit value turns up.
  while (true) {
    std::uint32_t probe = zero;
    if (referenceDraw(probe) == 0) break;
    ++zero;
  }
  vadov::setRandomSeed(zero);
  // 16383.5 is half of 32767, so a draw of 0 lands on the lower end itself.
  EXPECT_EQ(vadov::randomWeight(), -0.5);
  std::uint32_t top = 0;
  while (true) {
    std::uint32_t probe = top;
    if (referenceDraw(probe) == 32767) break;
    ++top;
  }
  vadov::setRandomSeed(top);
  // Here 32767 - 16383.5 = 16383.5, the same distance on the other side of zero.
  EXPECT_EQ(vadov::randomWeight(), 0.5);
}

TEST(RandomWeightTest, SeedRestartsTheSequence) {
  vadov::setRandomSeed(12345);
  const double first = vadov::randomWeight();
  const double second = vadov::randomWeight();
  // Two draws are replayed, which shows that the sequence continues alike and not just its first
  // value.
  vadov::setRandomSeed(12345);
  EXPECT_EQ(vadov::randomWeight(), first);
  EXPECT_EQ(vadov::randomWeight(), second);
}

}  // namespace
