#include "cli/glyph_samples.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <thread>

#include "cli/sample_text.h"
#include "cli/typesetter.h"
#include "image/grey_degrade.h"
#include "image/page_preparation.h"
#include "reader/page_layout.h"
#include "reader/reader.h"
#include "reader/touching_split.h"

namespace quillmark {
namespace cli {

namespace {

// Tightly set prose lines: their share, and the ems taken from every advance.
constexpr double kTightShare = 0.5;
// From this size up: below it the tightening is under a pixel, small text touches on
// ordinary lines already, and tight lines cost its commas (read as periods at 10-12 px).
constexpr int kSmallestTight = 14;
constexpr double kLeastTightening = 0.03;
constexpr double kMostTightening = 0.07;

struct Sample {
  vadov::Vector inputs;
  int label = 0;
};

// One font at one size: its pages' samples, kept apart so threads never share.
struct Job {
  std::size_t font = 0;
  int size = 0;
  std::uint64_t seed = 0;
  std::vector<Sample> samples;
  int glyphs = 0;
  int kept = 0;
  int lost = 0;
  int pieces = 0;
  int splitPieces = 0;
  std::string error;
};

// A scan's blur, in pixels of spread, at `size` pixels per em: about a 24th of the size.
double scanBlur(int size) {
  return std::max(0.7, size / 24.0);
}

// Blurs `page` by `sigma` pixels, and mostly adds noise, as a soft scan does.
void blurScan(GreyImage& page, SampleRandom& random, double sigma, double noiseChance) {
  // Each pass spreads by about 0.7 pixels.
  blur(page, std::max(1, static_cast<int>(std::lround(2 * sigma * sigma))));
  if (random.chance(noiseChance)) addNoise(page, random.uniform(3, 18), random.next());
}

// Degrades `page` in place as one print-and-scan might; a quarter of the pages stay clean.
// With `soft`, the page is always blurred, from half to one and a half times a scan's blur:
// a blurred serif e keeps its thin bar only as a faint grey, which the network learns
// apart from a c only where it has seen many of them.
void degradePage(GreyImage& page, SampleRandom& random, int size, bool soft) {
  if (!soft && random.chance(0.25)) return;
  if (random.chance(0.25)) {
    // Grey print on tinted or dull paper, down to about 80 levels between them.
    const int paper = 190 + random.below(66);
    setContrast(page, paper, random.below(std::max(1, paper - 80)));
  }
  if (random.chance(0.35)) applyGamma(page, random.uniform(0.6, 1.7));
  if (soft) {
    blurScan(page, random, random.uniform(0.5, 1.5) * scanBlur(size), 0.8);
  } else if (random.chance(0.25)) {
    blurScan(page, random, random.uniform(0.5, 1.2) * scanBlur(size), 0.6);
  } else if (random.chance(0.3)) {
    addNoise(page, random.uniform(3, 18), random.next());
  }
  if (random.chance(0.25)) jpegRoundTrip(page, 25 + random.below(70));
  // Preparation turns the line back; the resampling stays (and glyphs it moved too far
  // from where they were drawn are left out).
  if (random.chance(0.2)) rotate(page, random.uniform(-3.5, 3.5));
}

// Up to this size about every other line is drawn at twice the size and halved, as a page
// scanned at less than the resolution it was printed for: every hairline and gap then
// covers part of a pixel, which a page typeset at the small size itself (hinted to whole
// pixels) rarely shows, and text scaled down is read worst (measured against a line in
// four: pages halved 3.11 -> 2.96 % CER, clean 10-16 px much the same).
constexpr int kLargestHalved = 16;
constexpr double kHalvedShare = 0.5;

// A cut paired with the character it shows.
struct Pair {
  const reader::LayoutLine* line;
  const reader::GlyphCut* cut;
  std::size_t character;
  GreyImage own;
  bool ligature = false;
};

// Samples taken from the pieces of one touching cut: of glyphs, and of glyphs run together.
constexpr int kGlyphPiecesPerCut = 3;
constexpr int kMergedPiecesPerCut = 1;

// A line's baseline and x-height as drawn, and how many times the page was enlarged.
struct Geometry {
  int baseline = 0;
  int xHeight = 1;
  int enlargement = 1;
};

// A sample of no class: `cut` (with its own ink) on `line`.
void addNoClass(const PreparedPage& prepared, const Geometry& line, const reader::GlyphCut& cut,
                const GreyImage& own, const reader::GreyGridModel& model, Job& job) {
  reader::GlyphView view;
  view.grey = &prepared.grey;
  view.ink = &prepared.ink;
  view.own = &own;
  view.box = cut.box;
  view.baseline = line.baseline;
  view.xHeight = line.xHeight;
  view.enlargement = line.enlargement;
  Sample sample;
  sample.inputs.resize(static_cast<std::size_t>(model.inputCount()));
  model.encode(view, sample.inputs.data());
  sample.label = -1;
  job.samples.push_back(std::move(sample));
  ++job.pieces;
}

// Pieces of single glyphs, cut where the reader's splitting of touching glyphs would try
// them, as samples of no class: so that a glyph reads better whole than in pieces (a
// stroke of an n is no l). For about one glyph in two, at most two pieces each (more
// pieces made look-alikes and small text read worse).
void addPieces(const reader::PageLayout& layout, const PreparedPage& prepared, const Geometry& line,
               const std::vector<Pair>& pairs, const reader::GreyGridModel& model,
               SampleRandom& random, Job& job) {
  // The pieces of cuts from 1.2 x-heights at single-stroke columns, as the bundled network
  // was trained on; the reader's general rules try narrower cuts and two-stroke columns too.
  reader::SplitRules rules = reader::classicSplitRules();
  rules.twoStrokeCuts = false;
  for (const Pair& pair : pairs) {
    if (!random.chance(0.5)) continue;
    std::vector<reader::GlyphCut> tried;
    const reader::CutReader record = [&tried](const reader::GlyphCut& piece) {
      tried.push_back(piece);
      return reader::CutReading{};
    };
    reader::splitTouching(layout, *pair.line, *pair.cut, reader::CutReading{}, record, rules);
    int added = 0;
    for (std::size_t i = 0; i < tried.size() && added < 2; ++i) {
      const reader::GlyphCut& piece = tried[(i * 7 + job.samples.size()) % tried.size()];
      if (piece.box.empty() || 5 * piece.box.width() > 4 * pair.cut->box.width()) continue;
      addNoClass(prepared, line, piece, reader::cutInk(layout, piece), model, job);
      ++added;
    }
  }
}

void makeJob(const SampleOptions& options, const reader::GreyGridModel& model, Job& job) {
  Typesetter typesetter;
  if (!typesetter.open(options.fonts[job.font], job.size, job.error)) return;
  Typesetter twice;  // opened at twice the size for the first line drawn halved
  bool twiceOpen = false;
  SampleRandom random(job.seed);
  std::vector<std::string> lines{everyClassLine(random)};
  std::vector<bool> prose(lines.size(), false);
  for (int i = 0; i < options.proseLines; ++i) {
    std::string text = proseLine(random, options.proseLength);
    // Drawn either way, so that the option changes nothing else.
    const bool ligate = random.chance(0.5);
    if (options.ligatures && ligate) {
      text = setLigatures(text,
                          [&typesetter](std::uint32_t code) { return typesetter.hasGlyph(code); });
    }
    lines.push_back(std::move(text));
  }
  prose.resize(lines.size(), true);
  if (options.lookalikeLength > 0) lines.push_back(lookalikeLine(random, options.lookalikeLength));
  const std::size_t softFrom = lines.size();
  if (options.degrade) {
    for (int i = 0; i < options.softLines; ++i)
      lines.push_back(proseLine(random, options.proseLength));
  }
  prose.resize(lines.size(), false);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const std::string& line = lines[l];
    TypesetStyle style;
    style.penOffset = random.uniform();
    // Drawn either way, so that the option changes nothing else.
    const bool tight = random.chance(kTightShare);
    const double tracking = -job.size * random.uniform(kLeastTightening, kMostTightening);
    if (options.tight && prose[l] && tight && job.size >= kSmallestTight) {
      style.tracking = tracking;
    }
    if (options.degrade) {
      style.hinting = random.chance(0.7);
      if (random.chance(0.3)) style.embolden = job.size * random.uniform(-0.03, 0.05);
    }
    const bool halved =
        options.degrade && job.size <= kLargestHalved && random.chance(kHalvedShare);
    TypesetPage page;
    if (halved) {
      if (!twiceOpen && !twice.open(options.fonts[job.font], 2 * job.size, job.error)) return;
      twiceOpen = true;
      TypesetStyle largeStyle = style;
      largeStyle.embolden *= 2;  // in the large drawing's pixels
      TypesetPage large;
      if (!twice.typeset({line}, largeStyle, large, job.error)) return;
      page = halvedPage(large);
    } else if (!typesetter.typeset({line}, style, page, job.error)) {
      return;
    }
    if (options.degrade) degradePage(page.grey, random, job.size, l >= softFrom);
    // Prepared and cut as the reading path prepares and cuts a page. Every ink pixel
    // belongs to the character that covered it most when drawn; a cut is paired with a
    // character when nearly all its ink is that character's and it holds most of that
    // character's ink. A cut of touching glyphs, or a piece of a broken one, is left out.
    PreparedPage prepared = preparePage(page.grey);
    reader::PageLayout layout = reader::layoutPage(prepared.ink);
    // Small text is read from the page enlarged; so is it cut for training.
    int factor = reader::readingEnlargement(layout);
    if (factor > 1) {
      const GreyImage enlarged = enlargePage(page.grey, factor);
      if (enlarged.empty()) {
        factor = 1;
      } else {
        prepared = preparePage(enlarged, factor);
        layout = reader::layoutPage(prepared.ink);
      }
    }
    const int width = page.grey.width();
    std::vector<int> owner(static_cast<std::size_t>(width) * page.grey.height(), -1);
    std::vector<std::uint8_t> strongest(owner.size(), 0);
    for (std::size_t c = 0; c < page.characters.size(); ++c) {
      const PlacedCharacter& placed = page.characters[c];
      for (int y = placed.box.top; y < placed.box.bottom; ++y) {
        for (int x = placed.box.left; x < placed.box.right; ++x) {
          const std::uint8_t cover =
              placed.coverage[static_cast<std::size_t>(y - placed.box.top) * placed.box.width() +
                              (x - placed.box.left)];
          const std::size_t at = static_cast<std::size_t>(y) * width + x;
          if (cover > strongest[at]) {
            strongest[at] = cover;
            owner[at] = static_cast<int>(c);
          }
        }
      }
    }
    // The character owning a pixel of the page as read (enlarged `factor` times).
    const auto ownerAt = [&](int x, int y) {
      x /= factor;
      y /= factor;
      if (x < 0 || y < 0 || x >= width || y >= page.grey.height()) return -1;
      return owner[static_cast<std::size_t>(y) * width + x];
    };
    std::vector<long> inkOf(page.characters.size(), 0);
    for (int y = 0; y < prepared.ink.height(); ++y) {
      for (int x = 0; x < prepared.ink.width(); ++x) {
        const int who = ownerAt(x, y);
        if (who >= 0 && prepared.ink.at(x, y) == 0) ++inkOf[static_cast<std::size_t>(who)];
      }
    }
    // Which characters own the ink of `cut` (pixels per character) and how much ink it has.
    const auto inkVotes = [&](const reader::GlyphCut& cut, const GreyImage& own, long& total) {
      std::vector<long> votes(page.characters.size(), 0);
      total = 0;
      for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x) {
          if (own.at(x, y) != 0) continue;
          ++total;
          const int who = ownerAt(cut.box.left + x, cut.box.top + y);
          if (who >= 0) ++votes[static_cast<std::size_t>(who)];
        }
      }
      return votes;
    };
    std::vector<Pair> pairs;
    std::vector<Pair> touching;
    for (const reader::LayoutLine& cutLine : layout.lines) {
      for (const reader::GlyphCut& cut : cutLine.glyphs) {
        GreyImage own = reader::cutInk(layout, cut);
        long total = 0;
        const std::vector<long> votes = inkVotes(cut, own, total);
        const auto top = std::max_element(votes.begin(), votes.end());
        if (top == votes.end() || *top == 0) continue;
        const std::size_t character = static_cast<std::size_t>(top - votes.begin());
        if (4 * *top < 3 * total || 10 * *top < 7 * inkOf[character]) {
          // Touching glyphs: a sample of no class, so that the reader splits them.
          int holders = 0;
          for (long v : votes) holders += 4 * v >= total;
          if (options.pieces && holders >= 2 && random.chance(0.9)) {
            touching.push_back({&cutLine, &cut, 0, std::move(own)});
          }
          continue;
        }
        if (isLigature(page.characters[character].code)) {
          // Two characters in one glyph: a sample of no class, so that the reader tries it
          // in pieces (and its pieces are not taught as no class).
          if (options.pieces) touching.push_back({&cutLine, &cut, 0, std::move(own), true});
          continue;
        }
        pairs.push_back({&cutLine, &cut, character, std::move(own)});
      }
    }
    for (const PlacedCharacter& placed : page.characters) {
      if (reader::GreyGridModel::classOf(placed.code) >= 0 && !placed.box.empty()) ++job.glyphs;
    }
    // A sample of the character `placed` shown by `cut`.
    const auto addGlyph = [&](const reader::GlyphCut& cut, const GreyImage& own,
                              const PlacedCharacter& placed, int label) {
      reader::GlyphView view;
      view.grey = &prepared.grey;
      view.ink = &prepared.ink;
      view.own = &own;
      view.box = cut.box;
      view.enlargement = factor;
      // The line's baseline and x-height as drawn, a little off as a page's estimate is:
      // the reading path's estimate on a line of odd characters alone is far less sure
      // than on a page of prose, and a network trained on it learns to ignore the height.
      view.baseline =
          factor * placed.baseline +
          static_cast<int>(std::lround(random.uniform(-0.03, 0.03) * factor * placed.xHeight));
      view.xHeight = std::max(
          1, static_cast<int>(std::lround(factor * placed.xHeight * random.uniform(0.97, 1.03))));
      Sample sample;
      sample.inputs.resize(static_cast<std::size_t>(model.inputCount()));
      model.encode(view, sample.inputs.data());
      sample.label = label;
      job.samples.push_back(std::move(sample));
    };
    for (const Pair& pair : pairs) {
      const PlacedCharacter& placed = page.characters[pair.character];
      const int label = reader::GreyGridModel::classOf(placed.code);
      if (label < 0) continue;
      addGlyph(*pair.cut, pair.own, placed, label);
      ++job.kept;
    }
    if (options.pieces) {
      // Touching glyphs in the pieces the reader tries for them: a piece that is nearly
      // all of one character (an r cut from the next glyph at the tip of its arm) is that
      // character, so that the reader's right split reads with confidence; a piece of two
      // characters is no class, so that a pair read whole does not.
      for (const Pair& pair : touching) {
        if (pair.ligature) continue;
        std::vector<reader::GlyphCut> tried;
        const reader::CutReader record = [&tried](const reader::GlyphCut& piece) {
          tried.push_back(piece);
          return reader::CutReading{};
        };
        reader::splitTouching(layout, *pair.line, *pair.cut, reader::CutReading{}, record,
                              reader::generalSplitRules());
        int glyphPieces = 0;
        int mergedPieces = 0;
        for (const reader::GlyphCut& piece : tried) {
          if (piece.box.empty()) continue;
          const GreyImage own = reader::cutInk(layout, piece);
          long total = 0;
          const std::vector<long> votes = inkVotes(piece, own, total);
          if (total == 0) continue;
          std::size_t character = 0;
          const PieceKind kind = pieceKind(votes, total, inkOf, character);
          if (kind == PieceKind::glyph) {
            const std::uint32_t code = page.characters[character].code;
            const int label = reader::GreyGridModel::classOf(code);
            // Letters and figures only: a stop or a comma cut from the letter it touched
            // loses its shape to the cut (a comma's tail read as a period's dot).
            const bool alphanumeric = code < 128 && std::isalnum(static_cast<int>(code));
            if (label < 0 || !alphanumeric || glyphPieces >= kGlyphPiecesPerCut) continue;
            addGlyph(piece, own, page.characters[character], label);
            ++glyphPieces;
            ++job.splitPieces;
            continue;
          }
          if (kind == PieceKind::merged && mergedPieces < kMergedPiecesPerCut &&
              random.chance(0.5)) {
            Geometry drawn{factor * page.characters[character].baseline,
                           factor * page.characters[character].xHeight, factor};
            addNoClass(prepared, drawn, piece, own, model, job);
            ++mergedPieces;
          }
        }
      }
      Geometry drawn;
      for (const PlacedCharacter& placed : page.characters) {
        drawn = {factor * placed.baseline, factor * placed.xHeight, factor};
      }
      addPieces(layout, prepared, drawn, pairs, model, random, job);
      for (const Pair& pair : touching)
        addNoClass(prepared, drawn, *pair.cut, pair.own, model, job);
    }
  }
  job.lost = job.glyphs - job.kept;
}

}  // namespace

