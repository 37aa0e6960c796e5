// quillmark train without --classic: a general-model network from fonts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/glyph_samples.h"
#include "cli/glyph_training.h"
#include "cli/output_file.h"
#include "cli/private_temp_dir.h"
#include "cli/signal_cleanup.h"
#include "cli/train_modes.h"
#include "cli/usable_cores.h"
#include "neuralnet/exception.h"
#include "reader/model_record.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

// Trains a glyph network from font files, or continues an existing one. trainGeneral checks the
// options, settles the network and its grid, and from that grid builds the model that sizes both
// sample sets. Glyphs are then made, the network is trained with a report per epoch, and the best
// one is kept in a private folder until it is copied to the target. The helpers above it turn
// option text and font lists into values and report bad input by returning false.
const char kDefaultSizes[] = "8,9,10,11,12,13,14,16,18,20,22,24,28,32,40,48";

// Splits at commas and wants each item within 4 to 200. "8,9," is accepted, as getline finds no
// further item after the last comma; an empty text gives no items and is refused. Repeated sizes
// are kept, and on failure the list may be partly filled.
bool parseSizes(const std::string& text, std::vector<int>& sizes) {
  sizes.clear();
  std::stringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    int size = 0;
    if (!parseInt(item, 4, 200, size)) return false;
    sizes.push_back(size);
  }
  return !sizes.empty();
}

// The number must use up the whole text, so "0.1x" is refused because end stops at the x. The
// range test also turns away "nan", which fails rate > 0, and "inf", which exceeds 10.
bool parseRate(const std::string& text, double& rate) {
  char* end = nullptr;
  rate = std::strtod(text.c_str(), &end);
  return !text.empty() && end == text.c_str() + text.size() && rate > 0 && rate <= 10;
}

// Font files named one per line; blank lines and '#' comments skipped.
bool readFontList(const std::string& path, std::vector<std::string>& fonts, std::string& error) {
  // Appends to the list without clearing it, so the fonts of --font and of several --fonts files
  // add up. Paths are taken as written, not relative to the list's folder.
  std::string text;
  if (!readTextFile(path, text, error)) return false;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // A '#' cuts the line wherever it stands, so a font path containing one cannot be listed.
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    // The \r lets lists with Windows line ends work. Blanks inside a path stay: "  a b.ttf # body"
    // becomes "a b.ttf".
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) continue;
    const std::size_t last = line.find_last_not_of(" \t\r");
    fonts.push_back(line.substr(first, last - first + 1));
  }
  return true;
}

// Takes a share from 0 to 1 and keeps two decimals: 0.125 gives "12.50%".
std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", share * 100);
  return text;
}

}  // namespace

