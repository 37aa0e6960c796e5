#include "reader/reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "image/page_images.h"
#include "reader/classic_glyph_model.h"
#include "reader/faded_bars.h"
#include "reader/faint_tails.h"
#include "reader/figure_spacing.h"
#include "reader/line_choice.h"
#include "reader/look_alikes.h"
#include "reader/mark_spacing.h"
#include "reader/page_layout.h"
#include "reader/reversed_text.h"
#include "reader/slanted_gaps.h"
#include "reader/small_quotes.h"
#include "reader/stem_gaps.h"
#include "reader/text_columns.h"
#include "reader/touching_split.h"
#include "reader/word_gaps.h"

namespace quillmark {
namespace reader {

namespace {

// How much better a glyph must read without a mark stacked on it for the mark to go.
constexpr double kMarkDoubt = 0.1;
// Glyphs with a mark stacked on a letter-sized part.
constexpr char kDottedGlyphs[] = "ij?!;:";

// Text this small (x-height in pixels) is read from the page enlarged so many times: its
// glyphs are only a few pixels tall, and binarising them larger keeps their shapes.
constexpr int kSmallXHeight = 10;
constexpr int kEnlargement = 2;
// Below this x-height twice is not enough: a letter's strokes and gaps are a pixel or
// less, and three times keeps them apart.
constexpr int kTinyXHeight = 7;
constexpr int kTinyEnlargement = 3;
// There a thin face's hairlines are under a page pixel and as light as the gaps cut open
// between letters, so the page is also cut from its ink before those cuts and at a
// lighter threshold, and a glyph another cut reads far better takes the place of the
// usual cut's pieces (line_choice.h; at twice, on 16 px pages, the other cuts gained
// little for twice the time).
// A page turned to undo its skew is resampled once more, which blurs strokes by about
// half a pixel: hairlines break and neighbours join. Turned at twice the size, the blur
// is half as wide against the strokes, so text up to this x-height is read enlarged when
// the page was turned.
constexpr int kSmallTurnedXHeight = 14;

// The x-height of most of the page's glyphs; 0 without lines.
int typicalXHeight(const PageLayout& layout) {
  std::vector<int> heights;
  for (const LayoutLine& line : layout.lines) {
    heights.insert(heights.end(), line.glyphs.size(), line.xHeight);
  }
  if (heights.empty()) return 0;
  std::nth_element(heights.begin(),
                   heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2),
                   heights.end());
  return heights[heights.size() / 2];
}

// A result read from the page enlarged `factor` times, in the page's own pixels
// (`width` x `height`): edges to the nearest pixel edge (interpolation spreads ink into a
// sliver of its neighbours), a glyph at least a pixel a side however thin it was, and
// words and lines the boxes of their glyphs again.
void shrinkBox(Box& box, int factor, int width, int height) {
  box.left = std::min((box.left + factor / 2) / factor, width - 1);
  box.top = std::min((box.top + factor / 2) / factor, height - 1);
  box.right = std::max((box.right + factor / 2) / factor, box.left + 1);
  box.bottom = std::max((box.bottom + factor / 2) / factor, box.top + 1);
}

void shrink(PageResult& result, int factor, int width, int height) {
  for (Line& line : result.lines) {
    line.baseline = (line.baseline + factor / 2) / factor;
    line.xHeight = (line.xHeight + factor / 2) / factor;
    for (Word& word : line.words) {
      for (Glyph& glyph : word.glyphs) shrinkBox(glyph.box, factor, width, height);
    }
  }
  settleBoxes(result);
}

double clamp01(double v) {
  return std::isnan(v) ? 0.0 : std::min(1.0, std::max(0.0, v));
}

// The network is trained towards 0.9 for the true class: the class read is the output
// nearest 0.9 among those strictly between 0.3 and 0.95 (as the classic decoding picks),
// so an untrained class drifting high does not win; with none there, the largest output.
// But an output of 0.95 or more wins over one the network hardly believes (under 0.5):
// a clean glyph the network is surest of must not read as the runner-up (a monospaced
// colon at 0.95 read as a } at 0.32). `second` is the largest of the other outputs.
constexpr double kAboveTarget = 0.95;
constexpr double kHardlyBelieved = 0.5;

CutReading readOutputs(const double* outputs, int count) {
  CutReading reading;
  double nearest = 1e300;
  int largest = -1;
  for (int i = 0; i < count; ++i) {
    const double v = outputs[i];
    if (std::isnan(v)) continue;
    if (v > 0.3 && v < 0.95 && std::fabs(v - 0.9) < nearest) {
      nearest = std::fabs(v - 0.9);
      reading.classIndex = i;
    }
    if (largest < 0 || v > outputs[largest]) largest = i;
  }
  if (reading.classIndex < 0) reading.classIndex = largest;
  if (reading.classIndex < 0) return reading;
  if (outputs[largest] >= kAboveTarget && outputs[reading.classIndex] < kHardlyBelieved) {
    reading.classIndex = largest;
  }
  reading.best = outputs[reading.classIndex];
  reading.second = 0.0;
  for (int i = 0; i < count; ++i) {
    if (i != reading.classIndex && !std::isnan(outputs[i]) && outputs[i] > reading.second) {
      reading.second = outputs[i];
      reading.secondIndex = i;
    }
  }
  return reading;
}

// The network's inputs and outputs of a page's batches, kept from line to line.
struct ReadingBuffers {
  std::vector<double> rows;
  std::vector<double> outputs;
};

// The output index of the class whose text is `text`; -1 when the model has none.
int classIndexOf(const GlyphModel& model, const std::string& text) {
  for (int i = 0; i < model.classCount(); ++i) {
    if (model.classText(i) == text) return i;
  }
  return -1;
}

// Whether a glyph read as `text` is an e whose bar faded. Blur takes the thin bar of an e
// first (in a serif face at 24 px it is hardly darker than the eye above it) and never
// draws one into a c, so on a blurred page, where the network can hardly tell the two
// apart, the e is the likelier. Only a near tie counts there: a c read 0.1 to 0.3 ahead of
// an e is as often a real c (C059's and URW Bookman's blurred c read so; taking every c
// under 0.7 with an e over 0.4 turned one real c in six of those it changed into an e).
constexpr double kFadedBarTie = 0.1;
constexpr double kFadedBarRunnerUp = 0.4;
// On a sharp page a real c reads an e far below it (0.1 to 0.2), but a serif e whose bar
// falls across two rows of half-tone grey (FreeSerif and Nimbus Roman at 24 px) binarises
// without it and reads as a c with the e close behind: an e over 0.45 within 0.35 of the
// c is that e.
constexpr double kSharpFadedBarTie = 0.35;
constexpr double kSharpFadedBarRunnerUp = 0.45;

bool fadedBar(const std::string& text, const CutReading& reading, const GlyphModel& model,
              bool blurred) {
  const double tie = blurred ? kFadedBarTie : kSharpFadedBarTie;
  const double runnerUp = blurred ? kFadedBarRunnerUp : kSharpFadedBarRunnerUp;
  return text == "c" && reading.secondIndex >= 0 && reading.second > runnerUp &&
         reading.best - reading.second < tie && model.classText(reading.secondIndex) == "e";
}

// Whether a glyph read as `text` with `best` on a blurred page, in `box` on `line`, is an
// i whose dot the threshold dropped (see fadedDotAbove): a stem an x-height tall on the
// baseline, no wider than kDotlessStemWidth x-heights, read as an r with less than
// kDotlessDoubt (blurred pages' dotless i's read r with 0.27 to 0.47, their r's under
// a T's bar, with grey above, 0.83 or more; the narrowest r is 0.38 x-heights wide).
constexpr double kDotlessDoubt = 0.5;
constexpr double kDotlessStemWidth = 0.45;

bool dotlessI(const std::string& text, double best, const Box& box, const LayoutLine& line,
              const GreyImage& grey) {
  const int x = line.xHeight;
  if (text != "r" || best >= kDotlessDoubt || box.width() > kDotlessStemWidth * x) return false;
  if (5 * box.height() < 4 * x || 5 * box.height() > 6 * x) return false;
  if (5 * std::abs(box.bottom - line.baseline) > x) return false;
  return fadedDotAbove(grey, box, x);
}

// A footnote's figure set above its line ('fell by 8%¹') stands where quotes do, and read
// against the line's baseline and x-line it reads as one. A glyph ending above the middle
// of the x-height, three fifths of an x-height tall or more (a quote is less), is read
// again against its own bottom and size (figures stand about four thirds of an x-height
// tall), and is the figure that reading finds with some confidence.
constexpr double kLeastRaisedFigure = 0.5;

bool raisedAboveItsLine(const Box& box, const LayoutLine& line) {
  return 2 * box.bottom <= 2 * line.baseline - line.xHeight && 5 * box.height() >= 3 * line.xHeight;
}

LayoutLine raisedLine(const Box& box, const LayoutLine& line) {
  LayoutLine own;
  own.box = line.box;
  own.baseline = box.bottom;
  own.xHeight = std::max(1, (3 * box.height() + 2) / 4);
  own.strokeWidth = line.strokeWidth;
  own.block = line.block;
  return own;
}

bool isFigure(const std::string& text) {
  return text.size() == 1 && text[0] >= '0' && text[0] <= '9';
}

// One line's glyphs as the model sees them, read in batches.
class LineReading {
 public:
  LineReading(const GlyphModel& model, int outputCount, const RowEvaluator& evaluate,
              const PreparedPage& page, const PageLayout& layout, const LayoutLine& line,
              int enlargement, ReadingBuffers& buffers)
      : model_(model),
        outputCount_(outputCount),
        evaluate_(evaluate),
        layout_(layout),
        buffers_(buffers) {
    view_.grey = &page.grey;
    view_.ink = &page.ink;
    view_.own = &own_;
    view_.baseline = line.baseline;
    view_.xHeight = line.xHeight;
    view_.enlargement = enlargement;
  }

