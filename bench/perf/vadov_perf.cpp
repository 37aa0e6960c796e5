// Training and evaluation speed of a 256-320-80 network on 80 pairs: the object path, the
// fast path on 1, 2, 4 and 8 threads (and on 8 whose shares stay even whatever the speed of
// their processors, on 8 whose strips stay in their layers' storage rather than in memory
// of each thread's own, on 8 that all move their copies of the rows above in the sweep over
// them, on 8 that move no weights while they wait to sum the next pair over them, and on 8
// as at first once more after those) and FANN's
// double-precision incremental training, evaluation one glyph a call and batched, plus the network
// file reader and writer. Prints one table. "--quick" skips the full 2000-epoch runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "neuralnet/fast_path.h"
#include "neuralnet/fast_path_kernel.h"
#include "neuralnet/training_team.h"
#include "neuralnet/vadov.h"
#include "page_glyphs.h"

#if defined(QUILLMARK_HAVE_FANN)
#include <doublefann.h>
#endif

namespace {

constexpr int kInputs = 256;
constexpr int kHidden = 320;
constexpr int kOutputs = 80;
constexpr int kPairs = 80;
constexpr double kLearningRate = 0.05;
constexpr double kMomentum = 0.5;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Glyph-like pairs: 0/1 inputs as the glyph encoder makes them, one output per class.
struct Pairs {
  std::vector<vadov::Vector> inputs;
  std::vector<vadov::Vector> outputs;
};

Pairs makePairs() {
  Pairs pairs;
  std::uint32_t state = 12345;
  for (int p = 0; p < kPairs; ++p) {
    vadov::Vector in(kInputs);
    for (double& x : in) {
      state = state * 1664525u + 1013904223u;
      x = (state >> 28) < 11 ? 1.0 : 0.0;  // about 70% background
    }
    vadov::Vector out(kOutputs, 0.0);
    out[p % kOutputs] = 1.0;
    pairs.inputs.push_back(in);
    pairs.outputs.push_back(out);
  }
  return pairs;
}

std::unique_ptr<vadov::TrainingSet> makeSet(const Pairs& pairs) {
  auto set = std::make_unique<vadov::TrainingSet>(kInputs, kOutputs);
  for (int p = 0; p < kPairs; ++p) set->addIOpair(pairs.inputs[p], pairs.outputs[p]);
  return set;
}

std::unique_ptr<vadov::MultiLayerNetwork> makeNetwork() {
  vadov::setRandomSeed(1);
  auto net = std::make_unique<vadov::MultiLayerNetwork>(kInputs);
  net->addLayer(kHidden);
  net->addLayer(kOutputs);
  net->connectLayer(0);
  net->connectLayer(1);
  return net;
}

// Seconds per presentation of `epochs` epochs over the 80 pairs.
double timeTraining(vadov::MultiLayerNetwork& net, vadov::TrainingSet& set, int epochs, bool fast,
                    int threads = 1) {
  vadov::FastPath::setEnabled(fast);
  net.setTrainingThreads(threads);
  const Clock::time_point start = Clock::now();
  net.train(set, epochs, kLearningRate, kMomentum);
  const double seconds = secondsSince(start);
  vadov::FastPath::setEnabled(true);
  return seconds / (static_cast<double>(epochs) * kPairs);
}

double timeEvaluation(vadov::MultiLayerNetwork& net, const Pairs& pairs, int count, bool fast,
                      double& checksum) {
  vadov::FastPath::setEnabled(fast);
  net.getOutput(pairs.inputs[0]);  // warm up (the fast path packs here)
  const Clock::time_point start = Clock::now();
  for (int e = 0; e < count; ++e) checksum += net.getOutput(pairs.inputs[e % kPairs])[e % kOutputs];
  const double seconds = secondsSince(start);
  vadov::FastPath::setEnabled(true);
  return seconds / count;
}

// Seconds per glyph of one BatchEvaluator call on a page of real glyphs: all different, or
// the first 80 of them over and over to 1000, as a page repeats its letters. The best of 100
// calls: on a busy machine fewer leave the figure to whichever call ran beside the least other
// work.
double timeBatchEvaluation(const vadov::BatchEvaluator& evaluator,
                           const quillmark::bench::PageGlyphs& glyphs, bool repeated,
                           double& checksum) {
  if (glyphs.count == 0) return 0.0;  // no page found: the rows are left out
  std::vector<double> in;
  int rows = glyphs.count;
  if (repeated) {
    rows = 1000;
    const int kinds = std::min(kPairs, glyphs.count);
    for (int g = 0; g < rows; ++g) {
      const auto from = glyphs.inputs.begin() + static_cast<std::ptrdiff_t>(g % kinds) * kInputs;
      in.insert(in.end(), from, from + kInputs);
    }
  } else {
    in = glyphs.inputs;
  }
  std::vector<double> out(static_cast<std::size_t>(rows) * evaluator.outputCount());
  double best = 1e9;
  for (int turn = 0; turn < 100; ++turn) {
    const Clock::time_point start = Clock::now();
    evaluator.evaluate(in.data(), rows, out.data());
    best = std::min(best, secondsSince(start) / rows);
    checksum += out[turn];
  }
  return best;
}

// What the glyphs ask of a network: the mean number of inputs of 1 a glyph, and the share of
// activations after the input layer at which the logistic function is 1 exactly (so that
// its exp could be left out), and the largest activation.
struct GlyphLoad {
  double ones = 0.0;
  double saturated = 0.0;
  double largest = -HUGE_VAL;
};

GlyphLoad glyphLoad(const vadov::MultiLayerNetwork& net,
                    const quillmark::bench::PageGlyphs& glyphs) {
  GlyphLoad load;
  long ones = 0, saturated = 0, activations = 0;
  for (int g = 0; g < glyphs.count; ++g) {
    const double* x = glyphs.inputs.data() + static_cast<std::size_t>(g) * kInputs;
    std::vector<double> values(x, x + kInputs);
    for (double v : values) ones += v == 1.0;
    for (int l = 1; l <= net.getLayerCount(); ++l) {
      const vadov::Layer* layer = net.getLayer(l);
      std::vector<double> next(layer->getSize());
      for (int j = 0; j < layer->getSize(); ++j) {
        auto* neuron = static_cast<const vadov::SimpleNeuron*>(layer->getNeuron(j));
        std::vector<int> labels;
        std::vector<double> weights;
        neuron->getWeights(labels, weights);
        double a = 0.0;
        for (std::size_t i = 0; i < weights.size(); ++i) a = a + weights[i] * values[i];
        a += neuron->getBias();
        saturated += 1.0 + std::exp(-a) == 1.0;
        load.largest = std::max(load.largest, a);
        ++activations;
        next[j] = 1.0 / (1.0 + std::exp(-a));
      }
      values = next;
    }
  }
  load.ones = glyphs.count > 0 ? static_cast<double>(ones) / glyphs.count : 0.0;
  load.saturated = activations > 0 ? static_cast<double>(saturated) / activations : 0.0;
  return load;
}

// Seconds per glyph of the exp calls alone that any bit-exact evaluation of the network makes:
// one per neuron after the input layer (400), on activations of a trained network's range.
double timeExpPerGlyph(double& checksum) {
  constexpr int kGlyphs = 1000;
  constexpr int kPerGlyph = kHidden + kOutputs;
  std::vector<double> activations(static_cast<std::size_t>(kGlyphs) * kPerGlyph);
  std::uint32_t state = 777;
  for (double& a : activations) {
    state = state * 1664525u + 1013904223u;
    a = (static_cast<double>(state >> 8) / (1 << 24) - 0.5) * 16.0;
  }
  std::vector<double> values(activations.size());
  double best = 1e9;
  for (int turn = 0; turn < 50; ++turn) {
    const Clock::time_point start = Clock::now();
    for (std::size_t k = 0; k < activations.size(); ++k) values[k] = std::exp(-activations[k]);
    best = std::min(best, secondsSince(start) / kGlyphs);
    checksum += values[turn];
  }
  return best;
}

// Every weight and bias of two networks of this shape, compared bit for bit.
bool sameNetwork(const vadov::MultiLayerNetwork& a, const vadov::MultiLayerNetwork& b) {
  std::vector<int> labelsA, labelsB;
  std::vector<double> weightsA, weightsB;
  for (int l = 1; l <= a.getLayerCount(); ++l) {
    const vadov::Layer* la = a.getLayer(l);
    const vadov::Layer* lb = b.getLayer(l);
    for (int j = 0; j < la->getSize(); ++j) {
      auto* na = static_cast<vadov::SimpleNeuron*>(la->getNeuron(j));
      auto* nb = static_cast<vadov::SimpleNeuron*>(lb->getNeuron(j));
      na->getWeights(labelsA, weightsA);
      nb->getWeights(labelsB, weightsB);
      if (labelsA != labelsB) return false;
      if (std::memcmp(weightsA.data(), weightsB.data(), weightsA.size() * sizeof(double)) != 0) {
        return false;
      }
      const double biasA = na->getBias();
      const double biasB = nb->getBias();
      if (std::memcmp(&biasA, &biasB, sizeof biasA) != 0) return false;
    }
  }
  return true;
}

#if defined(QUILLMARK_HAVE_FANN)
double timeFann(const Pairs& pairs, int epochs) {
  struct fann* ann = fann_create_standard(3, kInputs, kHidden, kOutputs);
  fann_set_activation_function_hidden(ann, FANN_SIGMOID);
  fann_set_activation_function_output(ann, FANN_SIGMOID);
  // FANN's sigmoid is 1 / (1 + exp(-2 s x)): steepness 0.5 is the plain logistic function.
  fann_set_activation_steepness_hidden(ann, 0.5);
  fann_set_activation_steepness_output(ann, 0.5);
  fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
  fann_set_learning_rate(ann, static_cast<float>(kLearningRate));
  fann_set_learning_momentum(ann, static_cast<float>(kMomentum));
  fann_randomize_weights(ann, -0.5, 0.5);
  std::vector<std::vector<fann_type>> in(kPairs), out(kPairs);
  for (int p = 0; p < kPairs; ++p) {
    in[p].assign(pairs.inputs[p].begin(), pairs.inputs[p].end());
    out[p].assign(pairs.outputs[p].begin(), pairs.outputs[p].end());
  }
  const Clock::time_point start = Clock::now();
  for (int e = 0; e < epochs; ++e) {
    for (int p = 0; p < kPairs; ++p) fann_train(ann, in[p].data(), out[p].data());
  }
  const double seconds = secondsSince(start);
  fann_destroy(ann);
  return seconds / (static_cast<double>(epochs) * kPairs);
}
#endif

// The floor of any exact method: reading and writing every weight and previous change once,
// as each presentation must.
double timeWeightStream() {
  std::vector<double> data(2 * (kInputs * kHidden + kHidden * kOutputs), 0.5);
  double best = 1e9;
  for (int turn = 0; turn < 3; ++turn) {
    const int sweeps = 200;
    const Clock::time_point start = Clock::now();
    for (int r = 0; r < sweeps; ++r) {
      for (double& x : data) x = x * 0.5 + 0.25;
    }
    best = std::min(best, secondsSince(start) / sweeps);
  }
  return data[7] == 12345.0 ? 0.0 : best;
}

// A row of the table: time each, rate, and how many times faster than each reference (none
// where a reference is 0).
void row(const std::string& what, double secondsEach, double reference, double fann) {
  const auto times = [](double ref, double each) {
    return ref > 0 ? std::to_string(ref / each).substr(0, 5) + "x" : std::string();
  };
  std::printf("| %-46s | %10.2f | %10.0f | %9s | %8s |\n", what.c_str(), secondsEach * 1e6,
              1.0 / secondsEach, times(reference, secondsEach).c_str(),
              times(fann, secondsEach).c_str());
}

// The middle value (0 for none).
double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Every run's time of `body` (seconds), for the best and the middle one.
std::vector<double> runsOf(int turns, const std::function<double()>& body) {
  std::vector<double> runs;
  for (int turn = 0; turn < turns; ++turn) runs.push_back(body());
  return runs;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const Pairs pairs = makePairs();
  const int threadCounts[] = {1, 2, 4, 8};

  // Bit-exactness on the benchmark's own work: two epochs through the objects, the fast path
  // on one thread and on eight, from the same start.
  bool identical = false;
  bool threadsIdentical = false;
  {
    auto a = makeNetwork();
    auto b = makeNetwork();
    auto c = makeNetwork();
    auto setA = makeSet(pairs);
    auto setB = makeSet(pairs);
    auto setC = makeSet(pairs);
    timeTraining(*a, *setA, 2, false);
    timeTraining(*b, *setB, 2, true);
    timeTraining(*c, *setC, 2, true, 8);
    identical =
        sameNetwork(*a, *b) && a->getOutput(pairs.inputs[3]) == b->getOutput(pairs.inputs[3]);
    threadsIdentical = sameNetwork(*b, *c);
  }

  // The machine is shared: the configurations take turns, and each keeps its best run. The
  // rows time the threads themselves: no trials against one thread (the full runs below
  // train as train does).
  const int trials = vadov::detail::setTrialPresentations(0);
  auto net = makeNetwork();
  auto set = makeSet(pairs);
  const double objectTrain = timeTraining(*net, *set, 1, false);
  double fastTrain[4] = {1e9, 1e9, 1e9, 1e9};
  double fannTrain = 0.0;
#if defined(QUILLMARK_HAVE_FANN)
  fannTrain = 1e9;
#endif
  double twoLaneTrain = 1e9;  // the fast path without its four-lane forms
  double evenTrain = 1e9;     // 8 threads whose shares stay even whatever their speeds
  std::vector<double> evenPresentations;
  double oneBlockTrain = 1e9;  // 8 threads whose strips stay in their layers' storage
  std::vector<double> oneBlockPresentations;
  double inSweepTrain = 1e9;  // 8 threads that all move their rows above in the sweep
  std::vector<double> inSweepPresentations;
  double lateTrain = 1e9;  // 8 threads that move no weights while they wait to sum over them
  std::vector<double> latePresentations;
  // 8 threads as in the first rows, once more after the rows above: a run that follows runs on
  // 8 threads is faster here than one that follows 4 (about half a microsecond a presentation),
  // so the rows above are compared with this one.
  double againTrain = 1e9;
  std::vector<double> againPresentations;
  // Every presentation of those runs too: on a busy machine a whole run is held up wherever
  // another program's time slice takes one thread's processor, and the median shows what
  // the threads do between such stalls.
  std::vector<double> presentations[4];
  for (int turn = 0; turn < 5; ++turn) {
    for (int t = 0; t < 4; ++t) {
      vadov::detail::setStepLog(&presentations[t]);
      fastTrain[t] = std::min(fastTrain[t], timeTraining(*net, *set, 10, true, threadCounts[t]));
      vadov::detail::setStepLog(nullptr);
    }
    const int every = vadov::detail::setRebalancePresentations(0);
    vadov::detail::setStepLog(&evenPresentations);
    evenTrain = std::min(evenTrain, timeTraining(*net, *set, 10, true, 8));
    vadov::detail::setStepLog(nullptr);
    vadov::detail::setRebalancePresentations(every);
    const vadov::detail::HomeRefusal homes =
        vadov::detail::setHomeRefusal([](int) { return true; });
    vadov::detail::setStepLog(&oneBlockPresentations);
    oneBlockTrain = std::min(oneBlockTrain, timeTraining(*net, *set, 10, true, 8));
    vadov::detail::setStepLog(nullptr);
    vadov::detail::setHomeRefusal(homes);
    const bool late = vadov::detail::setLateRowMoves(false);
    vadov::detail::setStepLog(&inSweepPresentations);
    inSweepTrain = std::min(inSweepTrain, timeTraining(*net, *set, 10, true, 8));
    vadov::detail::setStepLog(nullptr);
    vadov::detail::setLateRowMoves(late);
    const vadov::detail::EarlyUpdates early =
        vadov::detail::setEarlyUpdates(vadov::detail::EarlyUpdates::kNone);
    vadov::detail::setStepLog(&latePresentations);
    lateTrain = std::min(lateTrain, timeTraining(*net, *set, 10, true, 8));
    vadov::detail::setStepLog(nullptr);
    vadov::detail::setEarlyUpdates(early);
    vadov::detail::setStepLog(&againPresentations);
    againTrain = std::min(againTrain, timeTraining(*net, *set, 10, true, 8));
    vadov::detail::setStepLog(nullptr);
    const bool wide = vadov::detail::useWideLanes(false);
    twoLaneTrain = std::min(twoLaneTrain, timeTraining(*net, *set, 10, true));
    vadov::detail::useWideLanes(wide);
#if defined(QUILLMARK_HAVE_FANN)
    if (turn < 3) fannTrain = std::min(fannTrain, timeFann(pairs, 5));
#endif
  }

  vadov::detail::setTrialPresentations(trials);
  const double stream = timeWeightStream();
  double checksum = 0.0;
  const quillmark::bench::PageGlyphs glyphs = quillmark::bench::pageGlyphs(1000);
  const vadov::BatchEvaluator evaluator(*net);
  const double batchEval = timeBatchEvaluation(evaluator, glyphs, false, checksum);
  const double repeatedEval = timeBatchEvaluation(evaluator, glyphs, true, checksum);
  const GlyphLoad benchLoad = glyphLoad(*net, glyphs);
  // The classic pass's own network on the same glyphs, where it is of this shape.
  double classicEval = 0.0;
  GlyphLoad classicLoad;
  try {
    vadov::TwoLayerNetwork classic(QUILLMARK_DATA_DIR "/classic.net");
    if (classic.getInputCount() == kInputs) {
      classicEval = timeBatchEvaluation(vadov::BatchEvaluator(classic), glyphs, false, checksum);
      classicLoad = glyphLoad(classic, glyphs);
    }
  } catch (const vadov::Exception& e) {
    std::fprintf(stderr, "vadov_perf: data/classic.net: %s\n", e.what());
  }
  const double expEval = timeExpPerGlyph(checksum);
  const double objectEval = timeEvaluation(*net, pairs, 200, false, checksum);
  const double fastEval = timeEvaluation(*net, pairs, 5000, true, checksum);
  const bool wide = vadov::detail::useWideLanes(false);
  const double twoLaneEval = timeEvaluation(*net, pairs, 5000, true, checksum);
  vadov::detail::useWideLanes(wide);

  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("vadov_perf_" + std::to_string(::getpid()) + ".net");
  const std::vector<double> writes = runsOf(7, [&] {
    const Clock::time_point start = Clock::now();
    net->save(file.string().c_str());
    return secondsSince(start);
  });
  const std::vector<double> reads = runsOf(7, [&] {
    const Clock::time_point start = Clock::now();
    vadov::TwoLayerNetwork loaded(file.string().c_str());
    const double seconds = secondsSince(start);
    checksum += loaded.getOutputCount();
    return seconds;
  });
  std::filesystem::remove(file);

  std::printf("vadov 256-320-80, %d pairs, learning rate %.2f, momentum %.1f\n", kPairs,
              kLearningRate, kMomentum);
  std::printf("| %-46s | %10s | %10s | %9s | %8s |\n", "work", "us each", "per second", "vs 1st",
              "vs FANN");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(48, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(11, '-').c_str(),
              std::string(10, '-').c_str());
  row("train, object path (presentation)", objectTrain, 0.0, fannTrain);
  for (int t = 0; t < 4; ++t) {
    row("train, fast path, " + std::to_string(threadCounts[t]) +
            (threadCounts[t] == 1 ? " thread" : " threads"),
        fastTrain[t], fastTrain[0], fannTrain);
  }
  double medianTrain[4];
  for (int t = 0; t < 4; ++t) medianTrain[t] = median(presentations[t]);
  for (int t = 0; t < 4; ++t) {
    row("train, fast path, " + std::to_string(threadCounts[t]) +
            (threadCounts[t] == 1 ? " thread" : " threads") + ", median",
        medianTrain[t], medianTrain[0], 0.0);
  }
  row("train, fast path, 8 threads, shares kept even", evenTrain, fastTrain[0], fannTrain);
  row("the same runs, median", median(evenPresentations), medianTrain[0], 0.0);
  row("train, fast path, 8 threads, strips in storage", oneBlockTrain, fastTrain[0], fannTrain);
  row("the same runs, median", median(oneBlockPresentations), medianTrain[0], 0.0);
  row("train, fast path, 8 threads, no late row moves", inSweepTrain, fastTrain[0], fannTrain);
  row("the same runs, median", median(inSweepPresentations), medianTrain[0], 0.0);
  row("train, fast path, 8 threads, no early updates", lateTrain, fastTrain[0], fannTrain);
  row("the same runs, median", median(latePresentations), medianTrain[0], 0.0);
  row("train, fast path, 8 threads, after those rows", againTrain, fastTrain[0], fannTrain);
  row("the same runs, median", median(againPresentations), medianTrain[0], 0.0);
  row("train, fast path, 1 thread, two lanes only", twoLaneTrain, fastTrain[0], fannTrain);
#if defined(QUILLMARK_HAVE_FANN)
  row("train, FANN doublefann incremental", fannTrain, fastTrain[0], fannTrain);
#endif
  row("read+write 1.7 MB of weights and changes", stream, fastTrain[0], 0.0);
  row("getOutput, object path (evaluation)", objectEval, 0.0, 0.0);
  row("getOutput, fast path, one glyph a call", fastEval, objectEval, 0.0);
  row("getOutput, fast path, two lanes only", twoLaneEval, objectEval, 0.0);
  if (batchEval > 0) {
    row("BatchEvaluator, " + std::to_string(glyphs.count) + " glyphs a call (per glyph)", batchEval,
        fastEval, 0.0);
    row("BatchEvaluator, 1000 glyphs of 80 kinds", repeatedEval, fastEval, 0.0);
  }
  if (classicEval > 0)
    row("BatchEvaluator, data/classic.net, the same", classicEval, fastEval, 0.0);
  row("  of which at least: exp of 400 activations", expEval, 0.0, 0.0);
  std::printf(
      "(vs 1st: against the first row of its group: 1 thread, or the object path; the\n"
      " batch row against one glyph a call; median: the middle presentation of the same runs)\n");
  std::printf(
      "glyphs: %d different of %d on %d pages, %.1f inputs of 1 a glyph; logistic exactly 1 at "
      "%.2f %% of activations, largest %.1f (data/classic.net: %.2f %%, %.1f)\n",
      glyphs.count, glyphs.glyphsSeen, glyphs.pages, benchLoad.ones, 100 * benchLoad.saturated,
      benchLoad.largest, 100 * classicLoad.saturated, classicLoad.largest);
  std::printf("fast and object path results identical: %s; 1 and 8 threads identical: %s\n",
              identical ? "yes" : "NO", threadsIdentical ? "yes" : "NO");
  std::printf(
      "network file (107,520 connections): read %.1f ms, write %.1f ms (best of 7; the middle "
      "run %.1f and %.1f)\n",
      *std::min_element(reads.begin(), reads.end()) * 1e3,
      *std::min_element(writes.begin(), writes.end()) * 1e3, median(reads) * 1e3,
      median(writes) * 1e3);

  if (!quick) {
    for (int threads : {8, 1}) {
      auto full = makeNetwork();
      auto fullSet = makeSet(pairs);
      full->setTrainingThreads(threads);
      const Clock::time_point start = Clock::now();
      full->train(*fullSet, 2000, kLearningRate, kMomentum);
      std::printf("train 2000 epochs x %d pairs (160,000 presentations), %d thread%s: %.2f s\n",
                  kPairs, threads, threads == 1 ? "" : "s", secondsSince(start));
    }
  }
  return checksum == 12345.678 ? 1 : 0;  // keeps the evaluations from being optimised away
}
