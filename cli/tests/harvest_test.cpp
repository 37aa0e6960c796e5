/*
 * Renders known text to a page image, harvests labelled glyph samples from it with a truth text,
 * and checks the files written, the report and the counts. Two tests also run a recognition pass
 * over the same page and compare its dumped glyph images with the samples, pixel by pixel. The
 * page and the samples lie in the fixture's temporary folder, so numbering starts afresh for each
 * test.
 */
#include "cli/harvest.h"
#include "image/page_images.h"
#include "reader/classic_glyph_model.h"
#include "reader/reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/tests/render_fixture.h"
#include "cli/tests/temp_folder.h"
#include "engine/recognition_pass.h"
#include "engine/sample_label.h"
#include "neuralnet/two_layer_network.h"

namespace quillmark {
namespace cli {
namespace {

namespace fs = std::filesystem;
using testing_support::entryNames;

// The sizes are compared before the pixels, so the loops stay inside both images. A failed
// assertion leaves this helper only; the calling test goes on to its next comparison.
void expectSamePixels(const std::string& a, const std::string& b) {
  CImage first, second;
  ASSERT_TRUE(first.Load(a.c_str())) << a;
  ASSERT_TRUE(second.Load(b.c_str())) << b;
  ASSERT_EQ(first.GetWidth(), second.GetWidth());
  ASSERT_EQ(first.GetHeight(), second.GetHeight());
  for (int y = 0; y < first.GetHeight(); ++y) {
    for (int x = 0; x < first.GetWidth(); ++x) {
      ASSERT_EQ(first.GetPixel(x, y), second.GetPixel(x, y)) << a << " at " << x << "," << y;
    }
  }
}

class HarvestTest : public ::testing::Test {
 protected:
  // Renders `lines` in DejaVu Sans Mono into page.png.
  std::string renderPage(const std::vector<std::string>& lines) {
    // A later call in the same test overwrites page.png. Failure is reported with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    CImage image;
    renderToImage("DejaVuSansMono.ttf", 24, lines, image);
    const std::string path = folder_ / "page.png";
    EXPECT_TRUE(image.Save(path.c_str()));
    return path;
  }

