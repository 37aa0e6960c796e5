// quillmark train: trains a new network on a folder of samples.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/sample_rounds.h"
#include "cli/train_progress.h"
#include "cli/utf8.h"
#include "engine/engine_state.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

const char kHelp[] =
    "Usage: quillmark train SAMPLES_DIR -e NET [--set FILE] [--epochs N] [--order rounds|name]\n"
    "Trains a new 256-320-80 network on the samples in SAMPLES_DIR and writes it to NET.\n"
    "Every file there that loads as an image is a sample; its name starts with the class\n"
    "index of its character (26_0007.bmp is an 'A'), as 'quillmark harvest' writes them.\n"
    "Training runs N epochs (default 2000) at learning rate 0.05 and momentum 0.5.\n"
    "Each epoch presents the samples in rounds (the first sample of every class, then the\n"
    "second of every class, ...; a class's samples in name order), or with --order name in\n"
    "the folder's name order, all samples of a class in a row, as the Windows control does.\n"
    "Progress goes to stderr. Ctrl-C stops training and leaves an existing NET as it was.\n"
    "\n"
    "Options:\n"
    "  -e, --engine NET  network file to write\n"
    "      --set FILE    also keep the training set, in the library's text form, in FILE\n"
    "      --epochs N    number of epochs (1 to 1000000; default 2000)\n"
    "      --order ORDER rounds (default) or name\n"
    "  -h, --help        show this help\n";

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) {
  interrupted = 1;
}

// Catches Ctrl-C for the length of one training run.
class InterruptGuard {
 public:
  InterruptGuard() {
    interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previous_);
  }
  ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  struct sigaction previous_ {};
};

// A name beside `target` for the network while it is written, so that `target` changes
// only by one rename once training has succeeded.
fs::path temporaryBeside(const fs::path& target, const char* what) {
  fs::path name = target;
  name += std::string(".") + what + "-" + std::to_string(getpid());
  return name;
}

}  // namespace

int trainCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  const char* name = "train";
  ParsedArguments parsed;
  int status = kExitOk;
  if (!parseCommand(name, args,
                    {{"-e", "--engine", true},
                     {"", "--set", true},
                     {"", "--epochs", true},
                     {"", "--order", true}},
                    kHelp, out, err, parsed, status))
    return status;
  std::string error;
  if (parsed.positional.size() != 1) return usageError(err, name, "expected one SAMPLES_DIR");
  if (!parsed.has("--engine")) return usageError(err, name, "missing -e NET");
  TrainOptions options;
  if (parsed.has("--epochs") && !parseInt(parsed.last("--epochs"), 1, 1000000, options.epochs)) {
    return usageError(err, name, "epochs '" + parsed.last("--epochs") + "' is not 1 to 1000000");
  }
  const std::string order = parsed.last("--order", "rounds");
  if (order != "rounds" && order != "name") {
    return usageError(err, name, "order '" + order + "' is neither rounds nor name");
  }
  const std::string folder = parsed.positional[0];
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return failure(err, name, "no folder '" + folder + "'");
  const fs::path network = parsed.last("--engine");
  if (network.empty() || fs::is_directory(network, ec)) {
    return failure(err, name, "'" + network.string() + "' cannot be a network file");
  }

  // In rounds order the engine walks a staged copy of the samples.
  static int stagings = 0;
  const fs::path staging =
      fs::temp_directory_path(ec) /
      ("quillmark-train-" + std::to_string(getpid()) + "-" + std::to_string(stagings++));
  struct StagingRemover {
    fs::path path;
    ~StagingRemover() {
      std::error_code ignored;
      if (!path.empty()) fs::remove_all(path, ignored);
    }
  } remover;
  EngineSettings settings;
  settings.sampleFolder = folder;
  if (order == "rounds") {
    int staged = 0;
    remover.path = staging;
    fs::remove_all(staging, ec);
    if (!stageSamplesInRounds(folder, staging.string(), staged, error)) {
      return failure(err, name, error);
    }
    settings.sampleFolder = staging.string();
  }
  if (settings.sampleFolder.back() != '/') settings.sampleFolder += '/';
  const fs::path partial = temporaryBeside(network, "partial");
  const bool keepSet = parsed.has("--set");
  const fs::path setFile =
      keepSet ? fs::path(parsed.last("--set"))
              : temporaryBeside(fs::temp_directory_path(ec) / "quillmark-training-set.txt", "tmp");
  settings.trainingSetFile = setFile.string();
  settings.dumpPrefix = "";

  // Fail now, not after the whole training, when the network cannot be written there.
  if (!std::ofstream(partial)) {
    return failure(err, name,
                   "cannot write '" + network.string() + "': no such folder or no access");
  }
  fs::remove(partial, ec);

  EngineState state(settings);
  state.Engine = widenUtf8(partial.string());
  TrainProgress progress(err, isatty(STDERR_FILENO) != 0);
  options.onEpoch = [&](int done, int epochs) {
    progress.update(done, epochs, static_cast<int>(state.sampleImages.size()));
  };
  options.cancelled = [] { return interrupted != 0; };
  // About a tenth of a second of training between reports.
  options.pairsPerReport = 2000;

  HRESULT result;
  {
    InterruptGuard guard;
    result = state.Train(options);
  }
  progress.finish();
  if (!keepSet) fs::remove(setFile, ec);
  if (interrupted) {
    fs::remove(partial, ec);
    return failure(err, name, "interrupted; '" + network.string() + "' not written");
  }
  if (result != S_OK) {
    fs::remove(partial, ec);
    const std::string cause = state.lastError().empty() ? "training failed" : state.lastError();
    return failure(err, name, cause);
  }
  if (state.sampleImages.empty()) {
    fs::remove(partial, ec);
    return failure(err, name,
                   "no samples in '" + folder + "'; '" + network.string() + "' not written");
  }
  fs::rename(partial, network, ec);
  if (ec) {
    const std::string cause = ec.message();
    fs::remove(partial, ec);
    return failure(err, name, "cannot write '" + network.string() + "': " + cause);
  }
  out << "trained on " << state.sampleImages.size() << " samples for " << options.epochs
      << " epochs; network written to " << network.string() << "\n";
  return kExitOk;
}

}  // namespace cli
}  // namespace quillmark