PieceKind pieceKind(const std::vector<long>& votes, long total, const std::vector<long>& inkOf,
                    std::size_t& character) {
  // At least these shares: of the piece's ink one character's, and of that character's ink
  // in the piece, for a glyph; of the piece's ink for each of two characters run together.
  constexpr double kOwnShare = 0.9;
  constexpr double kCharacterShare = 0.85;
  constexpr double kMergedShare = 0.25;
  const std::size_t count = std::min(votes.size(), inkOf.size());
  if (total <= 0 || count == 0) return PieceKind::fragment;
  character = static_cast<std::size_t>(
      std::max_element(votes.begin(), votes.begin() + static_cast<std::ptrdiff_t>(count)) -
      votes.begin());
  const long top = votes[character];
  if (top > 0 && top >= kOwnShare * total && top >= kCharacterShare * inkOf[character]) {
    return PieceKind::glyph;
  }
  int holders = 0;
  for (std::size_t c = 0; c < count; ++c)
    holders += votes[c] > 0 && votes[c] >= kMergedShare * total;
  return holders >= 2 ? PieceKind::merged : PieceKind::fragment;
}

vadov::Vector desiredOutputs(int index, int classCount) {
  vadov::Vector desired(static_cast<std::size_t>(classCount), 0.1);
  if (index >= 0 && index < classCount) desired[static_cast<std::size_t>(index)] = 0.9;
  return desired;
}

