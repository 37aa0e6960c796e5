// Glyph accuracy and recognition speed of a general-model network: glyphs typeset in each
// font at the given sizes (clean, then degraded, with a seed training never uses), the
// share misread per font, the look-alike confusions, and glyphs encoded and evaluated per
// second on one core.
//
// Usage: quillmark_glyph_model NET FONT_LIST [SIZES]   (SIZES comma-separated)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/glyph_samples.h"
#include "cli/sample_text.h"
#include "cli/typesetter.h"
#include "neuralnet/multi_layer_network.h"
#include "reader/model_record.h"

namespace {

using quillmark::cli::SampleOptions;
using quillmark::reader::GreyGridModel;

// Counts for one font in one condition, clean or degraded, or their sums over all fonts.
struct Tally {
  int glyphs = 0;
  int misread = 0;
  int lookalike = 0;  // among l I 1 . , ' | read as another of them
};

// Turns a class index into its character by adding the model's first class, then looks it up in
// the set.
bool isLookalike(int label) {
  const std::string set = "lI1.,'|";
  return set.find(static_cast<char>(GreyGridModel::kFirstClass + label)) != std::string::npos;
}

// Returns the counts of this call alone, while seconds and confusions are added to, so that they
// build up over all fonts and both conditions. If the samples cannot be made, it prints the reason
// and returns a tally of zeros, and the caller goes on to the next font.
Tally measure(vadov::MultiLayerNetwork& net, const GreyGridModel& model, const std::string& font,
              const std::vector<int>& sizes, bool degrade, double& seconds,
              std::map<std::pair<char, char>, int>& confusions) {
  SampleOptions options;
  options.fonts = {font};
  options.sizes = sizes;
  options.proseLines = 4;
  options.softLines = 0;  // the lines as every training line is degraded, no extra blurred ones
  options.degrade = degrade;
  // A fixed seed, the same for the clean and the degraded pass, keeps the figures of separate runs
  // comparable.
  options.seed = 987654321;
  options.validationEvery = 0;
  options.pieces = false;
  options.ligatures = false;    // glyphs of one character only, as this bench always measured
  options.lookalikeLength = 0;  // prose as printed
  vadov::TrainingSet set(model.inputCount(), model.classCount());
  // The sample maker fills two sets; only the first is evaluated here.
  vadov::TrainingSet none(model.inputCount(), model.classCount());
  quillmark::cli::SampleCounts counts;
  std::string error;
  Tally tally;
  if (!quillmark::cli::makeGlyphSamples(options, model, set, none, counts, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return tally;
  }
  vadov::Vector input, desired;
  set.initialize();
  // Started once the samples exist, so typesetting and degrading them are not in the time.
  const auto start = std::chrono::steady_clock::now();
  while (!set.epochOver()) {
    set.getNextPair(input, desired);
    const vadov::Vector out = net.getOutput(input);
    // The class read is the index of the largest output, the first one on a tie: outputs 0.1, 0.7,
    // 0.2 give class 1. The wanted class is found the same way from the target vector.
    const int got = static_cast<int>(std::max_element(out.begin(), out.end()) - out.begin());
    const int want =
        static_cast<int>(std::max_element(desired.begin(), desired.end()) - desired.begin());
    ++tally.glyphs;
    if (got != want) {
      ++tally.misread;
      // Counts only when both characters are in the set: l read as 1 does, l read as k does not.
      if (isLookalike(got) && isLookalike(want)) ++tally.lookalike;
      // Keyed by the true character, then the one read. Label 40 becomes 'I', as 33 + 40 = 73; a
      // pair met for the first time starts from 0.
      ++confusions[{static_cast<char>(33 + want), static_cast<char>(33 + got)}];
    }
  }
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return tally;
}

// Glyphs encoded and evaluated per second on one core: prose typeset in `font` at 16
// pixels, every glyph encoded from the page and read by the network, many times over.
double recognitionSpeed(vadov::MultiLayerNetwork& net, const GreyGridModel& model,
                        const std::string& font) {
  quillmark::cli::Typesetter typesetter;
  quillmark::cli::TypesetPage page;
  std::string error;
  // The fixed seed gives the same eight lines of prose on every run, so speeds are measured on the
  // same text.
  quillmark::cli::SampleRandom random(5);
  std::vector<std::string> lines;
  for (int i = 0; i < 8; ++i) lines.push_back(quillmark::cli::proseLine(random, 70));
  if (!typesetter.open(font, 16, error) ||
      !typesetter.typeset(lines, quillmark::cli::TypesetStyle{}, page, error)) {
    return 0;
  }
  std::vector<double> inputs(static_cast<std::size_t>(model.inputCount()));
  // One input vector serves every glyph: encode writes into it in place, so no allocation for it
  // falls inside the timed loop.
  vadov::Vector input(inputs.size());
  long glyphs = 0;
  const auto start = std::chrono::steady_clock::now();
  // The same page is read 20 times over to make the timed stretch longer.
  for (int round = 0; round < 20; ++round) {
    for (const auto& placed : page.characters) {
      // A character with an empty box has nothing to encode, so it is left out of the count.
      if (placed.box.empty()) continue;
      quillmark::reader::GlyphView view;
      view.grey = &page.grey;
      view.box = placed.box;
      view.baseline = placed.baseline;
      view.xHeight = placed.xHeight;
      model.encode(view, input.data());
      const vadov::Vector out = net.getOutput(input);
      glyphs += out.empty() ? 0 : 1;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The floor of a nanosecond keeps the division defined if the clock shows no time passed.
  return glyphs / std::max(1e-9, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s NET FONT_LIST [SIZES]\n", argv[0]);
    return 2;
  }
  vadov::MultiLayerNetwork net(argv[1]);
  quillmark::reader::NetworkModel kind;
  std::string error;
  // The kind is looked at only once identifyModel has succeeded, as the second test is skipped
  // otherwise. The grid it holds then shapes the model that encodes the samples.
  if (!quillmark::reader::identifyModel(net.getInputCount(), net.getOutputCount(),
                                        net.getMetaData(), kind, error) ||
      kind.kind != quillmark::reader::NetworkModel::Kind::kGreyGrid) {
    std::fprintf(stderr, "not a general-model network: %s\n", error.c_str());
    return 1;
  }
  const GreyGridModel model(kind.grid);
  std::vector<std::string> fonts;
  std::ifstream list(argv[2]);
  for (std::string line; std::getline(list, line);) {
    // One font a line; empty lines and lines starting with # are skipped.
    if (!line.empty() && line[0] != '#') fonts.push_back(line);
  }
  std::vector<int> sizes{8, 10, 12, 16, 20, 28, 40, 48};
  if (argc > 3) {
    // Sizes given on the command line replace the default ones rather than add to them: "12,16"
    // leaves just 12 and 16.
    sizes.clear();
    std::stringstream items(argv[3]);
    for (std::string item; std::getline(items, item, ',');) sizes.push_back(std::stoi(item));
  }
  std::printf(
      "| font | clean glyphs | clean misread | degraded misread | look-alike confusions |\n");
  std::printf("|---|---|---|---|---|\n");
  Tally clean, degraded;
  double seconds = 0;
  std::map<std::pair<char, char>, int> confusions;
  for (const std::string& font : fonts) {
    const Tally c = measure(net, model, font, sizes, false, seconds, confusions);
    const Tally d = measure(net, model, font, sizes, true, seconds, confusions);
    // Keeps the file name after the last slash. Without a slash find_last_of gives npos, and npos
    // + 1 wraps to 0, so the whole string is kept.
    const std::string name = font.substr(font.find_last_of('/') + 1);
    std::printf("| %s | %d | %.2f%% | %.2f%% | %.2f%% |\n", name.c_str(), c.glyphs,
                100.0 * c.misread / std::max(1, c.glyphs),
                100.0 * d.misread / std::max(1, d.glyphs),
                100.0 * (c.lookalike + d.lookalike) / std::max(1, c.glyphs + d.glyphs));
    // The last row is built from summed counts, so a font with more glyphs weighs more than in a
    // mean of the percentages.
    clean.glyphs += c.glyphs;
    clean.misread += c.misread;
    clean.lookalike += c.lookalike;
    degraded.glyphs += d.glyphs;
    degraded.misread += d.misread;
    degraded.lookalike += d.lookalike;
  }
  std::printf(
      "| all | %d | %.2f%% | %.2f%% | %.2f%% |\n", clean.glyphs,
      100.0 * clean.misread / std::max(1, clean.glyphs),
      100.0 * degraded.misread / std::max(1, degraded.glyphs),
      100.0 * (clean.lookalike + degraded.lookalike) / std::max(1, clean.glyphs + degraded.glyphs));
  std::printf("\nevaluation: %.0f glyphs/s on one core (network only)\n",
              (clean.glyphs + degraded.glyphs) / std::max(1e-9, seconds));
  if (!fonts.empty()) {
    std::printf("encoding and evaluation: %.0f glyphs/s on one core (%s, 16 px)\n",
                recognitionSpeed(net, model, fonts[0]),
                fonts[0].substr(fonts[0].find_last_of('/') + 1).c_str());
  }
  // The count comes first in each entry, so that plain pair comparison sorts by it.
  std::vector<std::pair<int, std::pair<char, char>>> top;
  for (const auto& c : confusions) top.push_back({c.second, c.first});
  // Sorting through reverse iterators puts the largest count first; equal counts fall in
  // descending order of their characters.
  std::sort(top.rbegin(), top.rend());
  std::printf("most common confusions (true -> read):");
  for (std::size_t i = 0; i < top.size() && i < 15; ++i) {
    std::printf(" %c->%c %d", top[i].second.first, top[i].second.second, top[i].first);
  }
  std::printf("\n");
  return 0;
}
