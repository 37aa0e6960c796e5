// Samples for the general model and its training through the tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/glyph_samples.h"
#include "cli/glyph_training.h"
#include "cli/recognize_pages.h"
#include "cli/sample_text.h"
#include "neuralnet/fast_path.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/random_weight.h"
#include "reader/model_record.h"
#include "temp_folder.h"

namespace quillmark {
namespace cli {
namespace {

using testing_support::readFile;

const std::string kSans = std::string(QUILLMARK_FONT_DIR) + "/DejaVuSans.ttf";
const std::string kMono = std::string(QUILLMARK_FONT_DIR) + "/DejaVuSansMono.ttf";

SampleOptions smallOptions() {
  SampleOptions options;
  options.fonts = {kSans, kMono};
  options.sizes = {10, 15};
  options.proseLines = 1;
  options.proseLength = 30;
  options.seed = 7;
  return options;
}

std::vector<vadov::Vector> pairsOf(vadov::TrainingSet& set) {
  std::vector<vadov::Vector> pairs;
  vadov::Vector input, output;
  set.initialize();
  while (!set.epochOver()) {
    set.getNextPair(input, output);
    pairs.push_back(input);
    pairs.push_back(output);
  }
  return pairs;
}

// The same options give the same samples in the same order, whatever the threads; every
// class is among them; a tenth is held out for validation.
TEST(GlyphSamples, DeterministicCompleteAndSplit) {
  const reader::GreyGridModel model(16);
  std::vector<std::vector<vadov::Vector>> runs;
  for (int threads : {1, 3}) {
    SampleOptions options = smallOptions();
    // Sizes and a seed that cut every class at least once: the reading path's layout
    // often drops a backquote or a hyphen between letters, or cuts a colon's dots apart.
    options.sizes = {12, 16};
    options.seed = 13;
    options.threads = threads;
    vadov::TrainingSet training(model.inputCount(), model.classCount());
    vadov::TrainingSet validation(model.inputCount(), model.classCount());
    SampleCounts counts;
    std::string error;
    ASSERT_TRUE(makeGlyphSamples(options, model, training, validation, counts, error)) << error;
    EXPECT_EQ(counts.training, training.getSize());
    EXPECT_EQ(counts.validation, validation.getSize());
    // A tenth of the glyphs validate; pieces of glyphs only train.
    EXPECT_EQ(counts.validation, (counts.training - counts.pieces + counts.validation) / 10);
    // Glyphs cut whole, pieces of glyphs, and glyphs cut from touching ones.
    EXPECT_EQ(counts.training + counts.validation,
              counts.glyphs - counts.lost + counts.pieces + counts.touchingPieces);
    EXPECT_GT(counts.pieces, 0);
    std::vector<vadov::Vector> pairs = pairsOf(training);
    const std::vector<vadov::Vector> held = pairsOf(validation);
    std::set<int> classes;
    for (std::size_t i = 1; i < pairs.size(); i += 2) {
      classes.insert(
          static_cast<int>(std::max_element(pairs[i].begin(), pairs[i].end()) - pairs[i].begin()));
    }
    for (std::size_t i = 1; i < held.size(); i += 2) {
      classes.insert(
          static_cast<int>(std::max_element(held[i].begin(), held[i].end()) - held[i].begin()));
    }
    EXPECT_EQ(static_cast<int>(classes.size()), model.classCount());
    pairs.insert(pairs.end(), held.begin(), held.end());
    runs.push_back(pairs);
  }
  EXPECT_EQ(runs[0], runs[1]);

  SampleOptions other = smallOptions();
  other.seed = 8;
  vadov::TrainingSet training(model.inputCount(), model.classCount());
  vadov::TrainingSet validation(model.inputCount(), model.classCount());
  SampleCounts counts;
  std::string error;
  ASSERT_TRUE(makeGlyphSamples(other, model, training, validation, counts, error));
  const std::vector<vadov::Vector> otherPairs = pairsOf(training);
  const std::size_t compared = std::min(otherPairs.size(), runs[0].size());
  EXPECT_NE(std::vector<vadov::Vector>(otherPairs.begin(), otherPairs.begin() + compared),
            std::vector<vadov::Vector>(runs[0].begin(), runs[0].begin() + compared));

  other.fonts.push_back("/no/such/font.ttf");
  EXPECT_FALSE(makeGlyphSamples(other, model, training, validation, counts, error));
  EXPECT_NE(error.find("/no/such/font.ttf"), std::string::npos) << error;
}

// Soft lines are prose drawn beside the other lines, always blurred, and only where the
// pages are degraded at all: crisp pages (--clean) gain none.
TEST(GlyphSamples, SoftLinesAddBlurredProseToDegradedPagesOnly) {
  const reader::GreyGridModel model(16);
  struct Case {
    bool degrade;
    int softLines;
  };
  const Case cases[] = {{true, 0}, {true, 2}, {false, 0}, {false, 2}};
  int glyphs[4] = {};
  for (int i = 0; i < 4; ++i) {
    SampleOptions options = smallOptions();
    options.sizes = {24};
    options.degrade = cases[i].degrade;
    options.softLines = cases[i].softLines;
    vadov::TrainingSet training(model.inputCount(), model.classCount());
    vadov::TrainingSet validation(model.inputCount(), model.classCount());
    SampleCounts counts;
    std::string error;
    ASSERT_TRUE(makeGlyphSamples(options, model, training, validation, counts, error)) << error;
    glyphs[i] = counts.glyphs;
  }
  // Two prose lines of 30 characters for each of the two fonts, most of them with ink.
  EXPECT_GT(glyphs[1] - glyphs[0], 2 * 2 * 20);
  EXPECT_EQ(glyphs[3], glyphs[2]);
}

int samplesOfClass(vadov::TrainingSet& set, char character) {
  int count = 0;
  const std::vector<vadov::Vector> pairs = pairsOf(set);
  for (std::size_t i = 1; i < pairs.size(); i += 2) {
    const auto best = std::max_element(pairs[i].begin(), pairs[i].end()) - pairs[i].begin();
    if (pairs[i][static_cast<std::size_t>(best)] > 0.5 &&
        best == reader::GreyGridModel::classOf(static_cast<char32_t>(character))) {
      ++count;
    }
  }
  return count;
}

// The line of look-alikes shows l, I and 1 far more often than prose does, and set
// ligatures are no glyphs of one character.
TEST(GlyphSamples, LookalikesAndLigatures) {
  const reader::GreyGridModel model(16);
  struct Run {
    int lookalikes;
    bool ligatures;
    SampleCounts counts;
    int l = 0, capitalI = 0, one = 0;
  } runs[] = {{0, false, {}}, {400, false, {}}, {0, true, {}}};
  for (Run& run : runs) {
    SampleOptions options = smallOptions();
    options.fonts = {std::string(QUILLMARK_FONT_DIR) + "/DejaVuSerif.ttf"};
    options.sizes = {24};
    options.proseLines = 30;
    options.degrade = false;
    options.lookalikeLength = run.lookalikes;
    options.ligatures = run.ligatures;
    vadov::TrainingSet training(model.inputCount(), model.classCount());
    vadov::TrainingSet validation(model.inputCount(), model.classCount());
    std::string error;
    ASSERT_TRUE(makeGlyphSamples(options, model, training, validation, run.counts, error)) << error;
    run.l = samplesOfClass(training, 'l') + samplesOfClass(validation, 'l');
    run.capitalI = samplesOfClass(training, 'I') + samplesOfClass(validation, 'I');
    run.one = samplesOfClass(training, '1') + samplesOfClass(validation, '1');
  }
  EXPECT_GE(runs[1].l, 2 * runs[0].l);
  EXPECT_GE(runs[1].capitalI, 2 * runs[0].capitalI);
  EXPECT_GE(runs[1].one, 2 * runs[0].one);
  // The same prose: with ligatures set, fewer glyphs of one character.
  EXPECT_LT(runs[2].counts.glyphs, runs[0].counts.glyphs);
}

// Tightly set prose lines: the same text, but more glyphs touch; their cuts train as
// samples of no class instead of glyphs, and the pieces the reader would cut them into
// as the glyphs they hold.
TEST(GlyphSamples, TightlySetLinesTrainTouchingGlyphsAsNoClassAndTheirPiecesAsGlyphs) {
  const reader::GreyGridModel model(16);
  SampleCounts counts[2];
  for (bool tight : {false, true}) {
    SampleOptions options = smallOptions();
    options.fonts = {std::string(QUILLMARK_FONT_DIR) + "/DejaVuSerif.ttf"};
    options.sizes = {24};
    options.proseLines = 30;
    options.degrade = false;
    options.ligatures = false;
    options.tight = tight;
    vadov::TrainingSet training(model.inputCount(), model.classCount());
    vadov::TrainingSet validation(model.inputCount(), model.classCount());
    std::string error;
    ASSERT_TRUE(makeGlyphSamples(options, model, training, validation, counts[tight], error))
        << error;
  }
  EXPECT_EQ(counts[true].glyphs, counts[false].glyphs);
  EXPECT_GT(counts[true].lost, counts[false].lost + 20);
  EXPECT_GT(counts[true].pieces, counts[false].pieces + 20);
  EXPECT_GT(counts[true].touchingPieces, counts[false].touchingPieces + 20);
  for (const SampleCounts& c : counts) {
    EXPECT_LE(c.touchingPieces, c.training + c.validation - c.pieces);
  }
}

// A piece of touching glyphs is the glyph it holds nearly all of, two glyphs run together,
// or a fragment; votes are its ink pixels per character drawn, inkOf each character's ink.
TEST(GlyphSamples, PiecesOfTouchingGlyphsAreJudgedByWhoseInkTheyHold) {
  struct Case {
    const char* what;
    std::vector<long> votes;
    long total;
    std::vector<long> inkOf;
    PieceKind kind;
    std::size_t character;  // for a glyph or a merged piece
  };
  const std::vector<Case> cases = {
      {"all of one character", {0, 100, 0}, 100, {80, 100, 90}, PieceKind::glyph, 1},
      {"nearly all of one, a sliver of the next",
       {0, 95, 5},
       100,
       {80, 100, 90},
       PieceKind::glyph,
       1},
      {"an r without the tip of its arm", {88, 0, 0}, 90, {100, 80, 70}, PieceKind::glyph, 0},
      {"half of one character", {0, 50, 0}, 50, {80, 100, 90}, PieceKind::fragment, 0},
      {"one character and a third of the next",
       {0, 70, 30},
       100,
       {80, 70, 90},
       PieceKind::merged,
       1},
      {"two characters whole", {60, 60, 0}, 120, {60, 60, 90}, PieceKind::merged, 0},
      {"one and a crumb of the next, the first not whole",
       {0, 0, 80, 20},
       100,
       {80, 70, 120, 90},
       PieceKind::fragment,
       0},
      {"ink of no character drawn", {0, 0}, 40, {10, 10}, PieceKind::fragment, 0},
      {"no ink", {0, 0}, 0, {10, 10}, PieceKind::fragment, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::size_t character = 99;
    const PieceKind kind = pieceKind(c.votes, c.total, c.inkOf, character);
    EXPECT_EQ(kind, c.kind);
    if (kind != PieceKind::fragment) {
      EXPECT_EQ(character, c.character);
    }
  }
}

// Ligatures are set longest first, and only those the font draws.
TEST(SampleText, SetsTheLigaturesTheFontHas) {
  const auto all = [](std::uint32_t) { return true; };
  const auto onlyFi = [](std::uint32_t code) { return code == 0xFB01; };
  const auto none = [](std::uint32_t) { return false; };
  const struct {
    const char* line;
    std::function<bool(std::uint32_t)> fontHas;
    std::string set;
  } cases[] = {{"office", all,
                "o\xEF\xAC\x83"
                "ce"},
               {"fluff fifty", all,
                "\xEF\xAC\x82u\xEF\xAC\x80 \xEF\xAC\x81"
                "fty"},
               {"office", onlyFi,
                "of\xEF\xAC\x81"
                "ce"},
               {"office", none, "office"},
               {"f", all, "f"},
               {"", all, ""}};
  for (const auto& c : cases) EXPECT_EQ(setLigatures(c.line, c.fontHas), c.set) << c.line;
  EXPECT_TRUE(isLigature(0xFB00));
  EXPECT_TRUE(isLigature(0xFB04));
  EXPECT_FALSE(isLigature('f'));
  EXPECT_FALSE(isLigature(0xFB05));  // the long s-t, which training never sets
}

TEST(GlyphTraining, RateSettlesOverTheEpochs) {
  const struct {
    int epoch, epochs;
    double rate;
  } cases[] = {{1, 30, 0.1},    {15, 30, 0.1}, {16, 30, 0.05}, {22, 30, 0.05}, {23, 30, 0.025},
               {30, 30, 0.025}, {1, 1, 0.025}, {1, 2, 0.1},    {2, 2, 0.025}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(scheduledRate(0.1, c.epoch, c.epochs), c.rate) << c.epoch << "/" << c.epochs;
  }
}

class TrainToolTest : public ::testing::Test {
 protected:
  int train(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    Arguments words{"train"};
    words.insert(words.end(), args.begin(), args.end());
    return runTool(words, out_, err_);
  }
  std::string path(const char* name) const { return (folder_.path() / name).string(); }

  testing_support::TempFolder folder_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// --from continues the network the file holds: the tool's result is bit for bit the
// library's object path run on that network over the same samples.
TEST_F(TrainToolTest, FromContinuesTheSavedNetworkBitForBit) {
  const std::string first = path("first.net");
  const std::string continued = path("continued.net");
  // A fresh network's weights come from the library's generator as other tests left it:
  // seeded here, so that the run is the same in any order of tests.
  vadov::setRandomSeed(1);
  // Trained until it reads something, so that continuing it can improve on it.
  ASSERT_EQ(train({"--font", kSans, "--sizes", "10,15", "--lines", "1", "--hidden", "24",
                   "--epochs", "20", "-e", first}),
            kExitOk)
      << err_.str();

  // Three epochs on so few glyphs beat the starting network only for some draws of the
  // text and degradations, and the comparison means something only when they do (else
  // both runs keep the starting network): the object path, from the saved file, finds
  // a seed whose training improves, and the tool must then give that network exactly.
  const reader::GreyGridModel model(16);
  const std::string expected = path("expected.net");
  int seed = 0;
  for (int candidate = 1; candidate <= 40 && seed == 0; ++candidate) {
    vadov::MultiLayerNetwork net(first.c_str());
    SampleOptions options = smallOptions();
    options.fonts = {kMono};
    options.proseLength = 60;
    options.seed = candidate;
    vadov::TrainingSet training(model.inputCount(), model.classCount());
    vadov::TrainingSet validation(model.inputCount(), model.classCount());
    SampleCounts counts;
    std::string error;
    ASSERT_TRUE(makeGlyphSamples(options, model, training, validation, counts, error)) << error;
    GlyphTrainOptions settings;
    settings.epochs = 3;
    vadov::FastPath::setEnabled(false);
    const GlyphTrainResult result =
        trainGlyphNetwork(net, training, validation, settings, expected);
    vadov::FastPath::setEnabled(true);
    if (result.bestEpoch > 0) seed = candidate;
  }
  ASSERT_GT(seed, 0) << "no seed of 40 improved on the starting network in three epochs";

  ASSERT_EQ(train({"--from", first, "--font", kMono, "--sizes", "10,15", "--lines", "1", "--seed",
                   std::to_string(seed), "--epochs", "3", "-j", "2", "-e", continued}),
            kExitOk)
      << err_.str();
  EXPECT_NE(err_.str().find("validation error"), std::string::npos) << err_.str();
  // Whole files compared; their text is too long to print.
  EXPECT_TRUE(readFile(continued) == readFile(expected)) << "seed " << seed;
  EXPECT_FALSE(readFile(continued) == readFile(first));
}

// Networks --from cannot continue are refused before any work, with the reason.
TEST_F(TrainToolTest, FromRefusesOtherNetworks) {
  const std::string classic = std::string(QUILLMARK_SOURCE_DIR) + "/data/classic.net";
  const std::string net = path("out.net");
  const struct {
    std::string from;
    const char* message;
  } cases[] = {{classic, "is a classic network"}, {path("missing.net"), "cannot read"}};
  for (const auto& c : cases) {
    EXPECT_EQ(train({"--from", c.from, "--font", kSans, "-e", net}), kExitFailure);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
  }
  EXPECT_FALSE(std::filesystem::exists(net));
}

// The classic pass reads the bundled classic network and refuses a general-model one by
// name rather than feeding it 256 inputs.
TEST_F(TrainToolTest, ClassicPassReadsOnlyClassicNetworks) {
  const std::string general = path("general.net");
  ASSERT_EQ(train({"--font", kSans, "--sizes", "12", "--lines", "0", "--hidden", "8", "--epochs",
                   "1", "-e", general}),
            kExitOk)
      << err_.str();
  std::string error;
  EXPECT_EQ(loadRecognitionNetwork(general, error), nullptr);
  EXPECT_NE(error.find("is a general-model network"), std::string::npos) << error;
  error.clear();
  EXPECT_NE(loadRecognitionNetwork(std::string(QUILLMARK_SOURCE_DIR) + "/data/classic.net", error),
            nullptr)
      << error;
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
