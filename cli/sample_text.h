// Text for training pages: prose-like lines with the punctuation, digits and symbols of
// ordinary printed matter, and lines holding every class. Deterministic for a seed.
#ifndef QUILLMARK_CLI_SAMPLE_TEXT_H_
#define QUILLMARK_CLI_SAMPLE_TEXT_H_

#include <cstdint>
#include <functional>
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

// A line of about `length` characters where the look-alikes (l I 1 | i j ! . , ' : ;)
// stand in the places prose puts them, so that a network sees them far more often than
// prose alone shows them.
std::string lookalikeLine(SampleRandom& random, int length);

// `line` (ASCII) with ff, fi, fl, ffi and ffl set as their ligatures (U+FB00 to U+FB04, in
// UTF-8) where `fontHas` says the font draws that ligature; the longest first.
std::string setLigatures(const std::string& line,
                         const std::function<bool(std::uint32_t)>& fontHas);

// Whether `code` is one of the ligatures setLigatures sets.
bool isLigature(std::uint32_t code);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_SAMPLE_TEXT_H_
