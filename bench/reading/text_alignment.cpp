/*
 * Computes edit distances by dynamic programming over code points or words. Character alignment
 * decodes both texts first, then either fills a full cost table and walks it back into edits, or,
 * when that table would be too large, keeps two rows and returns the distance alone. Word distance
 * turns words into integers and uses the same two-row routine. Nothing is kept between calls.
 */
#include "text_alignment.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>

namespace quillmark {
namespace bench {

namespace {

// Writes one code point as one to four bytes. A malformed byte that was decoded as itself does not
// come back raw: 0xFF is written as the two bytes C3 BF.
std::string encodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// Levenshtein distance over any sequence, two rows at a time.
template <typename Sequence>
long distanceOnly(const Sequence& a, const Sequence& b) {
  // While row i is computed, previous[j] is the distance between the first i - 1 elements of a and
  // the first j of b.
  std::vector<long> previous(b.size() + 1), current(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = static_cast<long>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<long>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const long substitute = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({substitute, previous[j] + 1, current[j - 1] + 1});
    }
    // The finished row becomes previous, which is why the result is read from there; with an empty
    // a it is still the initial row, giving b.size().
    std::swap(previous, current);
  }
  return previous[b.size()];
}

}  // namespace

std::u32string decodeUtf8(const std::string& text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const int length = lead < 0x80         ? 1
                       : (lead >> 5) == 6  ? 2
                       : (lead >> 4) == 14 ? 3
                       : (lead >> 3) == 30 ? 4
                                           : 0;
    // Checked before the loop so that text[i + k] stays within the text.
    bool ok = length > 0 && i + length <= text.size();
    char32_t c = length == 1   ? lead
                 : length == 2 ? (lead & 0x1F)
                 : length == 3 ? (lead & 0x0F)
                               : (lead & 0x07);
    // Each continuation byte adds six bits: E2 80 99 goes from 0x2 to 0x80 to 0x2019.
    for (int k = 1; ok && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Only the lead byte is consumed on failure, so the bytes after it are tried again as leads.
    if (!ok) {
      out += static_cast<char32_t>(lead);
      ++i;
    } else {
      out += c;
      i += length;
    }
  }
  return out;
}

Alignment alignCharacters(const std::string& truth, const std::string& read, long long traceLimit) {
  const std::u32string a = decodeUtf8(truth), b = decodeUtf8(read);
  Alignment result;
  // The extra row and column stand for the empty prefixes: "cat" against "coat" takes 4 * 5 = 20
  // cells.
  const long long cells = static_cast<long long>(a.size() + 1) * (b.size() + 1);
  if (cells > traceLimit) {
    result.distance = distanceOnly(a, b);
    return result;
  }
  // Full table of costs (the texts are pages, a few thousand characters), then a walk
  // back from the corner that prefers a match or substitution over a gap.
  const std::size_t width = b.size() + 1;
  // Four bytes per cell, so the default limit allows a table of about 400 MB.
  std::vector<std::int32_t> cost(static_cast<std::size_t>(cells));
  for (std::size_t j = 0; j < width; ++j) cost[j] = static_cast<std::int32_t>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    cost[i * width] = static_cast<std::int32_t>(i);
    for (std::size_t j = 1; j < width; ++j) {
      const std::int32_t diagonal = cost[(i - 1) * width + j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      cost[i * width + j] =
          std::min({diagonal, cost[(i - 1) * width + j] + 1, cost[i * width + j - 1] + 1});
    }
  }
  result.distance = cost[a.size() * width + b.size()];
  std::size_t i = a.size(), j = b.size();
  while (i > 0 || j > 0) {
    const std::int32_t here = cost[i * width + j];
    // For "cat" and "coat" the walk matches t and a, then finds cost 1 at "c" against "co";
    // neither the diagonal (2) nor a deletion (3) explains it, so "o" is an insertion.
    if (i > 0 && j > 0 && here == cost[(i - 1) * width + j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)) {
      if (a[i - 1] != b[j - 1])
        result.edits.push_back({encodeUtf8(a[i - 1]), encodeUtf8(b[j - 1])});
      --i;
      --j;
    } else if (i > 0 && here == cost[(i - 1) * width + j] + 1) {
      result.edits.push_back({encodeUtf8(a[i - 1]), ""});
      --i;
    } else {
      // Here j is above 0: in column 0 the cost is i, which the deletion branch always accepts.
      result.edits.push_back({"", encodeUtf8(b[j - 1])});
      --j;
    }
  }
  // The walk collected the edits from the end of the texts.
  std::reverse(result.edits.begin(), result.edits.end());
  return result;
}

long wordDistance(const std::string& truth, const std::string& read, long* truthWords) {
  // Shared by both texts so that equal words get equal numbers: "the old house" becomes 0 1 2 and
  // "the cld house" 0 3 2, a distance of 1.
  std::map<std::string, int> ids;
  auto words = [&ids](const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) out.push_back(ids.emplace(word, static_cast<int>(ids.size())).first->second);
    return out;
  };
  const std::vector<int> a = words(truth), b = words(read);
  if (truthWords) *truthWords = static_cast<long>(a.size());
  return distanceOnly(a, b);
}

}  // namespace bench
}  // namespace quillmark