// Settles everything that can fail cheaply before glyphs are made. Wrong options give a usage
// error; trouble with files, fonts or training gives a failure.
int trainGeneral(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
  const char* name = "train";
  std::string error;
  if (!parsed.positional.empty()) {
    return usageError(err, name,
                      "a folder of 16 x 16 samples trains a classic network: add --classic");
  }
  if (!parsed.has("--engine")) return usageError(err, name, "missing -e NET");
  for (const char* classic : {"--set", "--order"}) {
    if (parsed.has(classic))
      return usageError(err, name, std::string(classic) + " needs --classic");
  }
  SampleOptions samples;
  // values holds every occurrence of a repeatable option, whereas last() reads the final one,
  // which is why the single-valued options below use it.
  if (parsed.has("--font")) samples.fonts = parsed.values.at("--font");
  if (parsed.has("--fonts")) {
    for (const std::string& list : parsed.values.at("--fonts")) {
      if (!readFontList(list, samples.fonts, error)) return failure(err, name, error);
    }
  }
  // Also reached when the given lists hold nothing but comments and blank lines.
  if (samples.fonts.empty()) return usageError(err, name, "no fonts: give --font or --fonts");
  if (!parseSizes(parsed.last("--sizes", kDefaultSizes), samples.sizes)) {
    return usageError(err, name,
                      "sizes '" + parsed.last("--sizes") + "' are not 4 to 200, comma-separated");
  }
  if (parsed.has("--lines") && !parseInt(parsed.last("--lines"), 0, 1000, samples.proseLines)) {
    return usageError(err, name, "lines '" + parsed.last("--lines") + "' is not 0 to 1000");
  }
  if (parsed.has("--lookalikes") &&
      !parseInt(parsed.last("--lookalikes"), 0, 1000, samples.lookalikeLength)) {
    return usageError(err, name,
                      "lookalikes '" + parsed.last("--lookalikes") + "' is not 0 to 1000");
  }
  samples.degrade = !parsed.has("--clean");
  // Parsed as an int, hence the upper limit of 2147483647, and widened afterwards for the sample
  // options.
  int seed = 1;
  if (parsed.has("--seed") && !parseInt(parsed.last("--seed"), 0, 2147483647, seed)) {
    return usageError(err, name, "seed '" + parsed.last("--seed") + "' is not 0 to 2147483647");
  }
  samples.seed = static_cast<std::uint64_t>(seed);
  samples.threads = usableCores();
  if (parsed.has("--jobs") && !parseInt(parsed.last("--jobs"), 1, 256, samples.threads)) {
    return usageError(err, name, "jobs '" + parsed.last("--jobs") + "' is not 1 to 256");
  }
  GlyphTrainOptions training;
  if (parsed.has("--epochs") && !parseInt(parsed.last("--epochs"), 1, 1000000, training.epochs)) {
    return usageError(err, name, "epochs '" + parsed.last("--epochs") + "' is not 1 to 1000000");
  }
  if (parsed.has("--rate") && !parseRate(parsed.last("--rate"), training.learningRate)) {
    return usageError(err, name,
                      "rate '" + parsed.last("--rate") + "' is not above 0 and at most 10");
  }
  int hidden = 256;
  int grid = reader::GreyGridModel::kDefaultGrid;
  // A loaded network already has its layer sizes, so --hidden and --grid would contradict it.
  if (parsed.has("--from") && (parsed.has("--hidden") || parsed.has("--grid"))) {
    return usageError(err, name, "--from keeps the network's sizes: no --hidden or --grid");
  }
  if (parsed.has("--hidden") && !parseInt(parsed.last("--hidden"), 8, 999, hidden)) {
    return usageError(err, name, "hidden '" + parsed.last("--hidden") + "' is not 8 to 999");
  }
  if (parsed.has("--grid") && !parseInt(parsed.last("--grid"), 8, 32, grid)) {
    return usageError(err, name, "grid '" + parsed.last("--grid") + "' is not 8 to 32");
  }
  const fs::path network = parsed.last("--engine");
  std::error_code ec;
  if (network.empty() || fs::is_directory(network, ec)) {
    return failure(err, name, "'" + network.string() + "' cannot be a network file");
  }

  // Stays null unless --from loads a network; that is how a fresh one is chosen further down.
  std::unique_ptr<vadov::MultiLayerNetwork> net;
  if (parsed.has("--from")) {
    const std::string from = parsed.last("--from");
    // The constructor reports an unreadable file by throwing, which is turned into an ordinary
    // failure here.
    try {
      net = std::make_unique<vadov::MultiLayerNetwork>(from.c_str());
    } catch (const vadov::Exception& e) {
      return failure(err, name, "cannot read '" + from + "': " + e.getMessage());
    }
    reader::NetworkModel model;
    if (!reader::identifyModel(net->getInputCount(), net->getOutputCount(), net->getMetaData(),
                               model, error)) {
      return failure(err, name, "'" + from + "': " + error);
    }
    if (model.kind != reader::NetworkModel::Kind::kGreyGrid) {
      return failure(err, name,
                     "'" + from + "' is a classic network: continue it with --classic training");
    }
    // Two layers are the hidden one and the output one, the shape this training expects.
    if (net->getLayerCount() != 2) {
      return failure(err, name, "'" + from + "' does not have one hidden layer");
    }
    // Replaces the default, so the samples are made on the grid the loaded network was built for.
    grid = model.grid;
  }
  // The one model shapes the fresh network, the samples and both sets, so their input and class
  // counts agree. It must therefore come after grid is final.
  const reader::GreyGridModel model(grid);
  if (!net) net = newGlyphNetwork(model, hidden);
  // The same thread count serves making samples and training.
  net->setTrainingThreads(samples.threads);

  if (!probeTrainOutput(network.string(), error)) return failure(err, name, error);
  // A signal from here on removes every temporary and leaves NET as it was.
  setSignalNote("quillmark train: interrupted; '" + network.string() + "' not written");
  PrivateTempDir scratch;
  if (!scratch.make(error)) return failure(err, name, error);
  // The best network is kept here while training runs, and NET is replaced from it at the end.
  const std::string bestFile = scratch.file("network.net");

  const auto started = std::chrono::steady_clock::now();
  vadov::TrainingSet trainingSet(model.inputCount(), model.classCount());
  vadov::TrainingSet validationSet(model.inputCount(), model.classCount());
  SampleCounts counts;
  if (!makeGlyphSamples(samples, model, trainingSet, validationSet, counts, error)) {
    return failure(err, name, error);
  }
  // Validation glyphs alone are not enough: without training glyphs there is nothing to learn
  // from.
  if (counts.training == 0) return failure(err, name, "the fonts gave no glyphs");
  const double madeIn =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // counts.training includes the pieces, so they are subtracted: 1000 with 100 pieces prints as
  // 900 training glyphs and 100 pieces. Adding 0.5 before the cast rounds the seconds, 2.6 to 3.
  err << "made " << counts.training - counts.pieces << " training and " << counts.validation
      << " validation glyphs (" << counts.touchingPieces << " of them cut from touching ones) from "
      << samples.fonts.size() << " fonts at " << samples.sizes.size() << " sizes, and "
      << counts.pieces << " pieces of glyphs to train as no class, in "
      << static_cast<int>(madeIn + 0.5) << " s";
  if (counts.lost > 0) {
    err << " (" << counts.lost << " glyphs left out: touching, broken or lost in binarisation)";
  }
  err << "\n" << std::flush;

  // A second clock, so the time spent making glyphs does not lower the pairs per second.
  const auto trainingStarted = std::chrono::steady_clock::now();
  // The error parameter hides the outer error string. A negative value means there is no
  // validation error to show.
  training.onEpoch = [&](int done, int epochs, double error, double best) {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - trainingStarted).count();
    // An average since the start, not the last epoch's speed: 50000 pairs after 3 epochs in 10 s
    // give 15000. The test avoids dividing by zero.
    const double perSecond =
        elapsed > 0 ? static_cast<double>(counts.training) * done / elapsed : 0;
    err << "epoch " << done << "/" << epochs << ", " << static_cast<long long>(perSecond)
        << " pairs/s";
    if (error >= 0)
      err << ", validation error " << percent(error) << " (best " << percent(best) << ")";
    err << "\n" << std::flush;
  };
  GlyphTrainResult result;
  try {
    result = trainGlyphNetwork(*net, trainingSet, validationSet, training, bestFile);
  } catch (const vadov::Exception& e) {
    return failure(err, name, e.getMessage());
  }
  // Reached only when training has not thrown, so a failed run leaves NET alone.
  if (!copyToOutput(bestFile, network.string(), error)) return failure(err, name, error);
  // counts.training is printed whole here, pieces included, so it can exceed the glyph count
  // reported earlier.
  out << "trained on " << counts.training << " glyphs for " << training.epochs
      << " epochs; kept epoch " << result.bestEpoch;
  if (result.bestError >= 0) out << " (validation error " << percent(result.bestError) << ")";
  out << "; network written to " << network.string() << "\n";
  return kExitOk;
}

}  // namespace cli
}  // namespace quillmark