bool makeGlyphSamples(const SampleOptions& options, const reader::GreyGridModel& model,
                      vadov::TrainingSet& training, vadov::TrainingSet& validation,
                      SampleCounts& counts, std::string& error) {
  std::vector<Job> jobs;
  SampleRandom seeds(options.seed);
  for (std::size_t font = 0; font < options.fonts.size(); ++font) {
    for (int size : options.sizes) {
      Job job;
      job.font = font;
      job.size = size;
      job.seed = seeds.next();
      jobs.push_back(std::move(job));
    }
  }
  const int threads = std::max(1, std::min<int>(options.threads, static_cast<int>(jobs.size())));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t j = static_cast<std::size_t>(t); j < jobs.size();
           j += static_cast<std::size_t>(threads)) {
        makeJob(options, model, jobs[j]);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();

  std::vector<Sample> samples;
  counts = SampleCounts{};
  for (Job& job : jobs) {
    if (!job.error.empty()) {
      error = job.error;
      return false;
    }
    counts.glyphs += job.glyphs;
    counts.lost += job.lost;
    counts.pieces += job.pieces;
    counts.touchingPieces += job.splitPieces;
    for (Sample& sample : job.samples) samples.push_back(std::move(sample));
  }
  // Shuffled once, so that an epoch presents fonts, sizes and classes mixed.
  SampleRandom order(options.seed ^ 0x5DEECE66DULL);
  for (std::size_t i = samples.size(); i > 1; --i) {
    std::swap(samples[i - 1], samples[static_cast<std::size_t>(order.below(static_cast<int>(i)))]);
  }
  // Validation holds glyphs only: its error is the share of glyphs misread.
  std::size_t glyphs = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool glyph = samples[i].label >= 0;
    const bool held = glyph && options.validationEvery > 0 &&
                      glyphs++ % static_cast<std::size_t>(options.validationEvery) ==
                          static_cast<std::size_t>(options.validationEvery - 1);
    vadov::TrainingSet& set = held ? validation : training;
    set.addIOpair(std::move(samples[i].inputs),
                  desiredOutputs(samples[i].label, model.classCount()));
    ++(held ? counts.validation : counts.training);
    samples[i].inputs = vadov::Vector();
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark
