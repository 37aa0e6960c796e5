#include "reader/reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "neuralnet/two_layer_network.h"
#include "reader/classic_glyph_model.h"
#include "reader/grey_grid_model.h"
#include "reader/tests/glyph_drawing.h"
#include "tests/support/temp_folder.h"

namespace quillmark {
namespace reader {
namespace {

using testing::drawWords;

// A network without links whose biases make every glyph read as class 1 ('b'), output
// sigmoid(2.2) against sigmoid(-2.2) for every other class.
class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : network_(networkReading(1)) {}

  // A network that reads every glyph as class `index` of the character table.
  std::unique_ptr<vadov::TwoLayerNetwork> networkReading(int index) {
    std::ostringstream file;
    file << "VADOV_FILE 1.0\nMultiLayerNetwork\nINPUTS 256\nOUTPUTS 80\nSIZE 1\nSIZE 80\n"
            "Biases\n0\n";
    for (int i = 0; i < 80; ++i) file << (i == index ? "2.2" : "-2.2") << "\n";
    file << "Connections\n";
    const std::string path = folder_.file("constant" + std::to_string(index) + ".net");
    testing_support::writeFile(path, file.str());
    return std::make_unique<vadov::TwoLayerNetwork>(path.c_str());
  }

  testing_support::TempFolder folder_;
  std::unique_ptr<vadov::TwoLayerNetwork> network_;
  ClassicGlyphModel model_;
};

TEST_F(ReaderTest, ReadsLinesWordsAndGlyphsWithTheirConfidence) {
  GreyImage page(300, 140);
  drawWords(page, 20, 40, "ooo oo lo");
  drawWords(page, 30, 100, "o oo");
  Reader reader(*network_, model_);
  int seen = 0;
  const PageResult result = reader.read(page, 3, [&](int line, int glyph, const CImage& image) {
    EXPECT_EQ(line, seen < 7 ? 0 : 1);
    EXPECT_EQ(glyph, seen < 7 ? seen : seen - 7);
    EXPECT_EQ(image.GetWidth(), 16);
    ++seen;
  });
  EXPECT_EQ(result.index, 3);
  EXPECT_EQ(result.width, 300);
  EXPECT_EQ(result.text(), "bbb bb bb\nb bb\n");
  EXPECT_EQ(seen, 10);
  ASSERT_EQ(result.lines.size(), 2u);
  const Line& first = result.lines[0];
  EXPECT_EQ(first.baseline, 40);
  EXPECT_EQ(first.box.left, 20);
  EXPECT_EQ(first.box.top, 40 - 28);
  const Glyph& glyph = first.words[0].glyphs[0];
  EXPECT_EQ(glyph.box.left, 20);
  EXPECT_EQ(glyph.box.width(), 14);
  EXPECT_EQ(glyph.box.bottom, 40);
  const double high = 1 / (1 + std::exp(-2.2)), low = 1 / (1 + std::exp(2.2));
  EXPECT_NEAR(glyph.confidence, high, 1e-9);
  EXPECT_NEAR(glyph.margin, high - low, 1e-9);
  EXPECT_NEAR(first.words[0].confidence, high, 1e-9);
}

TEST_F(ReaderTest, SmallTextIsReadEnlargedWithBoxesOnThePage) {
  // Glyphs 6 pixels high: read from the page enlarged, boxed in the page's own pixels.
  GreyImage page(120, 40);
  for (int i = 0; i < 5; ++i) testing::frame(page, 10 + 7 * i, 20, 5, 6, 1);
  testing::frame(page, 60, 20, 5, 6, 1);
  Reader reader(*network_, model_);
  PreparedPage asRead;
  const PageResult result = reader.read(page, 0, GlyphSink(), &asRead);
  EXPECT_EQ(asRead.ink.width(), 120);
  EXPECT_EQ(result.width, 120);
  EXPECT_EQ(result.height, 40);
  EXPECT_EQ(result.text(), "bbbbb b\n");
  ASSERT_EQ(result.lines.size(), 1u);
  const Line& line = result.lines[0];
  EXPECT_EQ(line.baseline, 26);
  EXPECT_NEAR(line.xHeight, 6, 1);
  const Glyph& second = line.words[0].glyphs[1];
  EXPECT_EQ(second.box.left, 17);
  EXPECT_EQ(second.box.top, 20);
  EXPECT_EQ(second.box.right, 22);
  EXPECT_EQ(second.box.bottom, 26);
}

TEST_F(ReaderTest, APageCutBeforehandReadsAsThePageItself) {
  // Cut first (while a network loads), then read: the same lines, words, boxes and page
  // as reading the page in one go, small text enlarged and its boxes on the page.
  struct Case {
    const char* name;
    int height;  // of the glyphs
    int enlargement;
  };
  const Case cases[] = {{"ordinary text", 20, 1}, {"small text", 6, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(200, 60);
    for (int i = 0; i < 4; ++i)
      testing::frame(page, 10 + (c.height + 1) * i, 20, c.height - 1, c.height,
                     c.height > 10 ? 3 : 1);
    testing::frame(page, 150, 20, c.height - 1, c.height, c.height > 10 ? 3 : 1);
    const Reader reader(*network_, model_);
    CutPage cut = cutPage(page);
    EXPECT_EQ(cut.enlargement, c.enlargement);
    EXPECT_EQ(cut.large.ink.width(), c.enlargement > 1 ? 200 * c.enlargement : 0);
    PreparedPage cutAsRead, pageAsRead;
    const PageResult fromCut = reader.read(std::move(cut), 2, GlyphSink(), &cutAsRead);
    const PageResult fromPage = reader.read(page, 2, GlyphSink(), &pageAsRead);
    EXPECT_EQ(fromCut.text(), "bbbb b\n");
    EXPECT_EQ(fromCut.text(), fromPage.text());
    EXPECT_EQ(fromCut.index, 2);
    EXPECT_EQ(fromCut.width, 200);
    EXPECT_EQ(cutAsRead.ink.width(), 200);
    ASSERT_EQ(fromCut.lines.size(), fromPage.lines.size());
    for (std::size_t l = 0; l < fromCut.lines.size(); ++l) {
      ASSERT_EQ(fromCut.lines[l].words.size(), fromPage.lines[l].words.size());
      EXPECT_EQ(fromCut.lines[l].baseline, fromPage.lines[l].baseline);
      for (std::size_t w = 0; w < fromCut.lines[l].words.size(); ++w) {
        const std::vector<Glyph>& a = fromCut.lines[l].words[w].glyphs;
        const std::vector<Glyph>& b = fromPage.lines[l].words[w].glyphs;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t g = 0; g < a.size(); ++g) {
          EXPECT_EQ(a[g].box.left, b[g].box.left);
          EXPECT_EQ(a[g].box.right, b[g].box.right);
          EXPECT_EQ(a[g].box.top, b[g].box.top);
          EXPECT_EQ(a[g].box.bottom, b[g].box.bottom);
          EXPECT_EQ(a[g].box.right - a[g].box.left, c.height - 1);
        }
      }
    }
  }
}

TEST(ReadingEnlargement, SmallTextAndTurnedPagesOfSmallishTextAreReadEnlarged) {
  struct Case {
    int xHeight;  // of every line; 0: no lines
    double skewDegrees;
    int factor;
  };
  const Case cases[] = {
      {4, 0.0, 3},  {6, 0.0, 3},  {6, 1.0, 3},  {7, 0.0, 2},   {9, 0.0, 2},
      {10, 0.0, 1}, {12, 0.0, 1}, {12, 1.0, 2}, {12, -3.0, 2}, {13, 0.4, 2},
      {14, 1.0, 1}, {20, 2.0, 1}, {0, 1.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.xHeight << " px, " << c.skewDegrees << " degrees");
    PageLayout layout;
    if (c.xHeight > 0) {
      for (int l = 0; l < 3; ++l) {
        LayoutLine line;
        line.xHeight = c.xHeight;
        line.glyphs.resize(10);
        layout.lines.push_back(line);
      }
    }
    EXPECT_EQ(readingEnlargement(layout, c.skewDegrees), c.factor);
  }
}

TEST_F(ReaderTest, PagesWithoutTextReadAsNothing) {
  Reader reader(*network_, model_);
  GreyImage blank(200, 100, 240);
  EXPECT_EQ(reader.read(blank).text(), "");
  EXPECT_TRUE(reader.read(blank).lines.empty());
  testing::fill(blank, 50, 50, 1, 1);
  testing::fill(blank, 120, 20, 2, 1);
  EXPECT_EQ(reader.read(blank).text(), "");
  EXPECT_EQ(reader.read(GreyImage()).text(), "");
}

TEST_F(ReaderTest, LightTextOnADarkPageReadsAsDarkOnLight) {
  GreyImage page(200, 80);
  drawWords(page, 10, 50, "oo ol");
  GreyImage negative(200, 80);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 200; ++x)
      negative.set(x, y, static_cast<std::uint8_t>(255 - page.at(x, y)));
  }
  Reader reader(*network_, model_);
  EXPECT_EQ(reader.read(negative).text(), "bb bb\n");
  EXPECT_EQ(reader.read(negative).text(), reader.read(page).text());
}

