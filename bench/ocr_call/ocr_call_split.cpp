// Where the time of a one-page `quillmark ocr --classic` call goes. Runs the tool on the
// page as a whole process (the figure a user sees), times the tool's start alone (a call
// that only prints its usage), then repeats the call's steps in this process, each timed
// on its own: load the network (read straight into the evaluator, as the tool reads a file
// in the writer's layout; and through the library's objects: the reader, the tool's check
// of the links, packing, freeing them), decode the page, segment it, scale and
// encode its glyphs, evaluate the network on them, the rest of the reading (outputs to
// characters, words and boxes) and write the text. Prints one table of medians.
// Usage: ocr_call_split TOOL NET PAGE [RUNS]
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
#include <memory>
#include <string>
#include <vector>

#include "cli/network_evaluator.h"
#include "cli/page_formats.h"
#include "cli/page_readers.h"
#include "cli/recognize_pages.h"
#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"
#include "engine/page_segmenter.h"
#include "image/cimage.h"
#include "neuralnet/evaluator_file.h"
#include "neuralnet/two_layer_network.h"
#include "reader/classic_reading.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace cli = quillmark::cli;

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
      WEXITSTATUS(status) > 2) {
    std::fprintf(stderr, "ocr_call_split: %s failed\n", args[0].c_str());
    std::exit(1);
  }
}

std::string loadAverage() {
  std::string average = "?";
  std::ifstream in("/proc/loadavg");
  in >> average;
  return average;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "ocr_call_split: %s\n", message.c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: ocr_call_split TOOL NET PAGE [RUNS]\n");
    return 2;
  }
  const std::string tool = argv[1], net = argv[2], page = argv[3];
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 21;
  const std::string output = "/dev/null";

  std::vector<double> whole, start, straight, read, check, pack, load, decode, segment, scale,
      evaluate, rest, write, release;
  std::size_t glyphs = 0;
  std::string text;
  for (int run = 0; run < runs; ++run) {
    whole.push_back(millisecondsOf([&] {
      runTool({tool, "ocr", "--classic", "-e", net, page, "-o", output});
    }));
    start.push_back(millisecondsOf([&] { runTool({tool, "--help"}); }));

    // The tool's load: the file read straight into the evaluator, with the tool's checks.
    // Then the load of a file in another layout step by step: the library's reader, the
    // tool's check of the links, packing for evaluation; the network objects are freed once
    // packed.
    straight.push_back(millisecondsOf([&] {
      vadov::EvaluatorFile file;
      std::string why;
      if (cli::readRecognitionEvaluator(net, why, cli::RecognitionPass::kClassic, file) !=
          cli::EvaluatorRead::kRead) {
        fail("the network is not read straight into an evaluator: " + why);
      }
      const cli::NetworkEvaluator evaluator(std::move(file.evaluator));
    }));
    std::unique_ptr<vadov::TwoLayerNetwork> network;
    read.push_back(millisecondsOf([&] { network.reset(new vadov::TwoLayerNetwork(net.c_str())); }));
    std::string error;
    bool connected = false;
    check.push_back(millisecondsOf([&] { connected = cli::checkFullyConnected(*network, error); }));
    if (!connected) fail(error);
    std::unique_ptr<cli::NetworkEvaluator> evaluator;
    pack.push_back(millisecondsOf(
        [&] { evaluator = std::make_unique<cli::NetworkEvaluator>(std::move(network)); }));
    std::unique_ptr<vadov::TwoLayerNetwork> spare = evaluator->takeSpareNetwork();
    release.push_back(millisecondsOf([&] { spare.reset(); }));
    load.push_back(read.back() + check.back() + pack.back());

    quillmark::CImage image;
    decode.push_back(millisecondsOf([&] {
      if (!image.Load(page.c_str())) fail("cannot load " + page);
    }));
    quillmark::PageSegmenter segmenter;
    segment.push_back(millisecondsOf([&] {
      segmenter.image = &image;
      segmenter.segment();
    }));
    // The reader's steps one by one on the boxes found, then the reader as the tool runs
    // it: what it spends beyond them is the rest (outputs to characters, words, boxes).
    std::vector<double> inputs;
    glyphs = 0;
    scale.push_back(millisecondsOf([&] {
      quillmark::CImage glyph;
      for (const quillmark::TextLine& line : segmenter.lines) {
        for (const quillmark::GlyphBox& box : line.boxes) {
          quillmark::scaleGlyph(image, box, glyph);
          const vadov::Vector encoded = quillmark::GlyphEncoder(glyph);
          inputs.insert(inputs.end(), encoded.begin(), encoded.end());
          ++glyphs;
        }
      }
    }));
    std::vector<double> outputs(glyphs * static_cast<std::size_t>(evaluator->outputCount()));
    evaluate.push_back(millisecondsOf(
        [&] { evaluator->evaluate(inputs.data(), static_cast<int>(glyphs), outputs.data()); }));
    const cli::PageReadFunction readPage = cli::classicPageReader(*evaluator);
    cli::PageText result;
    rest.push_back(millisecondsOf([&] { result = readPage(image, {}); }) - segment.back() -
                   scale.back() - evaluate.back());
    write.push_back(millisecondsOf([&] {
      std::ofstream out(output, std::ios::binary);
      out << result.text << "\f";
    }));
    text = result.text;
  }

  const double steps = median(start) + median(straight) + median(decode) + median(segment) +
                       median(scale) + median(evaluate) + median(rest) + median(write);
  std::printf("one-page ocr --classic: %s, %zu glyphs, %d runs, load average %s\n\n", page.c_str(),
              glyphs, runs, loadAverage().c_str());
  std::printf(
      "Steps one after the other on one thread; the call itself loads the network\n"
      "beside the page and shares a page's glyphs among the threads left idle.\n\n");
  std::printf("| step | ms (median) |\n|---|---|\n");
  std::printf("| start (the tool printing its usage) | %.2f |\n", median(start));
  std::printf("| load the network (read straight into the evaluator) | %.2f |\n", median(straight));
  std::printf("| decode the page | %.2f |\n", median(decode));
  std::printf("| segment | %.2f |\n", median(segment));
  std::printf("| scale and encode the glyphs | %.2f |\n", median(scale));
  std::printf("| evaluate the network | %.2f |\n", median(evaluate));
  std::printf("| the rest of recognising | %.2f |\n", median(rest));
  std::printf("| write | %.2f |\n", median(write));
  std::printf("| sum of the steps | %.2f |\n", steps);
  std::printf("| whole call (a process) | %.2f |\n", median(whole));
  std::printf("| a file in another layout: load through the network | %.2f |\n", median(load));
  std::printf("| - the library's reader | %.2f |\n", median(read));
  std::printf("| - the tool's checks | %.2f |\n", median(check));
  std::printf("| - packing for evaluation | %.2f |\n", median(pack));
  std::printf("| - then freeing the network objects | %.2f |\n", median(release));
  return text.empty() ? 1 : 0;
}
