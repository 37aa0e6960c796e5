/*
 * Hand-built pages check that settling carries boxes and confidence up from glyphs to words and
 * lines, and what text results.
 */
#include "reader/page_result.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace reader {
namespace {

Glyph glyph(const char* text, Box box, double confidence) {
  Glyph g;
  g.text = text;
  g.box = box;
  g.confidence = confidence;
  return g;
}

TEST(PageResult, SettleBoxesUnitesGlyphsAndDropsEmptyParts) {
  PageResult page;
  Line line;
  Word hi;
  hi.glyphs = {glyph("H", {10, 5, 20, 25}, 0.9), glyph("i", {22, 3, 26, 25}, 0.6)};
  Word empty;
  Word x;
  x.glyphs = {glyph("x", {40, 12, 50, 28}, 0.8)};
  line.words = {hi, empty, x};
  // The line without words must go, as must the word without glyphs above.
  page.lines = {line, Line{}};

  settleBoxes(page);

  // Asserted, since the checks below index into these vectors.
  ASSERT_EQ(page.lines.size(), 1u);
  ASSERT_EQ(page.lines[0].words.size(), 2u);
  const Word& first = page.lines[0].words[0];
  EXPECT_EQ(first.box.left, 10);
  EXPECT_EQ(first.box.top, 3);
  EXPECT_EQ(first.box.right, 26);
  EXPECT_EQ(first.box.bottom, 25);
  // The lower of 0.9 and 0.6, not their mean of 0.75.
  EXPECT_DOUBLE_EQ(first.confidence, 0.6);
  const Box& lineBox = page.lines[0].box;
  EXPECT_EQ(lineBox.left, 10);
  EXPECT_EQ(lineBox.top, 3);
  EXPECT_EQ(lineBox.right, 50);
  EXPECT_EQ(lineBox.bottom, 28);
  // The dropped word leaves no second space.
  EXPECT_EQ(page.text(), "Hi x\n");
}

TEST(PageResult, EmptyPageHasNoText) {
  EXPECT_EQ(PageResult{}.text(), "");
}

TEST(PageResult, UniteIgnoresEmptyBoxes) {
  const Box a{1, 2, 3, 4};
  const Box none{};
  // The empty box is tried on either side.
  EXPECT_EQ(unite(a, none).right, 3);
  EXPECT_EQ(unite(none, a).bottom, 4);
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
