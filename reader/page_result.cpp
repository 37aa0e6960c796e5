/*
 * Builds up text, boxes and confidence from glyphs to words, lines and the page; joinWords leaves
 * a grown word's box and confidence stale, so settleBoxes has to run after it.
 */
#include "reader/page_result.h"

#include <algorithm>

namespace quillmark {
namespace reader {

Box unite(const Box& a, const Box& b) {
  // Otherwise the zeros of a default Box would win both minimums and stretch the union to the
  // page's origin.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return Box{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
             std::max(a.bottom, b.bottom)};
}

std::string Word::text() const {
  std::string joined;
  for (const Glyph& glyph : glyphs) joined += glyph.text;
  return joined;
}

std::string Line::text() const {
  std::string joined;
  for (const Word& word : words) {
    // Tests the text so far, not the word's position, so leading words without text add no space.
    if (!joined.empty()) joined += ' ';
    joined += word.text();
  }
  return joined;
}

std::string PageResult::text() const {
  std::string joined;
  for (const Line& line : lines) joined += line.text() + "\n";
  return joined;
}

void settleBoxes(PageResult& page) {
  for (Line& line : page.lines) {
    // Goes before the erasing of lines, so that a line holding only empty words is dropped too.
    line.words.erase(std::remove_if(line.words.begin(), line.words.end(),
                                    [](const Word& word) { return word.glyphs.empty(); }),
                     line.words.end());
    line.box = Box{};
    for (Word& word : line.words) {
      word.box = Box{};
      // The start for the minimum: glyphs at 0.9 and 0.6 give 0.6.
      word.confidence = 1.0;
      for (const Glyph& glyph : word.glyphs) {
        word.box = unite(word.box, glyph.box);
        word.confidence = std::min(word.confidence, glyph.confidence);
      }
      line.box = unite(line.box, word.box);
    }
  }
  page.lines.erase(std::remove_if(page.lines.begin(), page.lines.end(),
                                  [](const Line& line) { return line.words.empty(); }),
                   page.lines.end());
}

void joinWords(Line& line, const std::function<bool(const Word& before, const Word& word)>& join) {
  std::vector<Word> words;
  for (Word& word : line.words) {
    if (word.glyphs.empty()) continue;
    // `join` sees the word as grown so far: once B has joined A, C is tested against AB.
    if (!words.empty() && join(words.back(), word)) {
      Word& before = words.back();
      before.glyphs.insert(before.glyphs.end(), word.glyphs.begin(), word.glyphs.end());
      continue;
    }
    words.push_back(std::move(word));
  }
  line.words = std::move(words);
}

}  // namespace reader
}  // namespace quillmark