  // The view of `cut`, valid until the next call.
  const GlyphView& view(const GlyphCut& cut) {
    own_ = cutInk(layout_, cut);
    view_.box = cut.box;
    return view_;
  }

  // Reads in one batch those of `cuts` not read yet, for readOne to find.
  void prefetch(const std::vector<GlyphCut>& cuts) {
    std::vector<GlyphCut> fresh;
    for (const GlyphCut& cut : cuts) {
      if (read_.emplace(keyOf(cut), CutReading()).second) fresh.push_back(cut);
    }
    const std::vector<CutReading> readings = read(fresh);
    for (std::size_t i = 0; i < fresh.size(); ++i) read_[keyOf(fresh[i])] = readings[i];
  }

  // One cut's reading: the one read before for the same piece of ink, else read now.
  CutReading readOne(const GlyphCut& cut) {
    Key key = keyOf(cut);
    const auto found = read_.find(key);
    if (found != read_.end()) return found->second;
    const CutReading reading = read(std::vector<GlyphCut>{cut}).front();
    read_.emplace(std::move(key), reading);
    return reading;
  }

  std::vector<CutReading> read(const std::vector<GlyphCut>& cuts) {
    const std::size_t inputs = static_cast<std::size_t>(model_.inputCount());
    // Every input and output is written before it is read: the buffers only grow.
    std::vector<double>& rows = buffers_.rows;
    std::vector<double>& outputs = buffers_.outputs;
    rows.resize(std::max(rows.size(), inputs * cuts.size()));
    outputs.resize(std::max(outputs.size(), static_cast<std::size_t>(outputCount_) * cuts.size()));
    for (std::size_t i = 0; i < cuts.size(); ++i) model_.encode(view(cuts[i]), &rows[i * inputs]);
    if (!cuts.empty()) evaluate_(rows.data(), static_cast<int>(cuts.size()), outputs.data());
    std::vector<CutReading> readings;
    const int count = std::min(model_.classCount(), outputCount_);
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      readings.push_back(readOutputs(&outputs[i * outputCount_], count));
    }
    return readings;
  }

