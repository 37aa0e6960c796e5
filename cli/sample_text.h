// Text for training pages: prose-like lines with the punctuation, digits and symbols of
// ordinary printed matter, and lines holding every class. Deterministic for a seed.
#ifndef QUILLMARK_CLI_SAMPLE_TEXT_H_
#define QUILLMARK_CLI_SAMPLE_TEXT_H_

#include <cstdint>
#include <string>

namespace quillmark {
namespace cli {

// A small deterministic generator (splitmix64), the same on every platform.
class SampleRandom {
 public:
  explicit SampleRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  double uniform(double low, double high);
  int below(int count);  // 0 to count - 1
  bool chance(double probability) { return uniform() < probability; }

 private:
  std::uint64_t state_;
};

// A line of about `length` characters of words, numbers and punctuation.
std::string proseLine(SampleRandom& random, int length);

// The 94 printable ASCII characters in a random order, in groups of one to five between
// single spaces, so that every class is seen beside varied neighbours.
std::string everyClassLine(SampleRandom& random);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_SAMPLE_TEXT_H_
