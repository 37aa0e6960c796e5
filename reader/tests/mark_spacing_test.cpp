#include "reader/mark_spacing.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace reader {
namespace {

// A line of x-height 10, glyphs 8 wide and 2 apart; ' ' is a word gap of 8 columns, '_'
// one of 14 (wider than the x-height).
Line lineOf(const std::string& text) {
  Line line;
  line.xHeight = 10;
  line.words.emplace_back();
  int x = 0;
  for (char c : text) {
    if (c == ' ' || c == '_') {
      x += c == ' ' ? 6 : 12;
      line.words.emplace_back();
      continue;
    }
    Glyph glyph;
    glyph.text = std::string(1, c);
    glyph.box = Box{x, 0, x + 8, 10};
    line.words.back().glyphs.push_back(glyph);
    x += 10;
  }
  return line;
}

TEST(MarkSpacing, AWordOfStopsJoinsTheWordBefore) {
  const struct {
    const char* read;
    const char* joined;
  } cases[] = {
      {"usual) . In", "usual). In"},
      {"simple : x ; y , z", "simple: x; y, z"},
      {"wait ...", "wait..."},
      {"far_.", "far ."},                  // a gap wider than an x-height stays
      {"notes[1] .txt", "notes[1] .txt"},  // a word that only starts with a stop
      {". starts", ". starts"},            // nothing before it
      {"a - b", "a - b"},                  // not a stop
      {"5'11 \"_and", "5'11\" and"},       // a closing quote nearer the word before
      {"x \" y", "x \" y"},                // as near both: as read
      {"say_\" hi", "say \" hi"},          // an opening quote nearer the word after
      {"end '", "end'"},                   // the line's last word
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page;
    page.lines.push_back(lineOf(c.read));
    joinStops(page);
    EXPECT_EQ(page.text(), std::string(c.joined) + "\n");
  }
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
