// The batch evaluator against getOutput on the neuron-and-link objects: every row bit for bit,
// whatever the shape, the inputs, the number of rows and the threads sharing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "neuralnet/fast_path.h"
#include "neuralnet/fast_path_kernel.h"
#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::BatchEvaluator;
using vadov::MultiLayerNetwork;
using vadov::SimpleNeuron;
using vadov::Vector;
using vadov_test::messageOf;

// Bit for bit, except that a NaN matches any NaN: the compiler may take either operand's
// NaN, so neither the objects nor the packed sums promise its sign or payload.
std::uint64_t bitsOf(double x) {
  if (std::isnan(x)) return 0x7ff8000000000000u;
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Weight of the link from neuron i of layer l to neuron j of the next; nullptr: random.
using WeightRule = std::function<double(int l, int i, int j, double random)>;

// Links made destination by destination, sources in order, as connectLayer makes them.
std::unique_ptr<MultiLayerNetwork> makeNetwork(const std::vector<int>& sizes, std::uint32_t seed,
                                               const WeightRule& rule = nullptr) {
  vadov::setRandomSeed(seed);
  auto net = std::make_unique<MultiLayerNetwork>(sizes[0]);
  for (std::size_t l = 1; l < sizes.size(); ++l) net->addLayer(sizes[l]);
  for (int l = 0; l + 1 < static_cast<int>(sizes.size()); ++l) {
    for (int j = 0; j < sizes[l + 1]; ++j) {
      for (int i = 0; i < sizes[l]; ++i) {
        const double random = vadov::randomWeight();
        net->connect(l, i, j, rule ? rule(l, i, j, random) : random);
      }
    }
  }
  for (std::size_t l = 1; l < sizes.size(); ++l) {
    for (int j = 0; j < sizes[l]; j += 3) net->setBias(static_cast<int>(l), j, 0.02 * j - 0.3);
  }
  return net;
}

// Row r of a batch: glyph-like rows of 1 and 0 (some -0), every fifth row with other values
// too, so that a batch mixes both kinds within one group of rows.
Vector rowOf(int size, int r) {
  Vector in(size);
  for (int i = 0; i < size; ++i) {
    const int k = (i * 7 + r * 5) % 11;
    in[i] = k < 4 ? 1.0 : (k == 4 ? -0.0 : 0.0);
    if (r % 5 == 4 && k == 10) in[i] = 0.125 * ((i + r) % 9) - 0.5;
  }
  return in;
}

// Row r of a batch of rows of `size` inputs.
using RowRule = std::function<Vector(int size, int r)>;

// Rows that take every turn of the sums over rows of 0s and 1s: all 1, all 0, a single 1 as
// the last input (the last word of the masks), 1 only where a word of 64 inputs starts or
// ends, then glyph-like rows and rows with other values.
Vector edgeRowOf(int size, int r) {
  Vector in(size, 0.0);
  switch (r % 6) {
    case 0:
      std::fill(in.begin(), in.end(), 1.0);
      break;
    case 1:
      break;
    case 2:
      in[size - 1] = 1.0;
      break;
    case 3:
      for (int i = 0; i < size; ++i) in[i] = (i % 64 == 0 || i % 64 == 63) ? 1.0 : 0.0;
      break;
    default:
      in = rowOf(size, r);
      break;
  }
  return in;
}

// Pairs of rows the same but for the sign of their zeros, among rows that repeat: the
// evaluator computes each distinct row of 0s and 1s once.
Vector signedZeroRowOf(int size, int r) {
  Vector in = edgeRowOf(size, r / 2);
  if (r % 2 == 1) {
    for (double& v : in) {
      if (v == 0.0) v = -0.0;
    }
  }
  return in;
}

// Rows of other values, four of a kind but the fourth different in its last input only: rows
// that repeat are evaluated once, and only those.
Vector twinRowOf(int size, int r) {
  Vector in(size);
  for (int i = 0; i < size; ++i) in[i] = 0.125 * ((i * 3 + r / 4) % 9) - 0.5;
  if (r % 4 == 3) in[size - 1] += 0.75;
  return in;
}

// Glyph-like rows of 1 and 0 (some -0), each different from every other, every seventh with
// another value in it: rows that do not repeat fill blocks of rows of both kinds.
Vector glyphRowOf(int size, int r) {
  Vector in(size);
  std::uint32_t state = 2654435761u * static_cast<std::uint32_t>(r + 1);
  for (int i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    const std::uint32_t k = state >> 28;
    in[i] = k < 11 ? 1.0 : (k == 11 ? -0.0 : 0.0);
  }
  if (r % 7 == 3) in[(r * 13) % size] = 0.5;
  return in;
}

// Rows of other values, each row different from every other: they all take the dense sums,
// in groups of rows that share each weight they load.
Vector distinctRowOf(int size, int r) {
  Vector in(size);
  for (int i = 0; i < size; ++i) in[i] = 0.01 * r + 0.125 * ((i * 5) % 13) - 0.75;
  return in;
}

// Evaluates `rows` rows in one call and each row through the objects, and compares.
void expectRowsLikeGetOutput(MultiLayerNetwork& net, int rows, const RowRule& rowRule = rowOf) {
  const BatchEvaluator evaluator(net);
  ASSERT_EQ(evaluator.inputCount(), net.getInputCount());
  ASSERT_EQ(evaluator.outputCount(), net.getOutputCount());
  const int inputs = net.getInputCount();
  const int outputs = net.getOutputCount();
  std::vector<double> in;
  for (int r = 0; r < rows; ++r) {
    const Vector row = rowRule(inputs, r);
    in.insert(in.end(), row.begin(), row.end());
  }
  std::vector<double> out(static_cast<std::size_t>(rows) * outputs, 12345.0);
  evaluator.evaluate(in.data(), rows, out.data());

  vadov::FastPath::setEnabled(false);
  for (int r = 0; r < rows; ++r) {
    const Vector expected = net.getOutput(rowRule(inputs, r));
    for (int k = 0; k < outputs; ++k) {
      ASSERT_EQ(bitsOf(out[static_cast<std::size_t>(r) * outputs + k]), bitsOf(expected[k]))
          << "row " << r << " output " << k;
    }
  }
  vadov::FastPath::setEnabled(true);
}

double softsign(double x) {
  return x / (1.0 + std::fabs(x));
}
double softsignDerivative(double x) {
  return 1.0 / ((1.0 + std::fabs(x)) * (1.0 + std::fabs(x)));
}

// Row counts around the groups of rows computed together, the blocks taken through all
// layers at once and the windows in which repeated rows are found; shapes with padding
// lanes, deeper networks, a single neuron, a neuron without bias, another activation
// function, and weights no zero input may skip.
TEST(BatchEvaluatorTest, EveryRowIsWhatGetOutputGives) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    std::vector<int> sizes;
    std::vector<int> rowCounts;
    std::function<void(MultiLayerNetwork&)> change;
    WeightRule weights;
    RowRule rows = rowOf;
  } cases[] = {
      {"recognition network", {256, 320, 80}, {1, 7, 21}, nullptr, nullptr},
      {"odd sizes", {5, 7, 3}, {1, 2, 3, 4, 5, 16, 17, 37, 70, 4099}, nullptr, nullptr},
      {"three layers", {9, 17, 11, 5}, {6, 33}, nullptr, nullptr},
      {"one neuron", {1, 1}, {1, 5}, nullptr, nullptr},
      {"wide and short", {20, 33, 2}, {9}, nullptr, nullptr},
      {"neuron without bias",
       {6, 9, 4},
       {10},
       [](MultiLayerNetwork& net) {
         static_cast<SimpleNeuron*>(net.getLayer(1)->getNeuron(3))->removeBias();
       },
       nullptr},
      {"softsign layer",
       {6, 9, 4},
       {10},
       [](MultiLayerNetwork& net) { net.setActivationFunction(2, softsign, softsignDerivative); },
       nullptr},
      {"infinite and NaN weights from the inputs",
       {6, 9, 4},
       {10},
       nullptr,
       [inf](int l, int i, int j, double random) {
         if (l == 0 && i == 0 && j == 0) return inf;
         if (l == 0 && i == 1 && j == 2) return std::nan("");
         if (l == 0 && i == 2 && j == 5) return -inf;
         return random;
       }},
      {"negative zero and subnormal weights",
       {6, 9, 4},
       {10},
       nullptr,
       [](int l, int i, int j, double random) {
         if (l == 0 && i == 0 && j == 1) return -0.0;
         if (l == 0 && i == 3 && j == 1) return std::numeric_limits<double>::denorm_min();
         return random;
       }},
      // Inputs around the words of 64 inputs a mask holds, layers around the strips of 8
      // neurons and the 5 strips summed together, blocks of 64 rows and their tails.
      {"inputs 63, 64, 65", {63, 41, 3}, {5, 13}, nullptr, nullptr, edgeRowOf},
      {"inputs 64", {64, 40, 9}, {6, 65}, nullptr, nullptr, edgeRowOf},
      {"inputs 65", {65, 39, 8}, {12}, nullptr, nullptr, edgeRowOf},
      {"inputs 129, 81 neurons", {129, 81, 7}, {1, 12, 64, 130}, nullptr, nullptr, edgeRowOf},
      {"recognition network, edge rows", {256, 320, 80}, {6, 67}, nullptr, nullptr, edgeRowOf},
      // Sums that overflow and come back: any other order of the terms gives other results.
      {"sums that overflow on the way",
       {70, 12, 5},
       {18},
       nullptr,
       [](int l, int i, int j, double random) {
         if (l == 0 && j % 3 == 0 && (i == 0 || i == 66)) return 1e308;
         if (l == 0 && j % 3 == 0 && i == 69) return -1e308;
         return random;
       },
       edgeRowOf},
      // A non-finite weight in the second layer only: the first still takes the sparse sums.
      {"infinite and NaN weights in the second layer",
       {66, 17, 6},
       {12},
       nullptr,
       [inf](int l, int i, int j, double random) {
         if (l == 1 && i == 3 && j == 0) return inf;
         if (l == 1 && i == 16 && j == 5) return std::nan("");
         return random;
       },
       edgeRowOf},
      {"zeros of either sign", {70, 12, 5}, {1, 2, 30}, nullptr, nullptr, signedZeroRowOf},
      {"repeated rows of other values", {70, 12, 5}, {1, 4, 33}, nullptr, nullptr, twinRowOf},
      {"repeated rows of other values, 129 inputs", {129, 9, 4}, {16}, nullptr, nullptr, twinRowOf},
      {"zeros of either sign, infinite weights",
       {70, 12, 5},
       {30},
       nullptr,
       [inf](int l, int i, int j, double random) {
         if (l == 0 && i == 69 && j == 2) return -inf;
         return random;
       },
       signedZeroRowOf},
      // Rows around the blocks of rows taken through the layers together and the groups of
      // rows summed together, tails of strips and of four-lane registers, and repeated glyphs
      // mixed with other rows, so that the distinct rows (and their masks) are gathered.
      {"rows around the blocks",
       {70, 12, 5},
       {63, 64, 65, 127, 129, 191},
       nullptr,
       nullptr,
       glyphRowOf},
      {"dense rows around the groups",
       {9, 17, 11, 5},
       {5, 6, 7, 11, 12, 13, 70},
       nullptr,
       nullptr,
       distinctRowOf},
      {"strip and lane tails", {33, 21, 13}, {7, 97}, nullptr, nullptr, glyphRowOf},
      {"repeated glyphs among other rows",
       {129, 81, 7},
       {300},
       nullptr,
       nullptr,
       [](int size, int r) { return glyphRowOf(size, r % 97); }},
      {"infinite weight from the inputs over several blocks",
       {66, 17, 6},
       {150},
       nullptr,
       [inf](int l, int i, int j, double random) {
         if (l == 0 && i == 65 && j == 16) return inf;
         return random;
       },
       glyphRowOf},
      // Activations where the logistic function becomes 1 exactly (1 + exp(-a) rounds to 1
      // from just past 53 ln 2 on), on either side of that, and where exp(-a) overflows: the
      // rows of zeros give each hidden neuron its bias as its activation. The output layer
      // shows each hidden output's last bits: 2^40 x output - 2^40, exact for an output from
      // 0.5 to 1, is 0 for an output of 1 and -2^-13 for the next double below.
      {"activations at the ends of the logistic function",
       {66, 12, 12},
       {1, 12, 70},
       [inf](MultiLayerNetwork& net) {
         const double threshold = 53 * std::log(2.0);
         const double biases[] = {threshold,
                                  std::nextafter(threshold, 0.0),
                                  std::nextafter(threshold, inf),
                                  36.0,
                                  37.0,
                                  -threshold,
                                  709.78,
                                  -709.79,
                                  -745.2,
                                  1e300,
                                  -1e300,
                                  0.0};
         for (int j = 0; j < 12; ++j) net.setBias(1, j, biases[j]);
         for (int j = 0; j < 12; ++j) net.setBias(2, j, -std::ldexp(1.0, 40));
       },
       [](int l, int i, int j, double random) {
         if (l == 1) return i == j ? std::ldexp(1.0, 40) : 0.0;
         return random;
       },
       edgeRowOf},
      // Infinite inputs: 0 x inf must stay NaN wherever getOutput gives it.
      {"infinite inputs",
       {66, 9, 4},
       {8},
       nullptr,
       nullptr,
       [inf](int size, int r) {
         Vector in = edgeRowOf(size, r);
         if (r % 2 == 0) in[r % size] = r % 4 == 0 ? inf : -inf;
         return in;
       }},
  };
  for (bool wide : {true, false}) {
    const bool was = vadov::detail::useWideLanes(wide);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (wide ? ", four lanes" : ", two lanes"));
      auto net = makeNetwork(c.sizes, 5, c.weights);
      if (c.change) c.change(*net);
      for (int rows : c.rowCounts) {
        SCOPED_TRACE(rows);
        expectRowsLikeGetOutput(*net, rows, c.rows);
      }
    }
    vadov::detail::useWideLanes(was);
  }
}

