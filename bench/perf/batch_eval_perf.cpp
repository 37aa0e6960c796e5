// Batched evaluation alone, for profiling and for before/after runs of the batch evaluator:
// real glyphs (page_glyphs.h) through data/classic.net and through a 256-320-80 network
// trained briefly as vadov_perf trains its own, ROUNDS rounds of 20 calls each, the best and
// the middle call per glyph. Usage: batch_eval_perf [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "neuralnet/vadov.h"
#include "page_glyphs.h"

namespace {

using Clock = std::chrono::steady_clock;

// The times of one network's calls, gathered over all rounds.
struct Times {
  std::vector<double> calls;  // seconds per glyph
};

// The output buffer is allocated once, before any clock starts, so a call's time is evaluation
// only. Dividing by rows gives seconds per glyph.
void timeCalls(const vadov::BatchEvaluator& evaluator, const std::vector<double>& in, int rows,
               int calls, Times& times, double& checksum) {
  std::vector<double> out(static_cast<std::size_t>(rows) * evaluator.outputCount());
  for (int c = 0; c < calls; ++c) {
    const Clock::time_point start = Clock::now();
    evaluator.evaluate(in.data(), rows, out.data());
    times.calls.push_back(std::chrono::duration<double>(Clock::now() - start).count() / rows);
    // Reads a different output after each call, so calls must not exceed the size of out; 20 calls
    // stay within the first row of an 80-output network.
    checksum += out[c];
  }
}

double best(const Times& t) {
  return *std::min_element(t.calls.begin(), t.calls.end());
}
// Takes its argument by value because nth_element reorders it. With 200 calls it returns the
// element at index 100, the upper of the two middle ones.
double middle(Times t) {
  std::nth_element(t.calls.begin(), t.calls.begin() + t.calls.size() / 2, t.calls.end());
  return t.calls[t.calls.size() / 2];
}

std::string loadAverage() {
  // Stays "?" where the file cannot be read; otherwise the first field, the one-minute average,
  // replaces it.
  std::string average = "?";
  std::ifstream in("/proc/loadavg");
  in >> average;
  return average;
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number reads as 0 and is raised to one round, so best and middle have calls
  // to work on.
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const quillmark::bench::PageGlyphs glyphs = quillmark::bench::pageGlyphs(1000);
  if (glyphs.count == 0) {
    std::fprintf(stderr,
                 "batch_eval_perf: no glyphs: neither the example pages nor a font found\n");
    return 1;
  }
  // A network of vadov_perf's shape, trained a little on the glyphs themselves.
  vadov::setRandomSeed(1);
  vadov::MultiLayerNetwork trained(256);
  trained.addLayer(320);
  trained.addLayer(80);
  trained.connectLayer(0);
  trained.connectLayer(1);
  vadov::TrainingSet set(256, 80);
  for (int g = 0; g < std::min(80, glyphs.count); ++g) {
    const double* x = glyphs.inputs.data() + static_cast<std::size_t>(g) * 256;
    vadov::Vector target(80, 0.0);
    // The target is the glyph's position, not its character: glyph 5 is taught output 5.
    target[g % 80] = 1.0;
    set.addIOpair(vadov::Vector(x, x + 256), target);
  }
  trained.train(set, 20, 0.05, 0.5);
  std::unique_ptr<vadov::TwoLayerNetwork> classic;
  try {
    classic = std::make_unique<vadov::TwoLayerNetwork>(QUILLMARK_DATA_DIR "/classic.net");
  } catch (const vadov::Exception& e) {
    std::fprintf(stderr, "batch_eval_perf: data/classic.net: %s\n", e.what());
    return 1;
  }
  const vadov::BatchEvaluator evaluators[] = {vadov::BatchEvaluator(trained),
                                              vadov::BatchEvaluator(*classic)};
  const char* names[] = {"256-320-80 trained 20 epochs", "data/classic.net"};
  Times times[2];
  double checksum = 0.0;
  for (int r = 0; r < rounds; ++r) {
    // The networks take turns within each round, so a slow spell of the machine is likelier to
    // touch both than just one.
    for (int e = 0; e < 2; ++e)
      timeCalls(evaluators[e], glyphs.inputs, glyphs.count, 20, times[e], checksum);
  }
  std::printf("%d different glyphs a call, %d rounds of 20 calls, load average %s\n", glyphs.count,
              rounds, loadAverage().c_str());
  std::printf("| network | best us a glyph | middle |\n|---|---|---|\n");
  for (int e = 0; e < 2; ++e) {
    std::printf("| %s | %.2f | %.2f |\n", names[e], best(times[e]) * 1e6, middle(times[e]) * 1e6);
  }
  // Using the checksum in the exit status keeps the evaluations from being optimised away.
  return checksum == 12345.678 ? 1 : 0;
}
