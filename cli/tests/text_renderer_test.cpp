/*
 * Draws pages with the text renderer and judges them by what comes out: the segmenter has to find
 * one line per text line and one box per character, the margins have to stay blank, and a font
 * that cannot be used has to fail both opening and rendering. Gaps between boxes are turned into
 * space counts and compared with the spaces of the source text. The alphabet's lines and the
 * splitting of text at newlines are checked too.
 */
#include "cli/text_renderer.h"

#include <gtest/gtest.h>

#include "cli/command_support.h"
#include "cli/tests/render_fixture.h"
#include "engine/page_segmenter.h"

namespace quillmark {
namespace cli {
namespace {

std::string withoutSpaces(const std::string& line) {
  std::string rest;
  for (char c : line) {
    if (c != ' ') rest += c;
  }
  return rest;
}

// The spaces recognition puts before each glyph after the first: (gap - 1) div median
// for a gap wider than the median.
std::vector<int> spacesBetweenGlyphs(const TextLine& line, int median) {
  std::vector<int> spaces;
  for (std::size_t g = 1; g < line.boxes.size(); ++g) {
    const int gap = line.boxes[g].left - line.boxes[g - 1].right;
    // With a median of 10, a gap of 10 gives 0 spaces, gaps of 11 and 20 give 1, and a gap of 21
    // gives 2.
    spaces.push_back(gap > median ? (gap - 1) / median : 0);
  }
  return spaces;
}

// The same counts taken from the text, one entry before each glyph after the first: "a  bc" gives
// {2, 0}. Leading and trailing spaces add no entry, as they lie between no two boxes.
std::vector<int> spacesInText(const std::string& line) {
  std::vector<int> spaces;
  int run = 0;
  bool seenGlyph = false;
  for (char c : line) {
    if (c == ' ') {
      ++run;
      continue;
    }
    if (seenGlyph) spaces.push_back(run);
    seenGlyph = true;
    run = 0;
  }
  return spaces;
}

// Prose of the table's characters: one box per character, one text line per line, and
// the gaps read back as the text's single spaces.
TEST(TextRendererTest, PagesSegmentIntoOneBoxPerCharacter) {
  const std::vector<std::string> lines = {
      "The quick brown fox jumps over the lazy dog.",
      "Pack my box with five dozen liquor jugs?",
      "Sums like 1+2=3 and 7*8 or 90% of $456 & [x] <y>",
      "mail me @ home # now / then \\ {a^b}",
  };
  for (const std::string& font : defaultFonts()) {
    for (int size : {12, 16, 24, 32}) {
      SCOPED_TRACE(font + " at " + std::to_string(size));
      CImage image;
      renderToImage(font, size, lines, image);
      PageSegmenter segmenter;
      segmenter.image = &image;
      segmenter.segment();
      ASSERT_EQ(segmenter.lines.size(), lines.size());
      for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(segmenter.lines[i].boxes.size(), withoutSpaces(lines[i]).size()) << lines[i];
        EXPECT_EQ(spacesBetweenGlyphs(segmenter.lines[i], segmenter.medianWidth),
                  spacesInText(lines[i]))
            << lines[i];
      }
    }
  }
}

TEST(TextRendererTest, AlphabetPageHasTheTableInFourLines) {
  const std::vector<std::string> alphabet = alphabetLines();
  ASSERT_EQ(alphabet.size(), 4u);
  EXPECT_EQ(alphabet[0], "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(alphabet[2], "1234567890");
  std::string all;
  for (const std::string& line : alphabet) all += line;
  // One character for each of the 80 classes.
  EXPECT_EQ(all.size(), 80u);

  // The bundled truth for alphabet pages is the same text.
  std::string bundled, error;
  ASSERT_TRUE(
      readTextFile(std::string(QUILLMARK_SOURCE_DIR) + "/data/alphabet.txt", bundled, error))
      << error;
  EXPECT_EQ(splitLines(bundled), alphabet);

  for (const std::string& font : defaultFonts()) {
    SCOPED_TRACE(font);
    CImage image;
    RenderLayout wide;
    // Neighbouring boxes must then lie at least 10 pixels apart, which the loop below measures.
    wide.glyphGap = 10;
    renderToImage(font, 20, alphabet, image, wide);
    PageSegmenter segmenter;
    segmenter.image = &image;
    segmenter.segment();
    ASSERT_EQ(segmenter.lines.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      const std::vector<GlyphBox>& boxes = segmenter.lines[i].boxes;
      ASSERT_EQ(boxes.size(), alphabet[i].size());
      for (std::size_t g = 1; g < boxes.size(); ++g) {
        EXPECT_GE(boxes[g].left - boxes[g - 1].right, 10);
      }
    }
  }
}

TEST(TextRendererTest, LeavesTheMarginBlank) {
  TextRenderer renderer;
  InkPage page;
  std::string error;
  ASSERT_TRUE(renderer.open(fontPath("DejaVuSans.ttf"), 16, error)) << error;
  RenderLayout layout;
  layout.margin = 7;
  ASSERT_TRUE(renderer.render({"Wq|", "", "gJ"}, layout, page, error)) << error;
  // The bounds start inverted, so the first ink pixel sets all four. A page without ink would
  // leave right at -1 and fail the checks below.
  int top = page.height, bottom = -1, left = page.width, right = -1;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      if (!page.at(x, y)) continue;
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_EQ(left, 7);
  EXPECT_EQ(page.width - 1 - right, 7);
  // Sideways the margin is exact, but above and below it is a minimum, as the ink need not fill
  // the height of its line.
  EXPECT_GE(top, 7);
  EXPECT_GE(page.height - 1 - bottom, 7);
}

TEST(TextRendererTest, ReportsFontsItCannotUse) {
  const std::string notAFont = std::string(QUILLMARK_SOURCE_DIR) + "/data/alphabet.txt";
  const std::pair<std::string, int> cases[] = {
      {fontPath("NoSuchFont.ttf"), 16},
      {notAFont, 16},
      {fontPath("DejaVuSans.ttf"), 3},
  };
  for (const auto& c : cases) {
    TextRenderer renderer;
    std::string error;
    EXPECT_FALSE(renderer.open(c.first, c.second, error)) << c.first;
    EXPECT_FALSE(error.empty());
    InkPage page;
    std::string renderError;
    // After a failed open there is no font to draw with, so rendering has to fail as well.
    EXPECT_FALSE(renderer.render({"a"}, RenderLayout(), page, renderError));
  }
}

TEST(SplitLinesTest, SplitsAtNewlines) {
  // A final newline ends its line and starts no empty one, "\r\n" is one line end, and an empty
  // line in the middle is kept.
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"", {}},
      {"ab", {"ab"}},
      {"ab\n", {"ab"}},
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\n\ncd", {"ab", "", "cd"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitLines(c.first), c.second) << c.first;
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
