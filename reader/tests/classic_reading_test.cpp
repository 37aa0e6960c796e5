// The classic pass as a PageResult: the text must be byte for byte the classic pass's, the
// boxes the segmenter's, and confidences follow the network's outputs.
#include "reader/classic_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "engine/page_segmenter.h"
#include "engine/recognition_pass.h"
#include "engine/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace quillmark {
namespace reader {
namespace {

using testing_support::fillImage;
using testing_support::fillRect;
using testing_support::kBlack;
using testing_support::kWhite;

// Adapts a network that takes one vector at a time to the batch interface: rows lie back to back,
// so row r reads from inputs + r * in and writes from outputs + r * out. The network is captured
// by reference and must outlive the returned evaluator.
RowEvaluator evaluatorOf(vadov::Network& network) {
  return [&network](const double* inputs, int rows, double* outputs) {
    const int in = network.getInputCount(), out = network.getOutputCount();
    for (int r = 0; r < rows; ++r) {
      const vadov::Vector o =
          network.getOutput(vadov::Vector(inputs + r * in, inputs + (r + 1) * in));
      std::copy(o.begin(), o.end(), outputs + r * out);
    }
  };
}

// A network without links: every glyph gets the outputs sigmoid(bias).
std::unique_ptr<vadov::TwoLayerNetwork> constantNetwork(int chosenClass, double chosenBias,
                                                        double otherBias) {
  auto network = std::make_unique<vadov::TwoLayerNetwork>(256, 1, 80);
  for (int i = 0; i < 80; ++i) {
    // Layer 2 is the output layer. A bias of 2.2 gives an output of about 0.90 and -2.2 about
    // 0.10, so the chosen class wins whatever the glyph looks like.
    network->setBias(2, i, i == chosenClass ? chosenBias : otherBias);
  }
  return network;
}

// Three blocks, the last far to the right: two words on one line, and a second line.
void drawPage(CImage& page) {
  // Right edges are exclusive: the blocks are 6, 6, 6 and 8 wide, with gaps of 2 and 42 columns on
  // the first line. Rows 14 to 21 are blank and part the two lines.
  fillImage(page, 120, 40, kWhite);
  fillRect(page, 4, 4, 10, 14, kBlack);
  fillRect(page, 12, 4, 18, 14, kBlack);
  fillRect(page, 60, 6, 66, 14, kBlack);
  fillRect(page, 4, 22, 12, 30, kBlack);
}

// Runs the same page and network through both passes, so a difference in the text cannot come from
// the weights.
TEST(ClassicReadingTest, TextIsTheClassicPassesByteForByte) {
  const std::string data = std::string(QUILLMARK_SOURCE_DIR) + "/data/";
  vadov::TwoLayerNetwork network((data + "classic.net").c_str());
  for (const char* name : {"example.png", "example-mono.png"}) {
    SCOPED_TRACE(name);
    CImage page;
    ASSERT_TRUE(page.Load((data + name).c_str()));
    std::ostringstream classic;
    recognizePage(page, network, classic, "");
    const ClassicReading reading =
        readClassicPage(page, network.getOutputCount(), evaluatorOf(network));
    EXPECT_EQ(reading.text, classic.str());
    // Words are the text's runs between spaces, line by line.
    std::string collapsed;
    // The classic text may hold runs of spaces and lines without words, while the page's text puts
    // one space between words and has no empty lines. The expected text is therefore rebuilt: 'bb
    // b' would become 'bb b'.
    std::istringstream lines(reading.text);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string joined, word;
      while (words >> word) joined += (joined.empty() ? "" : " ") + word;
      if (!joined.empty()) collapsed += joined + "\n";
    }
    EXPECT_EQ(reading.page.text(), collapsed);
    EXPECT_EQ(reading.page.width, page.GetWidth());
    EXPECT_EQ(reading.page.height, page.GetHeight());
  }
}

TEST(ClassicReadingTest, BoxesAreTheSegmentersAndWordsSplitAtSpaces) {
  CImage page;
  drawPage(page);
  // A separate run of the segmenter over the same page supplies the reference boxes, so none are
  // written out by hand.
  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  // Class 1 reads as 'b', so the expected text depends only on where the blocks stand.
  auto network = constantNetwork(1, 2.2, -2.2);
  int glyphsSeen = 0;
  const ClassicReading reading =
      readClassicPage(page, 80, evaluatorOf(*network), [&](int, int, const CImage& glyph) {
        // The observer is handed the glyph after scaling: the blocks are 6 or 8 columns wide on
        // the page, yet each arrives 16 wide.
        EXPECT_EQ(glyph.GetWidth(), 16);
        ++glyphsSeen;
      });
  EXPECT_EQ(glyphsSeen, 4);
  // A gap of 42 blank columns at a median width of 6: (42 - 1) / 6 = 6 spaces.
  EXPECT_EQ(reading.text, "bb      b\nb\n");
  // These sizes are asserted rather than expected because the lines below index into them.
  ASSERT_EQ(reading.page.lines.size(), 2u);
  ASSERT_EQ(reading.page.lines[0].words.size(), 2u);
  EXPECT_EQ(reading.page.lines[0].words[0].text(), "bb");
  EXPECT_EQ(reading.page.lines[0].words[1].text(), "b");
  const std::vector<TextLine> lines = segmenter.getLines();
  std::size_t l = 0;
  for (const Line& line : reading.page.lines) {
    // The index runs on across the words of a line, since the segmenter's boxes are listed by line
    // and know nothing of words.
    std::size_t g = 0;
    for (const Word& word : line.words) {
      for (const Glyph& glyph : word.glyphs) {
        const GlyphBox& box = lines[l].boxes[g++];
        EXPECT_EQ(glyph.box.left, box.left);
        EXPECT_EQ(glyph.box.right, box.right);
        EXPECT_EQ(glyph.box.top, box.top);
        // The segmenter's bottom is the last ink row, the page's is one past it: 13 becomes 14.
        // The right edge is exclusive in both and needs no shift.
        EXPECT_EQ(glyph.box.bottom, box.bottom + 1);
      }
    }
    // Catches glyphs missing from the end of a line, which the loop above would pass over
    // unnoticed.
    EXPECT_EQ(g, lines[l].boxes.size());
    ++l;
  }
}

TEST(ClassicReadingTest, ConfidenceIsTheChosenOutputAndMarginTheLeadOverTheNext) {
  struct Case {
    const char* what;
    double chosenBias, otherBias;
    const char* text;
    double confidence, margin;
  };
  // The sigmoid worked out by hand: high is about 0.90 and low about 0.10, so the clear winner
  // leads by about 0.80. In the second case every output is the low one, and the glyph becomes '~'
  // with confidence 0, not 0.10.
  const double high = 1.0 / (1.0 + std::exp(-2.2)), low = 1.0 / (1.0 + std::exp(2.2));
  const double half = 0.5;
  const Case cases[] = {
      {"a clear winner", 2.2, -2.2, "b", high, high - low},
      {"no class in the window", -2.2, -2.2, "~", 0.0, 0.0},
      // sigmoid(0) = 0.5 for every class: the first wins, by nothing.
      {"a tie", 0.0, 0.0, "a", half, 0.0},
  };
  CImage page;
  fillImage(page, 20, 20, kWhite);
  fillRect(page, 4, 4, 10, 12, kBlack);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto network = constantNetwork(1, c.chosenBias, c.otherBias);
    const ClassicReading reading = readClassicPage(page, 80, evaluatorOf(*network));
    // One block makes one line, one word and one glyph, which the indexing below relies on.
    ASSERT_EQ(reading.page.lines.size(), 1u);
    const Glyph& glyph = reading.page.lines[0].words[0].glyphs[0];
    EXPECT_EQ(glyph.text, c.text);
    EXPECT_DOUBLE_EQ(glyph.confidence, c.confidence);
    EXPECT_DOUBLE_EQ(glyph.margin, c.margin);
    // With a single glyph the word's confidence must equal the glyph's; how several are combined
    // is not tested here.
    EXPECT_DOUBLE_EQ(reading.page.lines[0].words[0].confidence, c.confidence);
  }
}

TEST(ClassicReadingTest, BlankPageReadsAsNothing) {
  CImage page;
  fillImage(page, 30, 30, kWhite);
  bool evaluated = false;
  // The evaluator only records that it was called and leaves its outputs unwritten, which will do
  // because a page without glyphs must never reach it.
  const ClassicReading reading =
      readClassicPage(page, 80, [&](const double*, int, double*) { evaluated = true; });
  EXPECT_FALSE(evaluated);
  EXPECT_EQ(reading.text, "");
  EXPECT_TRUE(reading.page.lines.empty());
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
