#include "cli/glyph_samples.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "cli/sample_text.h"
#include "cli/typesetter.h"
#include "image/grey_degrade.h"

namespace quillmark {
namespace cli {

namespace {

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
  int lost = 0;
  std::string error;
};

// Otsu's threshold: the level that best splits the page's histogram in two.
int otsuThreshold(const GreyImage& image) {
  long long histogram[256] = {};
  const std::uint8_t* p = image.data();
  const std::size_t n = static_cast<std::size_t>(image.width()) * image.height();
  for (std::size_t i = 0; i < n; ++i) ++histogram[p[i]];
  double total = 0;
  for (int v = 0; v < 256; ++v) total += static_cast<double>(v) * histogram[v];
  double below = 0, belowSum = 0, best = -1;
  int threshold = 128;
  for (int v = 0; v < 256; ++v) {
    below += histogram[v];
    belowSum += static_cast<double>(v) * histogram[v];
    const double above = static_cast<double>(n) - below;
    if (below == 0 || above == 0) continue;
    const double meanBelow = belowSum / below;
    const double meanAbove = (total - belowSum) / above;
    const double between = below * above * (meanBelow - meanAbove) * (meanBelow - meanAbove);
    if (between > best) {
      best = between;
      threshold = v + 1;  // levels below it are ink
    }
  }
  return threshold;
}

// Degrades `page` in place as one print-and-scan might; a quarter of the pages stay clean.
void degradePage(GreyImage& page, SampleRandom& random, int size) {
  if (random.chance(0.25)) return;
  if (random.chance(0.25)) {
    // Grey print on tinted or dull paper, down to about 80 levels between them.
    const int paper = 190 + random.below(66);
    setContrast(page, paper, random.below(std::max(1, paper - 80)));
  }
  if (random.chance(0.35)) applyGamma(page, random.uniform(0.6, 1.7));
  if (random.chance(0.25)) {
    // Each pass spreads by about 0.7 pixels; a scan blurs about a 24th of the size.
    const double sigma = random.uniform(0.5, 1.2) * std::max(0.7, size / 24.0);
    blur(page, std::max(1, static_cast<int>(std::lround(2 * sigma * sigma))));
  }
  if (random.chance(0.3)) addNoise(page, random.uniform(3, 18), random.next());
  if (random.chance(0.25)) jpegRoundTrip(page, 25 + random.below(70));
}

void makeJob(const SampleOptions& options, const reader::GreyGridModel& model, Job& job) {
  Typesetter typesetter;
  if (!typesetter.open(options.fonts[job.font], job.size, job.error)) return;
  SampleRandom random(job.seed);
  std::vector<std::string> lines{everyClassLine(random)};
  for (int i = 0; i < options.proseLines; ++i)
    lines.push_back(proseLine(random, options.proseLength));
  for (const std::string& line : lines) {
    TypesetStyle style;
    style.penOffset = random.uniform();
    if (options.degrade) {
      style.hinting = random.chance(0.7);
      if (random.chance(0.3)) style.embolden = job.size * random.uniform(-0.03, 0.05);
    }
    TypesetPage page;
    if (!typesetter.typeset({line}, style, page, job.error)) return;
    if (options.degrade) degradePage(page.grey, random, job.size);
    const int threshold = otsuThreshold(page.grey);
    GreyImage ink(page.grey.width(), page.grey.height());
    for (int y = 0; y < ink.height(); ++y) {
      for (int x = 0; x < ink.width(); ++x) {
        if (page.grey.at(x, y) < threshold) ink.set(x, y, 0);
      }
    }
    for (const PlacedCharacter& placed : page.characters) {
      const int label = reader::GreyGridModel::classOf(placed.code);
      if (label < 0 || placed.box.empty()) continue;
      ++job.glyphs;
      // The glyph's box is its own ink after binarisation: the pixels it covered (one
      // pixel more around, for blur) that came out as ink.
      reader::Box box{placed.box.right, placed.box.bottom, placed.box.left, placed.box.top};
      const reader::Box& own = placed.box;
      for (int y = own.top - 1; y <= own.bottom; ++y) {
        for (int x = own.left - 1; x <= own.right; ++x) {
          bool covered = false;
          for (int dy = -1; dy <= 1 && !covered; ++dy) {
            for (int dx = -1; dx <= 1 && !covered; ++dx) {
              const int cx = x + dx - own.left;
              const int cy = y + dy - own.top;
              covered = cx >= 0 && cy >= 0 && cx < own.width() && cy < own.height() &&
                        placed.coverage[static_cast<std::size_t>(cy) * own.width() + cx] != 0;
            }
          }
          if (!covered || ink.at(x, y) != 0) continue;
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
      }
      if (box.empty()) {
        ++job.lost;
        continue;
      }
      reader::GlyphView view;
      view.grey = &page.grey;
      view.ink = &ink;
      view.box = box;
      view.baseline = placed.baseline;
      view.xHeight = placed.xHeight;
      if (options.degrade) {
        // A line's baseline and x-height are estimates at recognition time.
        view.baseline +=
            static_cast<int>(std::lround(random.uniform(-0.03, 0.03) * placed.xHeight));
        view.xHeight =
            std::max(1, static_cast<int>(std::lround(placed.xHeight * random.uniform(0.97, 1.03))));
      }
      Sample sample;
      sample.inputs.resize(static_cast<std::size_t>(model.inputCount()));
      model.encode(view, sample.inputs.data());
      sample.label = label;
      job.samples.push_back(std::move(sample));
    }
  }
}

}  // namespace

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
    for (Sample& sample : job.samples) samples.push_back(std::move(sample));
  }
  // Shuffled once, so that an epoch presents fonts, sizes and classes mixed.
  SampleRandom order(options.seed ^ 0x5DEECE66DULL);
  for (std::size_t i = samples.size(); i > 1; --i) {
    std::swap(samples[i - 1], samples[static_cast<std::size_t>(order.below(static_cast<int>(i)))]);
  }
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const bool held =
        options.validationEvery > 0 && i % static_cast<std::size_t>(options.validationEvery) ==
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
