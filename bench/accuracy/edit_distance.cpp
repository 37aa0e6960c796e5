/*
 * Finds the edit distance by dynamic programming over two rows, so memory grows with the length of
 * to alone.
 */
#include "edit_distance.h"

#include <algorithm>
#include <vector>

namespace quillmark {

int editDistance(const std::string& from, const std::string& to) {
  std::vector<int> previous(to.size() + 1), current(to.size() + 1);
  for (std::size_t j = 0; j <= to.size(); ++j) previous[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= from.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= to.size(); ++j) {
      const int substitute = previous[j - 1] + (from[i - 1] == to[j - 1] ? 0 : 1);
      current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1});
    }
    std::swap(previous, current);
  }
  // The last swap left the finished row here; with an empty from it is still the starting row,
  // giving to.size() insertions.
  return previous[to.size()];
}

}  // namespace quillmark