 private:
  // What the encoding of a cut reads: its ink's components, the columns (or paths) it
  // keeps of them, its box (the line is the same for all).
  using Key = std::tuple<std::vector<int>, int, int, int, int, int, int, int, std::vector<int>, int,
                         std::vector<int>>;
  static Key keyOf(const GlyphCut& cut) {
    return Key(cut.parts, cut.fromX, cut.toX, cut.box.left, cut.box.top, cut.box.right,
               cut.box.bottom, cut.leftTop, cut.leftPath, cut.rightTop, cut.rightPath);
  }

  const GlyphModel& model_;
  int outputCount_;
  const RowEvaluator& evaluate_;
  const PageLayout& layout_;
  ReadingBuffers& buffers_;
  GreyImage own_;
  GlyphView view_;
  std::map<Key, CutReading> read_;
};

// The x-height `line`'s word gaps count in, given its glyphs as read.
int gapUnit(const GlyphModel& model, const LayoutLine& line, const std::vector<ReadCut>& glyphs) {
  std::vector<ReadGlyph> read;
  for (const ReadCut& glyph : glyphs) {
    if (glyph.reading.classIndex < 0) continue;
    read.push_back({model.classText(glyph.reading.classIndex), glyph.cut.box.height()});
  }
  return wordGapXHeight(line.xHeight, read);
}

}  // namespace

Reader::Reader(const GlyphModel& model, int outputCount, RowEvaluator evaluate)
    : model_(model), outputCount_(outputCount), evaluate_(std::move(evaluate)) {}

Reader::Reader(vadov::Network& network, const GlyphModel& model)
    : model_(model), outputCount_(network.getOutputCount()) {
  const int inputs = model.inputCount();
  const int outputs = outputCount_;
  evaluate_ = [&network, inputs, outputs](const double* in, int rows, double* out) {
    for (int r = 0; r < rows; ++r) {
      const vadov::Vector result = network.getOutput(in + static_cast<std::size_t>(r) * inputs);
      for (int o = 0; o < outputs; ++o) {
        out[static_cast<std::size_t>(r) * outputs + o] =
            o < static_cast<int>(result.size()) ? result[o] : 0.0;
      }
    }
  };
}

int readingEnlargement(const PageLayout& layout, double skewDegrees) {
  const int x = typicalXHeight(layout);
  const int below = skewDegrees != 0.0 ? kSmallTurnedXHeight : kSmallXHeight;
  if (x <= 0 || x >= below) return 1;
  return x < kTinyXHeight ? kTinyEnlargement : kEnlargement;
}

namespace {

// The layout of `page` with its blocks of light text on dark turned dark on light first.
// A block's dark ground draws the page's threshold towards it, so the letters elsewhere
// were cut too thin (an r lost its arm on a page with a dark panel): the page with its
// blocks turned is prepared again, the second time from its own letters.
// On a page read enlarged the blocks are those found at its own size (`found`, scaled):
// the enlarged page's first binarisation, its threshold drawn the same way, can miss one.
PageLayout layoutTurningReversed(PreparedPage& page, int enlargement,
                                 std::vector<BlockBounds>& found) {
  PageLayout layout = layoutPage(page.ink, enlargement);
  std::vector<BlockBounds> blocks;
  if (enlargement > 1 && !found.empty()) {
    for (const BlockBounds& b : found) {
      blocks.push_back({b.left * enlargement, b.top * enlargement, b.right * enlargement,
                        b.bottom * enlargement});
    }
  } else {
    blocks = reversedBlocks(layout);
    if (enlargement <= 1) found = blocks;
  }
  if (blocks.empty()) return layout;
  invertBlocks(page, blocks);
  PreparedPage again = preparePage(page.grey, enlargement, !page.uncutInk.empty());
  if (!again.inverted && again.ink.width() == page.ink.width() &&
      again.ink.height() == page.ink.height()) {
    page.grey = std::move(again.grey);
    page.ink = std::move(again.ink);
    page.uncutInk = std::move(again.uncutInk);
    page.lightInk = std::move(again.lightInk);
    page.blurred = again.blurred;
    page.skewDegrees += again.skewDegrees;
  }
  return layoutPage(page.ink, enlargement);
}

}  // namespace

CutPage cutPage(const GreyImage& page) {
  CutPage cut;
  cut.prepared = preparePage(page);
  std::vector<BlockBounds> blocks;
  cut.layout = layoutTurningReversed(cut.prepared, 1, blocks);
  splitTextColumns(cut.layout);
  const int factor = readingEnlargement(cut.layout, cut.prepared.skewDegrees);
  if (factor <= 1) return cut;
  GreyImage enlarged = enlargePage(page, factor);
  if (enlarged.empty()) return cut;
  cut.large = preparePage(enlarged, factor, factor >= kTinyEnlargement);
  enlarged = GreyImage();
  cut.largeLayout = layoutTurningReversed(cut.large, factor, blocks);
  splitTextColumns(cut.largeLayout);
  if (!cut.large.uncutInk.empty()) {
    cut.uncutLayout = layoutPage(cut.large.uncutInk, factor);
    splitTextColumns(cut.uncutLayout);
  }
  if (!cut.large.lightInk.empty()) {
    cut.lightLayout = layoutPage(cut.large.lightInk, factor);
    splitTextColumns(cut.lightLayout);
  }
  cut.enlargement = factor;
  return cut;
}

namespace {

// A glyph's picture kept until it is known which reading its line is taken from.
struct KeptPicture {
  int line = 0;
  int glyph = 0;
  std::unique_ptr<CImage> picture;
};

GlyphSink keepingIn(std::vector<KeptPicture>& kept) {
  return [&kept](int line, int glyph, const CImage& picture) {
    auto copy = std::make_unique<CImage>();
    if (!copy->Create(picture.GetWidth(), picture.GetHeight(), 24)) return;
    for (int y = 0; y < picture.GetHeight(); ++y) {
      for (int x = 0; x < picture.GetWidth(); ++x) copy->SetPixel(x, y, picture.GetPixel(x, y));
    }
    kept.push_back({line, glyph, std::move(copy)});
  };
}

}  // namespace

PageResult Reader::read(const GreyImage& page, int index, const GlyphSink& onGlyph,
                        PreparedPage* asRead) const {
  return read(cutPage(page), index, onGlyph, asRead);
}

PageResult Reader::read(CutPage cut, int index, const GlyphSink& onGlyph,
                        PreparedPage* asRead) const {
  PageResult result;
  if (cut.enlargement > 1) {
    const int factor = cut.enlargement;
    if (cut.large.uncutInk.empty() || cut.large.lightInk.empty()) {
      result = readLayout(cut.large, cut.largeLayout, index, onGlyph, factor);
    } else {
      // The page cut three ways: as usual, from the ink before its gaps were cut open, and
      // at the lighter threshold; the glyphs the others read far better take the place of
      // the usual cut's pieces.
      const bool keep = static_cast<bool>(onGlyph);
      std::vector<KeptPicture> kept[3];
      const PageResult opened = readLayout(cut.large, cut.largeLayout, index,
                                           keep ? keepingIn(kept[0]) : GlyphSink(), factor);
      std::swap(cut.large.ink, cut.large.uncutInk);
      const PageResult uncut = readLayout(cut.large, cut.uncutLayout, index,
                                          keep ? keepingIn(kept[1]) : GlyphSink(), factor);
      std::swap(cut.large.ink, cut.large.uncutInk);
      std::swap(cut.large.ink, cut.large.lightInk);
      const PageResult light = readLayout(cut.large, cut.lightLayout, index,
                                          keep ? keepingIn(kept[2]) : GlyphSink(), factor);
      std::swap(cut.large.ink, cut.large.lightInk);
      std::vector<std::vector<GlyphSource>> fromUncut, fromLight;
      result =
          moreConfidentGlyphs(moreConfidentGlyphs(opened, uncut, &fromUncut), light, &fromLight);
      for (std::size_t l = 0; keep && l < fromLight.size(); ++l) {
        for (std::size_t g = 0; g < fromLight[l].size(); ++g) {
          // Which reading the glyph is from, and its index among that reading's line's.
          int reading = 2, glyph = fromLight[l][g].glyph;
          if (!fromLight[l][g].second) {
            const GlyphSource& before = fromUncut[l][static_cast<std::size_t>(glyph)];
            reading = before.second ? 1 : 0;
            glyph = before.glyph;
          }
          for (const KeptPicture& picture : kept[reading]) {
            if (picture.line == static_cast<int>(l) && picture.glyph == glyph) {
              onGlyph(static_cast<int>(l), static_cast<int>(g), *picture.picture);
            }
          }
        }
      }
    }
    result.width = cut.prepared.ink.width();
    result.height = cut.prepared.ink.height();
    shrink(result, factor, result.width, result.height);
  } else {
    result = readLayout(cut.prepared, cut.layout, index, onGlyph);
  }
  if (asRead != nullptr) *asRead = std::move(cut.prepared);
  return result;
}

bool Reader::readFile(const std::string& path, std::vector<PageResult>& pages) const {
  std::vector<GreyImage> images;
  if (!loadPageImages(path, images)) return false;
  for (std::size_t i = 0; i < images.size(); ++i) {
    pages.push_back(read(images[i], static_cast<int>(i)));
    images[i] = GreyImage();
  }
  return true;
}

