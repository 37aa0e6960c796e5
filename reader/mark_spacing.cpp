/*
 * Puts closing punctuation that a wide gap split off back on the word to its left. Each line takes
 * two passes: the first measures the gaps on both sides of words of quotes alone and marks the
 * closing ones, the second gives joinWords a test that reads those marks. The marks come first
 * because they depend on the word after, which the test is not given.
 */
#include "reader/mark_spacing.h"

#include <cstring>
#include <vector>

namespace quillmark {
namespace reader {

namespace {

bool isStop(const Glyph& glyph) {
  return glyph.text.size() == 1 && std::strchr(".,:;", glyph.text[0]) != nullptr;
}

bool onlyStops(const Word& word) {
  for (const Glyph& glyph : word.glyphs) {
    if (!isStop(glyph)) return false;
  }
  return !word.glyphs.empty();
}

bool onlyQuotes(const Word& word) {
  for (const Glyph& glyph : word.glyphs) {
    if (glyph.text != "\"" && glyph.text != "'") return false;
  }
  return !word.glyphs.empty();
}

}  // namespace

void joinStops(PageResult& page) {
  for (Line& line : page.lines) {
    // A closing quote after a one's wide cell ('5'11 "') stands nearer the word before it
    // than the word after it.
    std::vector<bool> closing(line.words.size(), false);
    const Word* before = nullptr;
    for (std::size_t w = 0; w < line.words.size(); ++w) {
      const Word& word = line.words[w];
      if (word.glyphs.empty()) continue;
      if (before != nullptr && onlyQuotes(word)) {
        const int gap = word.glyphs.front().box.left - before->glyphs.back().box.right;
        std::size_t next = w + 1;
        while (next < line.words.size() && line.words[next].glyphs.empty()) ++next;
        // At the line's end the gap after counts as one more than the gap before, so only the
        // x-height limits the join. Elsewhere, gaps of 4 before and 7 after at an x-height of 10
        // close, while equal gaps leave the quote apart.
        const int after = next == line.words.size() ? gap + 1
                                                    : line.words[next].glyphs.front().box.left -
                                                          word.glyphs.back().box.right;
        closing[w] = gap <= line.xHeight && gap < after;
      }
      before = &word;
    }
    joinWords(line, [&line, &closing](const Word& before, const Word& word) {
      // `word` is offered in place, among the line's words.
      const std::size_t w = static_cast<std::size_t>(&word - line.words.data());
      const int gap = word.glyphs.front().box.left - before.glyphs.back().box.right;
      return closing[w] || (onlyStops(word) && gap <= line.xHeight);
    });
  }
}

}  // namespace reader
}  // namespace quillmark
