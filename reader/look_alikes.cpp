#include "reader/look_alikes.h"

#include <vector>

namespace quillmark {
namespace reader {

namespace {

char single(const Glyph& glyph) {
  return glyph.text.size() == 1 ? glyph.text[0] : '\0';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool isBar(char c) {
  return c == 'l' || c == 'I';
}

// A bar beside a digit and no letter is a one ('l0:20', '$l8.40'); a one after a
// lower-case letter, and not before a digit, is an l ('a1d'); '1st' and 'A1' stay.
void settleWord(Word& word) {
  std::vector<char> read;
  for (const Glyph& glyph : word.glyphs) read.push_back(single(glyph));
  for (std::size_t g = 0; g < read.size(); ++g) {
    const char before = g > 0 ? read[g - 1] : '\0';
    const char after = g + 1 < read.size() ? read[g + 1] : '\0';
    if (isBar(read[g]) && (isDigit(before) || isDigit(after)) && !isLetter(before) &&
        !isLetter(after)) {
      word.glyphs[g].text = "1";
    } else if (read[g] == '1' && isLower(before) && !isDigit(after)) {
      word.glyphs[g].text = "l";
    }
  }
}

}  // namespace

void settleLookAlikes(PageResult& page) {
  for (Line& line : page.lines) {
    for (Word& word : line.words) settleWord(word);
  }
}

}  // namespace reader
}  // namespace quillmark