PageResult Reader::readPrepared(const PreparedPage& page, int index,
                                const GlyphSink& onGlyph) const {
  PageLayout layout = layoutPage(page.ink);
  splitTextColumns(layout);
  return readLayout(page, layout, index, onGlyph);
}

PageResult Reader::readLayout(const PreparedPage& page, const PageLayout& layout, int index,
                              const GlyphSink& onGlyph, int enlargement) const {
  PageResult result;
  result.index = index;
  result.width = page.ink.width();
  result.height = page.ink.height();
  const SplitRules rules = dynamic_cast<const ClassicGlyphModel*>(&model_) != nullptr
                               ? classicSplitRules()
                               : generalSplitRules();
  // Text of an x-height under 7 pixels read three times enlarged: letters a pixel apart
  // run together through a light grey the ink's columns do not show.
  SplitRules touching = rules;
  if (enlargement >= kTinyEnlargement) touching.grey = &page.grey;
  // At its own size, tightly set serif type touches through the grey of its antialiased
  // edges (an h's leg against the e after it): the ink's columns show no thin place
  // there, its grey does. Those columns are tried beside the ink's.
  if (enlargement <= 1 && dynamic_cast<const ClassicGlyphModel*>(&model_) == nullptr) {
    touching.grey = &page.grey;
    touching.greyBeside = true;
  }

  ReadingBuffers buffers;
  // Each line's glyphs and gaps first: word gaps are settled over the whole page.
  std::vector<std::vector<ReadCut>> lineGlyphs;
  std::vector<std::vector<int>> lineGaps;
  std::vector<int> xHeights;
  std::vector<std::vector<int>> lineCentres2;
  for (std::size_t l = 0; l < layout.lines.size(); ++l) {
    const LayoutLine& line = layout.lines[l];
    LineReading reading(model_, outputCount_, evaluate_, page, layout, line, enlargement, buffers);
    // A glyph with a mark stacked on it is read with and without the mark; the mark
    // stays when the glyph reads as one that has such a mark (an i), or at least about
    // as well with it as without.
    std::vector<GlyphCut> cuts = line.glyphs;
    std::vector<GlyphCut> bare;
    std::vector<std::size_t> bareOf;
    for (std::size_t g = 0; g < cuts.size(); ++g) {
      if (cuts[g].stacked.empty()) continue;
      GlyphCut without = cuts[g];
      without.parts.clear();
      for (int part : cuts[g].parts) {
        if (std::find(cuts[g].stacked.begin(), cuts[g].stacked.end(), part) ==
            cuts[g].stacked.end()) {
          without.parts.push_back(part);
        }
      }
      without.stacked.clear();
      without.box = inkBox(layout, without);
      if (without.box.empty()) continue;
      bare.push_back(without);
      bareOf.push_back(g);
    }
    std::vector<CutReading> wholes = reading.read(cuts);
    // Every later reading is of a piece, a join or a glyph without its mark, each looked up
    // among those read together beforehand.
    const CutReader readOne = [&](const GlyphCut& cut) { return reading.readOne(cut); };
    const auto takesMark = [&](int classIndex) {
      return classIndex >= 0 &&
             std::string(kDottedGlyphs).find(model_.classText(classIndex)) != std::string::npos;
    };
    std::vector<GlyphCut> ahead;
    for (std::size_t b = 0; b < bare.size(); ++b) {
      const std::size_t g = bareOf[b];
      if (takesMark(wholes[g].classIndex)) continue;
      ahead.push_back(bare[b]);
      for (GlyphCut& piece : markedSplitCandidates(layout, line, cuts[g], wholes[g], rules)) {
        ahead.push_back(std::move(piece));
      }
    }
    reading.prefetch(ahead);
    std::vector<std::vector<ReadCut>> markedPieces(cuts.size());
    for (std::size_t b = 0; b < bare.size(); ++b) {
      const std::size_t g = bareOf[b];
      // Read as a glyph that has such a mark, it keeps it.
      if (takesMark(wholes[g].classIndex)) continue;
      // Read as one without, it may be two glyphs touching, one of them dotted (li as h).
      const CutReading bareReading = reading.readOne(bare[b]);
      markedPieces[g] =
          splitMarked(layout, line, cuts[g], wholes[g], bareReading, readOne, rules, takesMark);
      if (!markedPieces[g].empty()) continue;
      if (bareReading.best > wholes[g].best + kMarkDoubt) {
        cuts[g] = bare[b];
        wholes[g] = bareReading;
      }
    }
    std::vector<GlyphCut> settled;
    std::vector<CutReading> settledReadings;
    for (std::size_t g = 0; g < cuts.size(); ++g) {
      if (markedPieces[g].empty()) {
        settled.push_back(std::move(cuts[g]));
        settledReadings.push_back(wholes[g]);
      }
      for (ReadCut& piece : markedPieces[g]) {
        settled.push_back(std::move(piece.cut));
        settledReadings.push_back(piece.reading);
      }
    }
    cuts = std::move(settled);
    wholes = std::move(settledReadings);
    const int opened = enlargement > 1 ? enlargement : 0;
    reading.prefetch(joinCandidates(layout, line, cuts, wholes, opened));
    joinBroken(layout, line, cuts, wholes, readOne, opened);
    ahead.clear();
    for (std::size_t g = 0; g < cuts.size(); ++g) {
      for (GlyphCut& piece : splitCandidates(layout, line, cuts[g], wholes[g], touching)) {
        ahead.push_back(std::move(piece));
      }
    }
    reading.prefetch(ahead);
    std::vector<ReadCut> glyphs;
    for (std::size_t g = 0; g < cuts.size(); ++g) {
      for (ReadCut& piece : splitTouching(layout, line, cuts[g], wholes[g], readOne, touching)) {
        glyphs.push_back(std::move(piece));
      }
    }
    reading.prefetch(splitPieceJoinCandidates(layout, line, cuts, glyphs, rules.sureReading));
    joinSplitPieces(layout, line, cuts, glyphs, readOne, rules.sureReading);
    // Enlarged, the grey between small letters binarises as ink and a gap loses about
    // half a pixel of the page's own: word gaps shrink towards letter gaps.
    const int allowance = enlargement / 2;
    std::vector<GlyphCut> pieces;
    for (const ReadCut& glyph : glyphs) pieces.push_back(glyph.cut);
    std::vector<int> gaps = slantedGaps(layout, line, pieces, lineSlant(layout, line, pieces));
    for (int& gap : gaps) gap += allowance;
    xHeights.push_back(gapUnit(model_, line, glyphs));
    std::vector<int> centres2;
    for (const GlyphCut& piece : pieces) centres2.push_back(piece.box.left + piece.box.right);
    // Small type's gaps beside a stem letter count narrower, unless that leaves a line that
    // split by its own spacing without a split (it would then take the page's spacing, or
    // none: a line of a short invoice read as one word).
    std::vector<std::string> texts;
    for (const ReadCut& glyph : glyphs) {
      texts.push_back(glyph.reading.classIndex >= 0 ? model_.classText(glyph.reading.classIndex)
                                                    : std::string());
    }
    std::vector<int> narrowed = gaps;
    narrowGapsBesideStems(narrowed, texts, enlargement);
    if (narrowed != gaps && (!lineWordGaps(gaps, xHeights.back(), centres2).settled ||
                             lineWordGaps(narrowed, xHeights.back(), centres2).settled)) {
      gaps = std::move(narrowed);
    }
    lineCentres2.push_back(std::move(centres2));
    lineGlyphs.push_back(std::move(glyphs));
    lineGaps.push_back(std::move(gaps));
  }
  const std::vector<std::vector<bool>> pageBreaks = pageWordGaps(lineGaps, xHeights, lineCentres2);

  // The page's e's and c's, kept to settle e's whose bar faded.
  FadedBars bars(classIndexOf(model_, "e"), classIndexOf(model_, "c"));
  std::vector<double> barInputs;
  struct BarPlace {
    std::size_t line, word, glyph;
    BarReading reading;
  };
  std::vector<BarPlace> barPlaces;

  for (std::size_t l = 0; l < layout.lines.size(); ++l) {
    const LayoutLine& line = layout.lines[l];
    LineReading reading(model_, outputCount_, evaluate_, page, layout, line, enlargement, buffers);
    const std::vector<ReadCut>& glyphs = lineGlyphs[l];
    const std::vector<bool>& breaks = pageBreaks[l];
    std::vector<Box> boxes;
    for (const ReadCut& glyph : glyphs) boxes.push_back(glyph.cut.box);
    Line text;
    text.baseline = line.baseline;
    text.xHeight = line.xHeight;
    text.block = line.block;
    text.words.emplace_back();
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
      if (g > 0 && breaks[g - 1]) text.words.emplace_back();
      const ReadCut& read = glyphs[g];
      const GlyphView& view = reading.view(read.cut);
      Glyph glyph;
      glyph.box = read.cut.box;
      glyph.text =
          read.reading.classIndex >= 0 ? model_.classText(read.reading.classIndex, view) : "~";
      glyph.confidence = clamp01(read.reading.best);
      glyph.margin = clamp01(read.reading.best - read.reading.second);
      // Small text's comma whose tail the threshold dropped, or is a pixel short, reads
      // as a period.
      if (enlargement > 1 && glyph.text == "." &&
          (faintTailBelow(page.grey, read.cut.box, enlargement) ||
           hangsBelowItsNeighbours(boxes, g, line.baseline, line.xHeight, enlargement))) {
        glyph.text = ",";
      }
      if (page.blurred && enlargement == 1 && glyph.text == "." &&
          blurredCommaHead(boxes, g, line.baseline, line.xHeight)) {
        glyph.text = ",";
      }
      if (glyph.text == "\"" &&
          isSingleTick(read.cut.box, static_cast<int>(read.cut.parts.size()), enlargement)) {
        glyph.text = "'";
      }
      if (raisedAboveItsLine(read.cut.box, line) && !isFigure(glyph.text)) {
        const LayoutLine own = raisedLine(read.cut.box, line);
        LineReading raised(model_, outputCount_, evaluate_, page, layout, own, enlargement,
                           buffers);
        const CutReading figure = raised.readOne(read.cut);
        if (figure.classIndex >= 0 && figure.best >= kLeastRaisedFigure) {
          const std::string text = model_.classText(figure.classIndex, raised.view(read.cut));
          if (isFigure(text)) {
            glyph.text = text;
            glyph.confidence = clamp01(figure.best);
            glyph.margin = clamp01(figure.best - figure.second);
          }
        }
      }
      BarReading bar;
      bar.bestIndex = read.reading.classIndex;
      bar.best = read.reading.best;
      bar.secondIndex = read.reading.secondIndex;
      bar.second = read.reading.second;
      if (bar.bestIndex >= 0 && bars.wants(bar) && glyph.text == model_.classText(bar.bestIndex)) {
        barInputs.resize(static_cast<std::size_t>(model_.inputCount()));
        model_.encode(view, barInputs.data());
        bars.add(bar, barInputs);
        barPlaces.push_back(
            {result.lines.size(), text.words.size() - 1, text.words.back().glyphs.size(), bar});
      }
      if (page.blurred && dotlessI(glyph.text, read.reading.best, read.cut.box, line, page.grey)) {
        glyph.text = "i";  // with the r's output, and no margin
        glyph.margin = 0.0;
      }
      if (fadedBar(glyph.text, read.reading, model_, page.blurred)) {
        glyph.text = "e";  // with the e's own output, and no margin over the c
        glyph.confidence = clamp01(read.reading.second);
        glyph.margin = 0.0;
      }
      text.words.back().glyphs.push_back(glyph);
      CImage picture;
      if (onGlyph && model_.glyphImage(view, picture)) {
        onGlyph(static_cast<int>(l), static_cast<int>(g), picture);
      }
    }
    result.lines.push_back(std::move(text));
  }
  // An e the page's own e's show, read as a c: the e's output, no margin over the c.
  const std::vector<int> barClasses = bars.settled();
  for (std::size_t b = 0; b < barClasses.size(); ++b) {
    const BarPlace& place = barPlaces[b];
    if (barClasses[b] == place.reading.bestIndex) continue;  // a tie's e stays too
    Glyph& glyph = result.lines[place.line].words[place.word].glyphs[place.glyph];
    glyph.text = model_.classText(barClasses[b]);
    glyph.confidence = clamp01(place.reading.second);
    glyph.margin = 0.0;
  }
  joinFigures(result);
  joinStops(result);
  settleLookAlikes(result, enlargement > 1);
  settleBoxes(result);
  return result;
}

}  // namespace reader
}  // namespace quillmark
