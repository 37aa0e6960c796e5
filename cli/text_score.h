// How far recognised text is from the true text: character and word error rates from
// edit distances, and the character confusions of one best alignment. Both texts are
// compared as the reader sees them: each line's trailing blanks and every blank line
// dropped, runs of blanks inside a line read as one space, the line ends kept.
// Pure functions; thread-safe.
#ifndef QUILLMARK_CLI_TEXT_SCORE_H_
#define QUILLMARK_CLI_TEXT_SCORE_H_

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quillmark {
namespace cli {

// One confusion: the true character and what was read in its place; 0 stands for "no
// character" (a character dropped, or one read that is not there).
using Confusion = std::pair<std::uint32_t, std::uint32_t>;

struct TextScore {
  long long characters = 0;       // in the true text, line ends included
  long long characterErrors = 0;  // substitutions + deletions + insertions
  long long words = 0;            // in the true text
  long long wordErrors = 0;
  std::map<Confusion, long long> confusions;
  bool confusionsCounted = true;  // false for texts too long to align (over 8000 characters)

  void add(const TextScore& other);
  // Errors per true character and per true word; 0 for an empty truth.
  double characterErrorRate() const;
  double wordErrorRate() const;
  // The `count` most frequent confusions, most frequent first (ties in code point order).
  std::vector<std::pair<Confusion, long long>> mostFrequent(std::size_t count) const;
};

// The texts in the compared form (see above), as UTF-8.
std::string normalizeForScoring(const std::string& text);

// Scores `read` against `truth` (both UTF-8).
TextScore scoreText(const std::string& read, const std::string& truth);

// A character for a report: 'a', "space", "line end", "nothing" (for 0), U+00E9 as 'é'.
std::string describeCharacter(std::uint32_t code);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_TEXT_SCORE_H_
