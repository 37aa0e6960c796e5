// quillmark train: trains a network on glyphs typeset in fonts, or with --classic a new
// classic network on a folder of samples.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/output_file.h"
#include "cli/private_temp_dir.h"
#include "cli/sample_rounds.h"
#include "cli/sample_survey.h"
#include "cli/signal_cleanup.h"
#include "cli/train_modes.h"
#include "cli/train_progress.h"
#include "cli/training_error.h"
#include "cli/usable_cores.h"
#include "cli/utf8.h"
#include "engine/engine_state.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

// Parses the train command line and, for --classic, carries out the whole training of a classic
// network. trainCommand reads one option table covering both kinds of training and hands the
// result to trainClassic or trainGeneral. trainClassic goes from cheap to costly: option values,
// paths and output probes first, then a survey of the samples, a staged copy in a private folder,
// and the engine's training on that copy. The requested files are replaced after training has
// succeeded, so an earlier return leaves them as they were.
const char kHelp[] =
    "Usage: quillmark train (--font FONT | --fonts LIST)... -e NET [--from NET] [options]\n"
    "  or:  quillmark train --classic SAMPLES_DIR -e NET [options]\n"
    "\n"
    "Without --classic: trains a network of the general glyph model (grey glyph grid and\n"
    "the glyph's place on its line, the 94 printable ASCII characters), the one the reading\n"
    "path reads, on glyphs typeset in the given fonts at every size of --sizes and degraded\n"
    "as printing, scanning and JPEG degrade pages. Every tenth glyph is kept apart for\n"
    "validation; its error is printed after every epoch and NET is the network of the\n"
    "epoch with the lowest. --from continues training NET's weights as the file holds them\n"
    "(teach the bundled network a font of your own) instead of a fresh network.\n"
    "\n"
    "  -e, --engine NET   network file to write\n"
    "      --font FONT    a TrueType/OpenType/Type 1 font file (repeatable)\n"
    "      --fonts LIST   a file naming one font file per line ('#' starts a comment)\n"
    "      --from NET     continue training this network (its model and sizes are kept)\n"
    "      --sizes LIST   pixels per em, comma-separated (default 8,9,10,11,12,13,14,16,\n"
    "                     18,20,22,24,28,32,40,48)\n"
    "      --lines N      prose lines per font and size, beside one of every character\n"
    "                     (default 2)\n"
    "      --lookalikes N characters of a line of look-alikes (l I 1 | . , ' ...) per font\n"
    "                     and size (default 0, none)\n"
    "      --clean        no degradations: crisp, hinted glyphs only\n"
    "      --epochs N     epochs (1 to 1000000; default 30)\n"
    "      --hidden N     hidden neurons of a fresh network (8 to 999; default 256)\n"
    "      --grid N       grid cells a side of a fresh network (8 to 32; default 16)\n"
    "      --rate R       learning rate of the first half of the epochs (default 0.1),\n"
    "                     then half of it, the last quarter a quarter; momentum 0.5\n"
    "      --seed N       text and degradation seed (default 1)\n"
    "  -j, --jobs N       threads making samples and training (1 to 256; default: the\n"
    "                     cores here); the network is the same bit for bit for every N\n"
    "\n"
    "With --classic: trains a new 256-320-80 network on the samples in SAMPLES_DIR and\n"
    "writes it to NET, as the Windows control's Train does.\n"
    "Every file there that loads as an image is a sample; its name starts with the class\n"
    "index of its character (26_0007.bmp is an 'A'), as 'quillmark harvest' writes them.\n"
    "Training runs N epochs (default 2000) at learning rate 0.05 and momentum 0.5.\n"
    "Each epoch presents the samples in rounds (the first sample of every class, then the\n"
    "second of every class, ...; a class's samples in name order), or with --order name in\n"
    "the folder's name order, all samples of a class in a row, as the Windows control does.\n"
    "Progress goes to stderr. Ctrl-C (or SIGTERM, SIGHUP) stops training, removes every\n"
    "temporary and leaves an existing NET as it was; the exit status is then 128 + the\n"
    "signal (130 for Ctrl-C). NET (and FILE) are replaced only once complete.\n"
    "\n"
    "Options of --classic:\n"
    "  -e, --engine NET  network file to write\n"
    "      --classic     train a classic network (below)\n"
    "      --set FILE    also keep the training set, in the library's text form, in FILE\n"
    "      --epochs N    number of epochs (1 to 1000000; default 2000)\n"
    "      --order ORDER rounds (default) or name\n"
    "  -j, --jobs N      threads to train on (1 to 256; default: the cores here); the\n"
    "                    network is the same bit for bit for every N\n"
    "  -h, --help        show this help\n";

