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
    joinWords(line, [&line](const Word& before, const Word& word) {
      return onlyStops(word) &&
             word.glyphs.front().box.left - before.glyphs.back().box.right <= line.xHeight;
    });
  }
}

}  // namespace reader
}  // namespace quillmark
