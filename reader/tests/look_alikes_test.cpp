#include "reader/look_alikes.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace reader {
namespace {

// A line of one glyph per character, words split at spaces.
PageResult pageOf(const std::string& text) {
  Line line;
  line.words.emplace_back();
  for (char c : text) {
    if (c == ' ') {
      line.words.emplace_back();
      continue;
    }
    Glyph glyph;
    glyph.text = std::string(1, c);
    line.words.back().glyphs.push_back(glyph);
  }
  PageResult page;
  page.lines.push_back(line);
  return page;
}

std::string textOf(const PageResult& page) {
  std::string text = page.lines[0].text();
  return text;
}

TEST(LookAlikes, BarsAmongDigitsAreOnesAndOnesAmongLettersAreLs) {
  const struct {
    const char* read;
    const char* settled;
  } cases[] = {
      {"at l0:20 and $l8.40", "at 10:20 and $18.40"},
      {"0l23 l5% 20I4 l0am", "0123 15% 2014 10am"},
      {"a1d usua1) fi1e", "ald usual) file"},
      {"1st A1 B12 a1 x12", "1st A1 B12 al x12"},  // a one that may be one stays
      {"so ll It In lt", "so ll It In lt"},        // no digit, no one: as read
      {"6le al0 Bl2", "6le al0 Bl2"},              // a letter beside: as read
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page = pageOf(c.read);
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

TEST(LookAlikes, AnLThatOpensAWordAloneOrASentenceBeforeAConsonantIsACapitalI) {
  const struct {
    const char* read;
    const char* settled;
  } cases[] = {
      {"l said: l'd go. lt was late; so lt is.", "I said: I'd go. It was late; so lt is."},
      {"\"lt is,\" he said. (ln time) and l.", "\"It is,\" he said. (In time) and I."},
      {"the ll and lb. la lot? lo! ll", "the ll and lb. la lot? lo! ll"},  // vowels, ll stay
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.read);
    PageResult page = pageOf(c.read);
    settleLookAlikes(page);
    EXPECT_EQ(textOf(page), c.settled);
  }
}

TEST(LookAlikes, OnlyGlyphTextsChange) {
  PageResult page = pageOf("l0");
  page.lines[0].words[0].glyphs[0].box = Box{3, 4, 5, 20};
  page.lines[0].words[0].glyphs[0].confidence = 0.7;
  page.lines[0].words[0].glyphs[0].margin = 0.1;
  settleLookAlikes(page);
  const Glyph& one = page.lines[0].words[0].glyphs[0];
  EXPECT_EQ(one.text, "1");
  EXPECT_EQ(one.box.left, 3);
  EXPECT_EQ(one.box.bottom, 20);
  EXPECT_DOUBLE_EQ(one.confidence, 0.7);
  EXPECT_DOUBLE_EQ(one.margin, 0.1);
  PageResult empty;
  settleLookAlikes(empty);
  EXPECT_TRUE(empty.lines.empty());
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