// The samples of `folder` an output would overwrite; a network kept among the samples
// (which the corpus skips, as it is no image) may be replaced.
std::vector<std::string> samplesAmong(const std::string& folder,
                                      const std::vector<std::string>& outputs) {
  // An entry is a hit when it is the same file as an output and also loads as an image: -e naming
  // 26_0007.bmp is one, -e naming an old network in the folder is not. The file comparison comes
  // first, which spares decoding the whole folder. An entry that matches both outputs is listed
  // twice.
  std::vector<std::string> hit;
  std::error_code ec;
  // Errors land in ec instead of being thrown: a folder that cannot be opened gives an empty list,
  // and a failed step ends the walk with what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().string();
    for (const std::string& output : outputs) {
      CImage sample;
      if (sameFile(entry, output) && sample.Load(entry.c_str())) hit.push_back(entry);
    }
  }
  return hit;
}

}  // namespace

// Fails now, not after the whole training, when `target` cannot be written: a temporary
// is made beside it and removed again. A device or FIFO is written in place at the end
// and not opened now (a FIFO would wait for its reader).
bool probeTrainOutput(const std::string& target, std::string& error) {
  // stat follows symbolic links, so a link to a device is treated as the device. A target that
  // does not exist yet, a regular file and a directory all go on to the probe below.
  struct stat status {};
  if (stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    return true;
  }
  // The probe is opened but not completed, and it goes out of scope on return, so an existing
  // target keeps its content.
  OutputFile probe;
  return probe.open(target, error);
}