// A screenshot with a dark panel of light text (a terminal) under grey text whose
// letters hang together by light grey (an r's thin arm): the panel's ground drew the
// page's threshold towards it and the letters came apart; with the panel turned, the
// page is binarised again from its own letters.
TEST(ReaderPanels, ADarkPanelLeavesTheOtherLettersWhole) {
  for (const bool panel : {false, true}) {
    SCOPED_TRACE(panel ? "with a dark panel" : "alone");
    GreyImage page(400, 240, 250);
    const auto shade = [&page](int x, int y, int w, int h, int level) {
      for (int r = y; r < y + h; ++r) {
        for (int c = x; c < x + w; ++c) page.set(c, r, static_cast<std::uint8_t>(level));
      }
    };
    for (int i = 0; i < 8; ++i) {  // halves 5 apart, bridged by light grey
      const int x = 20 + 30 * i;
      shade(x, 30, 4, 20, 90);
      shade(x + 9, 30, 4, 20, 90);
      shade(x + 4, 30, 5, 3, 160);
    }
    if (panel) {
      shade(0, 120, 400, 120, 40);
      for (int i = 0; i < 8; ++i) shade(20 + 30 * i, 160, 12, 20, 200);
    }
    const CutPage cut = cutPage(page);
    ASSERT_EQ(cut.layout.lines.size(), panel ? 2u : 1u);
    EXPECT_EQ(cut.layout.lines[0].glyphs.size(), 8u) << "each letter whole";
    if (panel) {
      EXPECT_EQ(cut.layout.lines[1].glyphs.size(), 8u) << "the panel's letters";
    }
  }
}

