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

}  // namespace

void joinStops(PageResult& page) {
  for (Line& line : page.lines) {
    std::vector<Word> words;
    for (Word& word : line.words) {
      if (word.glyphs.empty()) continue;
      if (!words.empty() && onlyStops(word) &&
          word.glyphs.front().box.left - words.back().glyphs.back().box.right <= line.xHeight) {
        Word& before = words.back();
        before.glyphs.insert(before.glyphs.end(), word.glyphs.begin(), word.glyphs.end());
        continue;
      }
      words.push_back(std::move(word));
    }
    line.words = std::move(words);
  }
}

}  // namespace reader
}  // namespace quillmark