// Returns a usage error for a wrong command line and a failure for trouble with files, samples or
// training; kExitOk comes after the outputs are in place. The signal note must be set before the
// private folder is made, so that an interruption during the long part is reported with the right
// network name.
int trainClassic(const ParsedArguments& parsed, std::ostream& out, std::ostream& err) {
  const char* name = "train";
  std::string error;
  // The parser accepts the options of both kinds of training, so one that has no meaning here is
  // refused rather than silently dropped.
  for (const char* general : {"--font", "--fonts", "--from", "--sizes", "--lines", "--lookalikes",
                              "--clean", "--hidden", "--grid", "--rate", "--seed"}) {
    if (parsed.has(general)) {
      return usageError(err, name, std::string(general) + " is not for --classic training");
    }
  }
  if (parsed.positional.size() != 1) return usageError(err, name, "expected one SAMPLES_DIR");
  if (!parsed.has("--engine")) return usageError(err, name, "missing -e NET");
  TrainOptions options;
  // parseInt stores straight into options.epochs; without --epochs the default of TrainOptions
  // stands.
  if (parsed.has("--epochs") && !parseInt(parsed.last("--epochs"), 1, 1000000, options.epochs)) {
    return usageError(err, name, "epochs '" + parsed.last("--epochs") + "' is not 1 to 1000000");
  }
  // The core count is a default that --jobs overwrites. It affects speed and not the result, as
  // the help text promises the same network for every N.
  options.threads = usableCores();
  if (parsed.has("--jobs") && !parseInt(parsed.last("--jobs"), 1, 256, options.threads)) {
    return usageError(err, name, "jobs '" + parsed.last("--jobs") + "' is not 1 to 256");
  }
  const std::string order = parsed.last("--order", "rounds");
  if (order != "rounds" && order != "name") {
    return usageError(err, name, "order '" + order + "' is neither rounds nor name");
  }
  const std::string folder = parsed.positional[0];
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return failure(err, name, "no folder '" + folder + "'");
  const fs::path network = parsed.last("--engine");
  // An empty name, as from -e "", counts as given in the check above and is caught here. The ec
  // overload keeps a file system error from being thrown.
  if (network.empty() || fs::is_directory(network, ec)) {
    return failure(err, name, "'" + network.string() + "' cannot be a network file");
  }

  const bool keepSet = parsed.has("--set");
  // Meaningful only together with keepSet, which guards each use below.
  const std::string setTarget = parsed.last("--set");
  std::vector<std::string> outputs = {network.string()};
  if (keepSet) outputs.push_back(setTarget);
  // Two collisions are ruled out: an output that is one of the samples, and --set naming the same
  // file as -e. In the second check NET plays the part of the input, so that "-e a.net --set
  // a.net" does not let one result replace the other.
  if (!checkOutputsSpareInputs(outputs, samplesAmong(folder, outputs), error) ||
      (keepSet && !checkOutputsSpareInputs({setTarget}, {network.string()}, error))) {
    return failure(err, name, error);
  }
  // Both targets are probed before the survey, as finding an unwritable one after thousands of
  // epochs would waste the run.
  if (!probeTrainOutput(network.string(), error) ||
      (keepSet && !probeTrainOutput(setTarget, error))) {
    return failure(err, name, error);
  }
  // A signal from here on removes every temporary and leaves NET as it was.
  setSignalNote("quillmark train: interrupted; '" + network.string() + "' not written");

  // Every temporary of the run lives in one private folder: the staged samples, the
  // training set and the network until it is moved into place.
  PrivateTempDir scratch;
  if (!scratch.make(error)) return failure(err, name, error);
  // The engine walks a staged copy of the usable samples: in rounds, or in name order.
  SampleSurvey survey;
  // A false return stops the command, while unusable samples come back as warnings and training
  // goes on with the rest.
  if (!surveySamples(folder, survey, error)) return failure(err, name, error);
  for (const std::string& warning : survey.warnings)
    err << "quillmark train: warning: " << warning << "\n";
  // Checked before staging, so the engine is not started on an empty folder.
  if (survey.samples.empty()) {
    return failure(err, name,
                   "no samples in '" + folder + "'; '" + network.string() + "' not written");
  }
  if (!survey.warnings.empty()) {
    err << "quillmark train: training on " << survey.samples.size() << " samples, "
        << survey.warnings.size() << " set aside\n";
  }
  EngineSettings settings;
  int staged = 0;
  settings.sampleFolder = scratch.file("staging");
  // The flag picks the order of the staged copy: true for rounds, false for name order. The
  // original folder is read and the copy is what the engine walks.
  if (!stageSamples(folder, survey.samples, settings.sampleFolder, order == "rounds", staged,
                    error)) {
    return failure(err, name, error);
  }
  // The slash is added once staging has used the plain path; the engine settings and
  // trainingError.setSamples both get the folder in this form.
  settings.sampleFolder += '/';
  // The set's path lies in the private folder even without --set; it is copied out at the end if
  // the option was given.
  settings.trainingSetFile = scratch.file("training-set.txt");
  settings.dumpPrefix = "";
  const std::string trained = scratch.file("network.net");

  // Built after the settings are filled in. Its network path is set to the scratch file, so NET
  // itself is not touched while training runs.
  EngineState state(settings);
  state.Engine = widenUtf8(trained);
  // A redrawn bar makes sense on a terminal alone, so stderr sent to a file or pipe gets plain
  // lines.
  TrainProgress progress(err, isatty(STDERR_FILENO) != 0);
  TrainingError trainingError;
  // Captures locals by reference, which is sound because they outlive the Train call below. The
  // samples are handed to trainingError at the first report, from the images the engine holds by
  // then, and the empty() test keeps later reports from handing them over again.
  options.onNetwork = [&](int done, int epochs, const vadov::MultiLayerNetwork& trainedSoFar) {
    if (trainingError.empty()) {
      trainingError.setSamples(state.sampleImages, state.samplePaths, settings.sampleFolder);
    }
    // The error is passed as a function, not a value, because measuring it is work that update
    // skips for reports it does not write.
    progress.update(done, epochs, static_cast<int>(state.sampleImages.size()),
                    [&] { return trainingError.of(trainedSoFar); });
  };
  // About a tenth of a second of training between reports.
  options.pairsPerReport = 2000;

  const HRESULT result = state.Train(options);
  // Comes before the result is looked at, so that a failure message starts on a line of its own
  // and not behind the bar.
  progress.finish();
  if (result != S_OK) {
    const std::string cause = state.lastError().empty() ? "training failed" : state.lastError();
    return failure(err, name, cause);
  }
  // A run can return S_OK and still have had no images; stopping here keeps a network trained on
  // nothing from replacing NET.
  if (state.sampleImages.empty()) {
    return failure(err, name,
                   "no samples in '" + folder + "'; '" + network.string() + "' not written");
  }
  // The training set goes out first and NET last. The || stops at the first failure, so a set that
  // cannot be written leaves NET as it was.
  if ((keepSet && !copyToOutput(settings.trainingSetFile, setTarget, error)) ||
      !copyToOutput(trained, network.string(), error)) {
    return failure(err, name, error);
  }
  out << "trained on " << state.sampleImages.size() << " samples for " << options.epochs
      << " epochs; network written to " << network.string() << "\n";
  return kExitOk;
}

// When parseCommand returns false there is nothing left to run, and status already holds the exit
// status to pass on.
int trainCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  ParsedArguments parsed;
  int status = kExitOk;
  // The last field tells whether the option takes a value, so --classic and --clean are the two
  // plain switches. The table is the union of both kinds; a misplaced option parses here and is
  // refused by the chosen kind, as --order without --classic is by trainGeneral.
  if (!parseCommand("train", args,
                    {{"-e", "--engine", true},
                     {"", "--classic", false},
                     {"", "--set", true},
                     {"", "--epochs", true},
                     {"", "--order", true},
                     {"", "--font", true},
                     {"", "--fonts", true},
                     {"", "--from", true},
                     {"", "--sizes", true},
                     {"", "--lines", true},
                     {"", "--lookalikes", true},
                     {"", "--clean", false},
                     {"", "--hidden", true},
                     {"", "--grid", true},
                     {"", "--rate", true},
                     {"", "--seed", true},
                     {"-j", "--jobs", true}},
                    kHelp, out, err, parsed, status))
    return status;
  if (parsed.has("--classic")) return trainClassic(parsed, out, err);
  return trainGeneral(parsed, out, err);
}

}  // namespace cli
}  // namespace quillmark