// A network stand-in that tells a glyph image with a blank row across its middle (a dot
// above a letter) from one without: `withGap` and `solid` are the classes it reads them
// as, the first with confidence 0.6, the second 0.9.
RowEvaluator gapReader(int withGap, int solid) {
  return [withGap, solid](const double* inputs, int rows, double* outputs) {
    for (int r = 0; r < rows; ++r) {
      const double* glyph = inputs + 256 * r;
      bool gap = false;
      for (int y = 1; y < 14 && !gap; ++y) {
        bool blank = true;
        for (int x = 0; x < 15; ++x) blank = blank && glyph[16 * y + x] == 1.0;
        gap = blank;
      }
      double* out = outputs + 80 * r;
      for (int o = 0; o < 80; ++o) out[o] = 0.1;
      out[gap ? withGap : solid] = gap ? 0.6 : 0.9;
    }
  };
}

TEST_F(ReaderTest, AMarkOnALetterStaysWhenTheGlyphHasOne) {
  struct Case {
    const char* name;
    int withGap;  // class of the glyph read with the mark
    const char* text;
  };
  // An i read with its dot keeps it though the stem alone reads better; a speck above an
  // o read as a $ goes.
  const Case cases[] = {{"i", 8, "i"}, {"$", 75, "o"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(200, 80);
    drawWords(page, 10, 50, "ooo");
    testing::frame(page, 80, 30, 14, 20);
    testing::fill(page, 86, 24, 3, 3);  // the mark, 3 rows above the letter
    const Reader reader(model_, 80, gapReader(c.withGap, 14));
    const PageResult result = reader.read(page);
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.text(), std::string("ooo ") + c.text + "\n");
  }
}

