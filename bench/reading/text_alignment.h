// Aligns a recognised text with its true text: the edit distance over characters and over
// words, and the edits themselves (which character was read as which), for the reading
// benchmark's error rates and confusion lists. Plain functions over values; thread-safe.
#ifndef QUILLMARK_BENCH_READING_TEXT_ALIGNMENT_H_
#define QUILLMARK_BENCH_READING_TEXT_ALIGNMENT_H_

#include <string>
#include <vector>

namespace quillmark {
namespace bench {

// One edit of an alignment: `truth` read as `read`. A deletion has an empty `read`, an
// insertion an empty `truth`. Both are UTF-8 (one code point, or none).
struct Edit {
  std::string truth;
  std::string read;
};

struct Alignment {
  long distance = 0;
  std::vector<Edit> edits;  // empty when the texts were too long to trace (see below)
};

// The code points of a UTF-8 text; a malformed byte stands for itself.
std::u32string decodeUtf8(const std::string& text);

// The least-cost alignment of `read` against `truth` by code point (each insertion,
// deletion and substitution costs 1). Edits are traced only while the product of the two
// lengths is at most `traceLimit` cells; beyond it only the distance is computed.
Alignment alignCharacters(const std::string& truth, const std::string& read,
                          long long traceLimit = 100000000);

// The edit distance between the whitespace-separated words of the two texts, and the
// number of words of `truth`.
long wordDistance(const std::string& truth, const std::string& read, long* truthWords);

}  // namespace bench
}  // namespace quillmark

#endif  // QUILLMARK_BENCH_READING_TEXT_ALIGNMENT_H_
