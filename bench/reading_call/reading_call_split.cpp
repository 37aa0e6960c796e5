// Where the time of the reading path goes on one page (`quillmark ocr`, no --classic).
// Runs the tool on the page as a whole process, then repeats the reading path's steps in
// this process, each timed on its own: decode the page, prepare it (grey levels,
// background, binarisation, deskew), lay it out (components, lines, glyphs), and read the
// layout: encoding the glyphs, the split and join searches and the network's evaluation,
// whose time, calls and rows are counted apart. Prints one table of medians and the
// page's text digest, so that a change can be checked to read the same.
// Usage: reading_call_split TOOL NET PAGE [RUNS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cli/network_loading.h"
#include "image/page_images.h"
#include "image/page_preparation.h"
#include "reader/page_layout.h"
#include "reader/reader.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace cli = quillmark::cli;
namespace reader = quillmark::reader;

double millisecondsOf(const std::function<void()>& step) {
  const Clock::time_point start = Clock::now();
  step();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "reading_call_split: %s\n", message.c_str());
  std::exit(1);
}

// One run of the tool with its output discarded; exits on failure. Spawned rather than
// forked, so that copying this process's memory map is no part of the tool's time.
void runTool(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    fail(args[0] + " failed");
  }
}

std::string loadAverage() {
  std::string average = "?";
  std::ifstream in("/proc/loadavg");
  in >> average;
  return average;
}

// FNV-1a of the text, to compare runs of two builds.
unsigned long long digest(const std::string& text) {
  unsigned long long h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: reading_call_split TOOL NET PAGE [RUNS]\n");
    return 2;
  }
  const std::string tool = argv[1], net = argv[2], page = argv[3];
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 21;

  const cli::NetworkLoading network(net, cli::RecognitionPass::kReading, 1);
  std::string error;
  if (!network.wait(error)) fail(error);
  if (network.model() == nullptr) fail(net + " has no glyph model");
  const cli::NetworkEvaluator& evaluator = network.evaluator();
  const reader::GlyphModel& model = *network.model();

  // The evaluation as the tool makes it, timed and counted.
  double evaluating = 0;
  long calls = 0, rows = 0, singles = 0;
  const reader::Reader timedReader(
      model, evaluator.outputCount(), [&](const double* in, int count, double* out) {
        evaluating += millisecondsOf([&] { evaluator.evaluate(in, count, out); });
        ++calls;
        singles += count == 1;
        rows += count;
      });

  std::vector<double> whole, decode, prepare, layout, read, evaluate, all;
  std::string text;
  long glyphs = 0;
  for (int run = 0; run < runs; ++run) {
    whole.push_back(millisecondsOf([&] {
      runTool({tool, "ocr", "-j", "1", "-e", net, page, "-o", "/dev/null"});
    }));
    std::vector<quillmark::GreyImage> images;
    decode.push_back(millisecondsOf([&] {
      if (!quillmark::loadPageImages(page, images) || images.empty()) fail("cannot load " + page);
    }));
    quillmark::PreparedPage prepared;
    prepare.push_back(millisecondsOf([&] { prepared = quillmark::preparePage(images[0]); }));
    reader::PageLayout laidOut;
    layout.push_back(millisecondsOf([&] { laidOut = reader::layoutPage(prepared.ink); }));
    // The whole read as the tool runs it; beyond the steps above it is the layout's
    // reading (at the page's own size: a page of small text is read again enlarged).
    evaluating = 0;
    calls = rows = singles = 0;
    reader::PageResult result;
    all.push_back(millisecondsOf([&] { result = timedReader.read(images[0]); }));
    read.push_back(all.back() - prepare.back() - layout.back() - evaluating);
    evaluate.push_back(evaluating);
    text = result.text();
    glyphs = 0;
    for (const reader::Line& line : result.lines) {
      for (const reader::Word& word : line.words) glyphs += static_cast<long>(word.glyphs.size());
    }
  }

  std::printf("reading path, one page: %s, %ld glyphs read, %d runs, load average %s\n\n",
              page.c_str(), glyphs, runs, loadAverage().c_str());
  std::printf("| step | ms (median) |\n|---|---|\n");
  std::printf("| decode the page | %.2f |\n", median(decode));
  std::printf("| prepare (levels, background, binarise, deskew) | %.2f |\n", median(prepare));
  std::printf("| lay out (components, lines, glyphs) | %.2f |\n", median(layout));
  std::printf("| read the layout: encode, split and join searches | %.2f |\n", median(read));
  std::printf("| - evaluate the network (%ld calls, %ld of one row; %ld rows) | %.2f |\n", calls,
              singles, rows, median(evaluate));
  std::printf("| the reader's whole read (prepare to result) | %.2f |\n", median(all));
  std::printf("| whole call (a process, -j 1) | %.2f |\n", median(whole));
  std::printf("\ntext digest %016llx\n", digest(text));
  return text.empty() ? 1 : 0;
}