// The text of a page of 'ooo oo' whose glyphs the general model reads all alike: `top` at
// `topValue`, `other` at `otherValue`, every other class 0.05.
std::string readAllAlike(char32_t top, double topValue, char32_t other, double otherValue,
                         bool blurred = false) {
  const GreyGridModel model;
  const int outputs = GreyGridModel::kClassCount;
  const RowEvaluator constant = [&](const double*, int rows, double* out) {
    for (int r = 0; r < rows; ++r) {
      double* row = out + static_cast<std::size_t>(r) * outputs;
      for (int o = 0; o < outputs; ++o) row[o] = 0.05;
      row[GreyGridModel::classOf(top)] = topValue;
      row[GreyGridModel::classOf(other)] = otherValue;
    }
  };
  PreparedPage page;
  page.grey = GreyImage(200, 80);
  drawWords(page.grey, 10, 50, "ooo oo");
  page.ink = page.grey;
  page.blurred = blurred;
  const Reader reader(model, outputs, constant);
  return reader.readPrepared(page).text();
}

// A footnote's figure set above its line ('costs fell by 8%¹'): against the line it stands
// where quotes do, read against its own bottom and size it is the figure. A stand-in for
// the general model reads from the geometry alone: a glyph on the baseline 1.2 x-heights
// tall or more a 1, one on the baseline an a, one above it a quote.
TEST(ReaderRaisedFigures, AFigureSetAboveItsLineIsReadAgainstItsOwnBottom) {
  const struct {
    const char* name;
    int height;  // of the raised glyph, its bottom 12 rows above the baseline (x-height 20)
    const char* text;
  } cases[] = {
      {"a figure, 0.7 x-heights tall", 14, "aaa aa1\n"},
      {"a quote, half an x-height", 10, "aaa aa'\n"},
  };
  const GreyGridModel model;
  const int outputs = GreyGridModel::kClassCount;
  const int features = model.grid() * model.grid();
  const RowEvaluator geometry = [&](const double* in, int rows, double* out) {
    for (int r = 0; r < rows; ++r) {
      const double* glyph = in + static_cast<std::size_t>(r) * model.inputCount();
      const double height = glyph[features + 1], bottom = glyph[features + 3];
      double* row = out + static_cast<std::size_t>(r) * outputs;
      for (int o = 0; o < outputs; ++o) row[o] = 0.05;
      const char32_t read = std::abs(bottom) < 0.25 ? (height >= 1.2 ? U'1' : U'a') : U'\'';
      row[GreyGridModel::classOf(read)] = 0.8;
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PreparedPage page;
    page.grey = GreyImage(200, 80);
    const int x = drawWords(page.grey, 10, 50, "ooo oo");
    testing::frame(page.grey, x, 38 - c.height, 8, c.height, 2);
    page.ink = page.grey;
    const Reader reader(model, outputs, geometry);
    EXPECT_EQ(reader.readPrepared(page).text(), c.text);
  }
}

TEST(ReaderFadedBars, ACTiedWithAnEIsAnENearerOnABlurredPageThanOnASharpOne) {
  // Every glyph reads as `best` with `bestValue`, `next` after it with `nextValue`.
  struct Case {
    const char* name;
    bool blurred;
    char32_t best;
    double bestValue;
    char32_t next;
    double nextValue;
    const char* text;
  };
  const Case cases[] = {
      {"a c and an e nearly tied, blurred", true, U'c', 0.55, U'e', 0.48, "eee ee\n"},
      {"the same on a sharp page", false, U'c', 0.55, U'e', 0.48, "eee ee\n"},
      {"a c 0.3 ahead on a sharp page", false, U'c', 0.8, U'e', 0.5, "eee ee\n"},
      {"a c 0.3 ahead on a blurred page", true, U'c', 0.8, U'e', 0.5, "ccc cc\n"},
      {"a c 0.4 ahead on a sharp page", false, U'c', 0.9, U'e', 0.5, "ccc cc\n"},
      {"a sharp page's tie under its runner-up floor", false, U'c', 0.5, U'e', 0.44, "ccc cc\n"},
      {"a c doubted but ahead", true, U'c', 0.6, U'e', 0.45, "ccc cc\n"},
      {"a tie of two confident readings", true, U'c', 0.85, U'e', 0.8, "eee ee\n"},
      {"a tie under the runner-up floor", true, U'c', 0.42, U'e', 0.38, "ccc cc\n"},
      {"an o next", true, U'c', 0.55, U'o', 0.5, "ccc cc\n"},
      {"a doubted o, an e next", true, U'o', 0.55, U'e', 0.5, "ooo oo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAllAlike(c.best, c.bestValue, c.next, c.nextValue, c.blurred), c.text);
  }
}

TEST(ReaderDotlessI, AStemReadAsADoubtedRUnderAGreySpotOnABlurredPageIsAnI) {
  // 'ooo oo' and a stem (x-height 20, baseline 50) read as `best` (an l next); a 3 x 3 spot
  // of grey (not ink) `above` rows over the stem or the last o.
  struct Case {
    const char* name;
    bool blurred;
    double best;
    int level;  // of the spot; 255 none
    int above;
    bool overStem;
    const char* text;
  };
  const Case cases[] = {
      {"a doubted r under a faded dot", true, 0.4, 140, 5, true, "rrr rri\n"},
      {"no dot", true, 0.4, 255, 5, true, "rrr rrr\n"},
      {"a sharp page", false, 0.4, 140, 5, true, "rrr rrr\n"},
      {"an r read with confidence", true, 0.6, 140, 5, true, "rrr rrr\n"},
      {"grey as light as noise", true, 0.4, 220, 5, true, "rrr rrr\n"},
      {"a spot most of an x-height up", true, 0.4, 140, 16, true, "rrr rrr\n"},
      {"over a glyph as wide as an o", true, 0.4, 140, 5, false, "rrr rrr\n"},
  };
  const GreyGridModel model;
  const int outputs = GreyGridModel::kClassCount;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowEvaluator constant = [&](const double*, int rows, double* out) {
      for (int r = 0; r < rows; ++r) {
        double* row = out + static_cast<std::size_t>(r) * outputs;
        for (int o = 0; o < outputs; ++o) row[o] = 0.05;
        row[GreyGridModel::classOf(U'r')] = c.best;
        row[GreyGridModel::classOf(U'l')] = 0.2;
      }
    };
    PreparedPage page;
    page.grey = GreyImage(200, 80);
    const int x = drawWords(page.grey, 10, 50, "ooo oo");
    testing::fill(page.grey, x, 30, 3, 20);
    page.ink = page.grey;
    const int spotX = c.overStem ? x : x - 4 - 14 + 5;
    for (int y = 30 - c.above - 3; y < 30 - c.above; ++y) {
      for (int dx = 0; dx < 3; ++dx)
        page.grey.set(spotX + dx, y, static_cast<std::uint8_t>(c.level));
    }
    page.blurred = c.blurred;
    const Reader reader(model, outputs, constant);
    EXPECT_EQ(reader.readPrepared(page).text(), c.text);
  }
}

TEST(ReaderClassChoice, TheOutputNearestTheTargetUnlessTheSurestIsAboveItAndTheOtherDoubted) {
  // Every glyph's outputs: `top` at `topValue`, `other` at `otherValue`, the rest low.
  struct Case {
    const char* name;
    char32_t top;
    double topValue;
    char32_t other;
    double otherValue;
    const char* text;
  };
  const Case cases[] = {
      {"both in the window: the nearer 0.9", U'o', 0.93, U'c', 0.85, "ooo oo\n"},
      {"above the window, the other doubted", U'o', 0.96, U'c', 0.32, "ooo oo\n"},
      {"above the window, the other believed", U'o', 0.97, U'c', 0.6, "ccc cc\n"},
      {"just under the window's top", U'o', 0.949, U'c', 0.32, "ooo oo\n"},
      {"above the window, nothing in it", U'o', 0.99, U'c', 0.2, "ooo oo\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readAllAlike(c.top, c.topValue, c.other, c.otherValue), c.text);
  }
}

TEST(ReaderSplits, TouchingGlyphsAreReadInThePiecesThatReadBest) {
  // Three o-like glyphs joined at the foot by a bar, then one alone, on a line of x-height
  // 20; the stand-in network reads a glyph as an o when it is 0.65 to 0.85 x-heights wide (its
  // width is among the grey-grid model's inputs) and as an x, badly, otherwise. The
  // pieces tried are read together, then looked up: each must get its own reading.
  GreyImage page(200, 60);
  for (int i = 0; i < 3; ++i) testing::frame(page, 10 + 16 * i, 20, 14, 20);
  testing::fill(page, 10, 38, 46, 2);
  testing::frame(page, 90, 20, 14, 20);
  const GreyGridModel model;
  const int cells = 16 * 16;
  const int outputs = GreyGridModel::kClassCount;
  int rows = 0;
  const RowEvaluator byWidth = [&](const double* inputs, int count, double* out) {
    for (int r = 0; r < count; ++r, ++rows) {
      const double width = inputs[static_cast<std::size_t>(r) * model.inputCount() + cells];
      double* row = out + static_cast<std::size_t>(r) * outputs;
      for (int o = 0; o < outputs; ++o) row[o] = 0.05;
      const bool one = std::fabs(width - 0.75) < 0.1;
      row[GreyGridModel::classOf(one ? U'o' : U'x')] = one ? 0.9 : 0.35;
    }
  };
  const Reader reader(model, outputs, byWidth);
  const PageResult result = reader.read(page);
  EXPECT_EQ(result.text(), "ooo o\n");
  ASSERT_EQ(result.lines.size(), 1u);
  ASSERT_EQ(result.lines[0].words.size(), 2u);
  const std::vector<Glyph>& joined = result.lines[0].words[0].glyphs;
  ASSERT_EQ(joined.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(joined[i].box.left, 10 + 16 * i, 2) << i;
    EXPECT_NEAR(joined[i].confidence, 0.9, 1e-12) << i;
  }
  // More than the four glyphs and the whole were read: the pieces of the search.
  EXPECT_GT(rows, 5);
}

TEST(ReaderThinFaces, SmallTextCutTwoWaysReadsAsTheBetterCutWithOnePictureAGlyph) {
  // Glyphs 6 pixels high (read three times enlarged) of two stems joined by a light grey
  // hairline, which is cut open like a gap between two letters. The stand-in network reads
  // a glyph over 0.9 x-heights wide (the whole) as an n and a narrower one (a stem) as an
  // l, each with its own confidence.
  constexpr int kGlyphs = 8;
  GreyImage page(20 + 15 * kGlyphs, 30);
  const int stem[] = {80, 30, 80};
  for (int g = 0; g < kGlyphs; ++g) {
    const int left = 10 + 15 * g;
    for (int y = 10; y < 16; ++y) {
      for (int c = 0; c < 3; ++c) {
        page.set(left + c, y, static_cast<std::uint8_t>(stem[c]));
        page.set(left + 4 + c, y, static_cast<std::uint8_t>(stem[c]));
      }
      page.set(left + 3, y, 170);
    }
  }
  const GreyGridModel model;
  const int cells = 16 * 16;
  const int outputs = GreyGridModel::kClassCount;
  struct Case {
    const char* name;
    double whole, stem;  // the network's confidence in each
    const char* glyphs;  // of the page, without spaces
  };
  const Case cases[] = {
      {"the whole believed far more", 0.95, 0.7, "nnnnnnnn"},
      {"the stems believed more", 0.85, 0.9, "llllllllllllllll"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RowEvaluator byWidth = [&](const double* inputs, int count, double* out) {
      for (int r = 0; r < count; ++r) {
        const double width = inputs[static_cast<std::size_t>(r) * model.inputCount() + cells];
        double* row = out + static_cast<std::size_t>(r) * outputs;
        for (int o = 0; o < outputs; ++o) row[o] = 0.05;
        const bool whole = width > 0.9;
        row[GreyGridModel::classOf(whole ? U'n' : U'l')] = whole ? c.whole : c.stem;
      }
    };
    const Reader reader(model, outputs, byWidth);
    int pictures = 0;
    const PageResult result =
        reader.read(page, 0, [&](int line, int, const CImage&) { pictures += line == 0; });
    std::string glyphs;
    for (char ch : result.text()) {
      if (ch != ' ' && ch != '\n') glyphs += ch;
    }
    EXPECT_EQ(glyphs, c.glyphs);
    ASSERT_EQ(result.lines.size(), 1u);
    // The glyph pictures given are those of the glyphs read.
    EXPECT_EQ(pictures, static_cast<int>(glyphs.size()));
    EXPECT_EQ(result.width, page.width());
  }
}

TEST_F(ReaderTest, FilesThatAreNotImagesAreRefused) {
  Reader reader(*network_, model_);
  std::vector<PageResult> pages;
  testing_support::writeFile(folder_.file("text.png"), "not an image\n");
  EXPECT_FALSE(reader.readFile(folder_.file("none.png"), pages));
  EXPECT_FALSE(reader.readFile(folder_.file("text.png"), pages));
  EXPECT_TRUE(pages.empty());
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