  // Must stay declared before samples_, whose initializer uses it: members are initialized in the
  // order of their declaration.
  TempFolder folder_;
  fs::path samples_ = folder_.path() / "samples";
};

// Writes a label into a file name and parses it back, for every label from 0 to 79. The number is
// padded to four digits but may grow longer, as 123456 does, without disturbing the label.
TEST(SampleFileNameTest, TheCorpusReadsTheLabelBack) {
  const std::string folder = "/data/a/";
  for (int label = 0; label < 80; ++label) {
    for (int number : {0, 7, 9999, 123456}) {
      // Outside the range of labels, so a parse that sets nothing cannot pass.
      int parsed = -1;
      ASSERT_TRUE(sampleLabel(folder + sampleFileName(label, number), folder, parsed));
      EXPECT_EQ(parsed, label) << sampleFileName(label, number);
    }
  }
  EXPECT_EQ(sampleFileName(26, 7), "26_0007.bmp");
}

// A harvested sample is the glyph image recognition makes of the same box: the classic
// pass's with --classic, the reading path's otherwise.
TEST_F(HarvestTest, SamplesAreTheGlyphsRecognitionSees) {
  const std::string page = renderPage({"Ab", "c1"});
  HarvestResult result;
  std::ostringstream report;
  std::string error;
  ASSERT_TRUE(harvestPage(page, "Ab\nc1\n", samples_.string(), report, result, error, true))
      << error;
  EXPECT_EQ(report.str(), "");
  EXPECT_EQ(result.samplesWritten, 4);
  // The names come in byte order, where a digit sorts before the underscore: "26_" precedes "2_".
  // The labels are 26 for A, 1 for b, 2 for c and 52 for the digit 1.
  EXPECT_EQ(entryNames(samples_),
            (std::vector<std::string>{"1_0000.bmp", "26_0000.bmp", "2_0000.bmp", "52_0000.bmp"}));

  CImage image;
  ASSERT_TRUE(image.Load(page.c_str()));
  // Untrained, since only the dumped glyph images matter here; the text it reads is never looked
  // at.
  vadov::TwoLayerNetwork network(256, 2, 80);
  std::ostringstream text;
  const std::string dumps = folder_ / "char";
  recognizePage(image, network, text, dumps);
  // Dump names give the line, then the glyph, both from zero: "0of1" is the b of "Ab", whose label
  // is 1.
  expectSamePixels(dumps + "0of0.bmp", (samples_ / "26_0000.bmp").string());
  expectSamePixels(dumps + "0of1.bmp", (samples_ / "1_0000.bmp").string());
  expectSamePixels(dumps + "1of0.bmp", (samples_ / "2_0000.bmp").string());
  expectSamePixels(dumps + "1of1.bmp", (samples_ / "52_0000.bmp").string());
}

TEST_F(HarvestTest, ReadingPathSamplesAreTheGlyphsItReads) {
  // An i and a j: their dots are parts of their glyphs, not glyphs of their own.
  const std::string page = renderPage({"Aij", "c1?"});
  HarvestResult result;
  std::ostringstream report;
  std::string error;
  ASSERT_TRUE(harvestPage(page, "Aij\nc1?\n", samples_.string(), report, result, error)) << error;
  EXPECT_EQ(report.str(), "");
  // Were the dots glyphs of their own, the first line would have five glyphs against three
  // characters and be skipped, leaving three samples instead of six.
  EXPECT_EQ(result.samplesWritten, 6);

  std::vector<GreyImage> pages;
  ASSERT_TRUE(loadPageImages(page, pages));
  vadov::TwoLayerNetwork network(256, 2, 80);
  const reader::ClassicGlyphModel model;
  const reader::Reader reader(network, model);
  const std::string dumps = folder_ / "char";
  // The callback receives each glyph image with its line and glyph index, which become the dump's
  // file name.
  reader.read(pages.front(), 0, [&](int line, int glyph, const CImage& image) {
    EXPECT_TRUE(image.Save(glyphDumpName(dumps, line, glyph).c_str()));
  });
  expectSamePixels(dumps + "0of0.bmp", (samples_ / "26_0000.bmp").string());
  expectSamePixels(dumps + "0of1.bmp", (samples_ / "8_0000.bmp").string());
  expectSamePixels(dumps + "0of2.bmp", (samples_ / "9_0000.bmp").string());
  expectSamePixels(dumps + "1of2.bmp", (samples_ / "68_0000.bmp").string());
}

TEST_F(HarvestTest, SkipsALineWhoseCountsDiffer) {
  const std::string page = renderPage({"ab", "ba"});
  HarvestResult result;
  std::ostringstream report;
  std::string error;
  // Blank truth lines leave no text line on a page and pair with none.
  ASSERT_TRUE(harvestPage(page, "\na b c\n  \nba\n", samples_.string(), report, result, error))
      << error;
  EXPECT_EQ(report.str(),
            "line 1 (truth line 2): 2 glyphs on the page, 3 characters in the truth; "
            "nothing written for it\n");
  EXPECT_EQ(result.linesSkipped, 1);
  // A skipped line does not fail the page: "ba" still pairs with the second line and gives one
  // sample each of b and a.
  EXPECT_EQ(result.samplesWritten, 2);
  EXPECT_EQ(entryNames(samples_), (std::vector<std::string>{"0_0000.bmp", "1_0000.bmp"}));
}

TEST_F(HarvestTest, SkipsCharactersOutsideTheTable) {
  const std::string page = renderPage({"a,b"});
  HarvestResult result;
  std::ostringstream report;
  std::string error;
  ASSERT_TRUE(harvestPage(page, "a,b", samples_.string(), report, result, error)) << error;
  EXPECT_EQ(report.str(), "line 1 (truth line 1): ',' is not in the character table; skipped\n");
  EXPECT_EQ(result.charactersSkipped, 1);
  // The comma still takes its place in the pairing, so the glyph after it is labelled b and not
  // shifted.
  EXPECT_EQ(entryNames(samples_), (std::vector<std::string>{"0_0000.bmp", "1_0000.bmp"}));
}

// The truth is UTF-8: a character is counted once however many bytes it takes, a byte
// order mark is none, and characters outside the table are named by code point.
TEST_F(HarvestTest, CountsTheTruthInCharacters) {
  // Counted in bytes, the first truth would have four characters against three glyphs, and its
  // line would be skipped. The byte order mark stands in a literal of its own because the "ab"
  // after it would otherwise be read as more hex digits of the last escape.
  const struct {
    std::vector<std::string> pageLines;
    std::string truth;
    std::vector<std::string> samples;
    std::string report;
  } cases[] = {
      {{"a\u00e9b"},
       "a\u00e9b\n",
       {"0_0000.bmp", "1_0000.bmp"},
       "line 1 (truth line 1): U+00E9 '\u00e9' is not in the character table; skipped\n"},
      {{"a\u20acb"},
       "a\u20acb",
       {"0_0000.bmp", "1_0000.bmp"},
       "line 1 (truth line 1): U+20AC '\u20ac' is not in the character table; skipped\n"},
      {{"ab", "c"},
       "\xEF\xBB\xBF"
       "ab\nc\n",
       {"0_0000.bmp", "1_0000.bmp", "2_0000.bmp"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.truth);
    // Samples of the case before would stay in the listing and push the new numbers past 0000.
    fs::remove_all(samples_);
    const std::string page = renderPage(c.pageLines);
    HarvestResult result;
    std::ostringstream report;
    std::string error;
    ASSERT_TRUE(harvestPage(page, c.truth, samples_.string(), report, result, error)) << error;
    EXPECT_EQ(report.str(), c.report);
    EXPECT_EQ(result.linesSkipped, 0);
    EXPECT_EQ(entryNames(samples_), c.samples);
  }
}

// Each round writes two samples of the same label. The second goes on at 0002, so harvesting more
// pages into a folder overwrites nothing.
TEST_F(HarvestTest, NumbersOnFromSamplesAlreadyThere) {
  const std::string page = renderPage({"aa"});
  for (int round = 0; round < 2; ++round) {
    HarvestResult result;
    std::ostringstream report;
    std::string error;
    ASSERT_TRUE(harvestPage(page, "aa", samples_.string(), report, result, error)) << error;
  }
  EXPECT_EQ(entryNames(samples_),
            (std::vector<std::string>{"0_0000.bmp", "0_0001.bmp", "0_0002.bmp", "0_0003.bmp"}));
}

TEST_F(HarvestTest, WritesNothingWhenThePageCannotBePaired) {
  const std::string page = renderPage({"ab", "ba"});
  // Three ways to fail as a whole: a truth with one line too many, a page file that does not
  // exist, and one that is no image.
  const std::pair<std::string, std::string> cases[] = {
      {page, "ab\nba\nab\n"},
      {folder_ / "missing.png", "ab\nba\n"},
      {folder_ / "notes.png", "ab\nba\n"},  // text, not an image
  };
  std::FILE* notes = std::fopen((folder_ / "notes.png").c_str(), "w");
  ASSERT_NE(notes, nullptr);
  std::fputs("not an image\n", notes);
  std::fclose(notes);
  for (const auto& c : cases) {
    HarvestResult result;
    std::ostringstream report;
    std::string error;
    EXPECT_FALSE(harvestPage(c.first, c.second, samples_.string(), report, result, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(entryNames(samples_).empty());
  }
  // Unlike a wrong glyph count, which costs one line, a wrong line count refuses the page, as no
  // line can be paired with certainty.
  HarvestResult result;
  std::ostringstream report;
  std::string error;
  harvestPage(page, "ab\nba\nab\n", samples_.string(), report, result, error);
  EXPECT_EQ(error, "the page has 2 text lines, the truth has 3 non-blank lines; nothing written");
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
