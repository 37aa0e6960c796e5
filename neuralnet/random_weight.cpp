#include "neuralnet/random_weight.h"

namespace vadov {
namespace {

std::uint32_t generatorState = 1;

// The classic linear congruential step; 15 bits of the high half.
int nextRandom() {
  generatorState = generatorState * 214013u + 2531011u;
  return static_cast<int>((generatorState >> 16) & 0x7FFFu);
}

}  // namespace

double randomWeight() {
  return (nextRandom() - 16383.5) * (1.0 / 32767);
}

void setRandomSeed(std::uint32_t state) {
  generatorState = state;
}

}  // namespace vadov