// A replaced link ends up behind the others: the constructor must refuse a network whose
// sums it cannot reproduce, and one without any layer to evaluate.
TEST(BatchEvaluatorTest, RefusesNetworksItCannotPack) {
  const std::string message =
      "BatchEvaluator::BatchEvaluator() - The network is not fully connected layer by layer with "
      "one activation function per layer.";
  MultiLayerNetwork bare(3);
  EXPECT_EQ(messageOf([&] { BatchEvaluator evaluator(bare); }), message);
  auto reordered = makeNetwork({4, 3, 2}, 9);
  reordered->connect(0, 1, 0, 0.5);
  EXPECT_EQ(messageOf([&] { BatchEvaluator evaluator(*reordered); }), message);
  auto missing = makeNetwork({4, 3, 2}, 9);
  missing->getLayer(2)->getNeuron(1)->disconnect(missing->getLayer(1)->getNeuron(0));
  EXPECT_EQ(messageOf([&] { BatchEvaluator evaluator(*missing); }), message);
  auto unconnected = std::make_unique<MultiLayerNetwork>(4);
  unconnected->addLayer(2);
  EXPECT_EQ(messageOf([&] { BatchEvaluator evaluator(*unconnected); }), message);
}

// The evaluator keeps the weights it was made from, and no rows leave the outputs alone.
TEST(BatchEvaluatorTest, KeepsItsSnapshot) {
  auto net = makeNetwork({5, 7, 3}, 4);
  const BatchEvaluator evaluator(*net);
  const Vector in = rowOf(5, 1);
  const Vector before = net->getOutput(in);
  net->setBias(2, 0, 3.0);
  net->connect(1, 2, 1, -2.0);
  std::vector<double> out(3, 7.0);
  evaluator.evaluate(in.data(), 0, out.data());
  EXPECT_EQ(out, std::vector<double>(3, 7.0));
  evaluator.evaluate(in.data(), 1, out.data());
  EXPECT_EQ(out, before);
}

// One evaluator shared by threads: scratch space kept anywhere but in the call would mix
// their rows.
TEST(BatchEvaluatorTest, ThreadsSharingOneEvaluatorGetTheirOwnRows) {
  auto net = makeNetwork({40, 30, 10}, 8);
  const BatchEvaluator evaluator(*net);
  constexpr int kThreads = 4;
  constexpr int kRows = 24;
  std::vector<std::vector<double>> inputs(kThreads), results(kThreads), expected(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRows; ++r) {
      const Vector row = rowOf(40, r * kThreads + t);
      inputs[t].insert(inputs[t].end(), row.begin(), row.end());
      const Vector out = net->getOutput(row);
      expected[t].insert(expected[t].end(), out.begin(), out.end());
    }
    results[t].assign(kRows * 10, 0.0);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int turn = 0; turn < 50; ++turn) {
        evaluator.evaluate(inputs[t].data(), kRows, results[t].data());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(results[t], expected[t]) << "thread " << t;
}

}  // namespace
