/*
 * Scores recognized text against the true text by edit distance, once over characters and once
 * over words. scoreText first normalizes both texts, so that differences in spacing and blank
 * lines cost nothing, then decodes them to code points and splits them into words. The character
 * pass can also trace one best alignment back and count which character was taken for which.
 * Scores of several texts are merged with add, and the rates are worked out from the totals on
 * request.
 */
#include "cli/text_score.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "cli/utf8.h"

namespace quillmark {
namespace cli {

namespace {

// Leaves out '\n', which both callers handle themselves because normalizing has to keep line ends.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> found;
  std::string current;
  for (char c : text) {
    if (isBlank(c) || c == '\n') {
      if (!current.empty()) found.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) found.push_back(current);
  return found;
}

// Steps lead from the truth to what was read: kDelete is a true character that was missed, kInsert
// one that was read but is not there.
enum Step : std::uint8_t { kMatch, kSubstitute, kDelete, kInsert };

// Largest alignment table kept for counting confusions (one byte per cell).
constexpr std::size_t kMaxAlignmentCells = std::size_t{1} << 26;

// Levenshtein distance between `read` and `truth`; with `confusions`, the pairs of one best
// alignment are counted there (characters only).
template <typename T>
long long editDistance(const std::vector<T>& read, const std::vector<T>& truth,
                       std::map<Confusion, long long>* confusions) {
  // Row i stands for the first i items of the truth, column j for the first j items read. Only two
  // rows of distances are kept; the full table of steps is allocated just when confusions are
  // wanted.
  const std::size_t n = truth.size(), m = read.size();
  std::vector<long long> row(m + 1), previous(m + 1);
  std::vector<std::uint8_t> steps(confusions ? (n + 1) * (m + 1) : 0);
  for (std::size_t j = 0; j <= m; ++j) {
    previous[j] = static_cast<long long>(j);
    if (confusions) steps[j] = kInsert;
  }
  for (std::size_t i = 1; i <= n; ++i) {
    row[0] = static_cast<long long>(i);
    if (confusions) steps[i * (m + 1)] = kDelete;
    for (std::size_t j = 1; j <= m; ++j) {
      const bool same = truth[i - 1] == read[j - 1];
      long long best = previous[j - 1] + (same ? 0 : 1);
      Step step = same ? kMatch : kSubstitute;
      // Strict comparisons let the diagonal win ties: truth "ab" read as "ba" costs 2 either way
      // and is counted as two substitutions, not as a deletion and an insertion.
      if (previous[j] + 1 < best) {
        best = previous[j] + 1;
        step = kDelete;
      }
      if (row[j - 1] + 1 < best) {
        best = row[j - 1] + 1;
        step = kInsert;
      }
      row[j] = best;
      if (confusions) steps[i * (m + 1) + j] = step;
    }
    // Leaves the finished row in previous, which is why the result is read from there, also when
    // the truth is empty and the loop never runs.
    std::swap(row, previous);
  }
  // Words are strings and cannot be cast to a code, so this part is compiled for characters only.
  if constexpr (std::is_integral_v<T>) {
    if (!confusions) return previous[m];
    // Walks back from the last cell to the first. Truth "ab" read as "b" matches the 'b', then
    // reaches column 0 and counts 'a' against 0, the mark for nothing.
    for (std::size_t i = n, j = m; i > 0 || j > 0;) {
      const Step step = static_cast<Step>(steps[i * (m + 1) + j]);
      if (i > 0 && j > 0 && (step == kMatch || step == kSubstitute)) {
        if (step == kSubstitute) {
          ++(*confusions)[Confusion(static_cast<std::uint32_t>(truth[i - 1]),
                                    static_cast<std::uint32_t>(read[j - 1]))];
        }
        --i;
        --j;
      } else if (i > 0 && (step == kDelete || j == 0)) {
        ++(*confusions)[Confusion(static_cast<std::uint32_t>(truth[i - 1]), 0)];
        --i;
      } else {
        ++(*confusions)[Confusion(0, static_cast<std::uint32_t>(read[j - 1]))];
        --j;
      }
    }
  }
  return previous[m];
}

}  // namespace

void TextScore::add(const TextScore& other) {
  // Adding counts rather than averaging rates weighs each text by its length: 1 error in 10 and 9
  // in 90 give 10 in 100.
  characters += other.characters;
  characterErrors += other.characterErrors;
  words += other.words;
  wordErrors += other.wordErrors;
  for (const auto& entry : other.confusions) confusions[entry.first] += entry.second;
  // One text without counted confusions makes the merged list incomplete, so the flag stays false
  // from then on.
  confusionsCounted = confusionsCounted && other.confusionsCounted;
}

double TextScore::characterErrorRate() const {
  // Can exceed 1, as extra characters count as errors: truth "a" read as "abcde" has 4 errors over
  // 2 characters, line end included. An empty truth gives 0.
  return characters > 0 ? static_cast<double>(characterErrors) / characters : 0.0;
}

double TextScore::wordErrorRate() const {
  return words > 0 ? static_cast<double>(wordErrors) / words : 0.0;
}

std::vector<std::pair<Confusion, long long>> TextScore::mostFrequent(std::size_t count) const {
  std::vector<std::pair<Confusion, long long>> sorted(confusions.begin(), confusions.end());
  // Equal counts keep the map's order, so the same scores always give the same list.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (sorted.size() > count) sorted.resize(count);
  return sorted;
}

std::string normalizeForScoring(const std::string& text) {
  std::string normalized, line;
  // Lines left empty add nothing; each other line gets exactly one '\n'. "  a \t b \r\n\n c"
  // becomes "a b\nc\n".
  const auto endLine = [&] {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) normalized += line + "\n";
    line.clear();
  };
  for (char c : text) {
    if (c == '\n') {
      endLine();
    } else if (isBlank(c)) {
      if (!line.empty() && line.back() != ' ') line += ' ';
    } else {
      line += c;
    }
  }
  endLine();
  return normalized;
}

TextScore scoreText(const std::string& read, const std::string& truth) {
  const std::string readText = normalizeForScoring(read), trueText = normalizeForScoring(truth);
  TextScore score;
  const std::vector<std::uint32_t> readCodes = decodeUtf8(readText);
  const std::vector<std::uint32_t> trueCodes = decodeUtf8(trueText);
  score.characters = static_cast<long long>(trueCodes.size());
  // Two texts of 8191 characters just fit, with 8192 * 8192 cells. Beyond that the distance is
  // still exact, but no confusions are collected and the flag says so.
  const bool align = (readCodes.size() + 1) * (trueCodes.size() + 1) <= kMaxAlignmentCells;
  score.confusionsCounted = align;
  score.characterErrors = editDistance(readCodes, trueCodes, align ? &score.confusions : nullptr);
  const std::vector<std::string> readWords = words(readText), trueWords = words(trueText);
  score.words = static_cast<long long>(trueWords.size());
  // A line end read as a space is one character error but no word error, since both separate
  // words.
  score.wordErrors = editDistance(readWords, trueWords, nullptr);
  return score;
}

std::string describeCharacter(std::uint32_t code) {
  // Code 0 is what editDistance stores for the absent side of a missed or extra character.
  if (code == 0) return "nothing";
  if (code == ' ') return "space";
  if (code == '\n') return "line end";
  if (code < 0x20 || code == 0x7F) return "U+" + std::to_string(code);
  return "'" + encodeUtf8(code) + "'";
}

}  // namespace cli
}  // namespace quillmark
