// Levenshtein distance, the count of character errors of a recognised text.
#ifndef QUILLMARK_BENCH_ACCURACY_EDIT_DISTANCE_H_
#define QUILLMARK_BENCH_ACCURACY_EDIT_DISTANCE_H_

#include <string>

namespace quillmark {

// The least number of single-character insertions, deletions and substitutions that turn
// `from` into `to`.
int editDistance(const std::string& from, const std::string& to);

}  // namespace quillmark

#endif  // QUILLMARK_BENCH_ACCURACY_EDIT_DISTANCE_H_
