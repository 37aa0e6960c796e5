// The fast path against the object path: the same networks trained and evaluated both ways
// must agree bit for bit, caches included; networks of another form must still train.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "neuralnet/fast_path.h"
#include "neuralnet/fast_path_kernel.h"
#include "neuralnet/tests/test_support.h"
#include "neuralnet/tests/training_comparison.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::FastPath;
using vadov::MultiLayerNetwork;
using vadov::Neuron;
using vadov::SimpleNeuron;
using vadov::TrainingSet;
using vadov::Vector;
using vadov_test::bitsOf;
using vadov_test::expectSameState;
using vadov_test::FailingSet;
using vadov_test::inputPattern;
using vadov_test::makeNetwork;
using vadov_test::makeSet;
using vadov_test::messageOf;
using vadov_test::neuronOf;

// Switches the fast path for the scope of one call.
class FastPathSetting {
 public:
  explicit FastPathSetting(bool enabled) { FastPath::setEnabled(enabled); }
  ~FastPathSetting() { FastPath::setEnabled(true); }
};

// Switches the four-lane sums and update sweep for a scope (where the processor has none, both
// settings run the two-lane one).
class WideLanesSetting {
 public:
  explicit WideLanesSetting(bool enabled) : was_(vadov::detail::useWideLanes(enabled)) {}
  ~WideLanesSetting() { vadov::detail::useWideLanes(was_); }

 private:
  bool was_;
};

struct Run {
  std::string message;  // of the exception that ended training, if any
  std::string log;      // what went to the standard error stream
};

Run trainCapturing(MultiLayerNetwork& net, TrainingSet& set, int epochs, double rate,
                   double momentum, bool fast) {
  FastPathSetting setting(fast);
  std::ostringstream log;
  std::streambuf* old = std::cerr.rdbuf(log.rdbuf());
  Run run;
  try {
    net.train(set, epochs, rate, momentum, true);
  } catch (const vadov::Exception& e) {
    run.message = e.getMessage();
  }
  std::cerr.rdbuf(old);
  run.log = log.str();
  return run;
}

// Trains two identical networks, one each way, and compares everything; then one more
// epoch through the objects on both, which shows the previous changes agree as well.
void expectSameTraining(const std::function<std::unique_ptr<MultiLayerNetwork>()>& make,
                        const std::function<std::unique_ptr<TrainingSet>()>& makePairs, int epochs,
                        double rate, double momentum, bool fastPathTakesIt = true,
                        bool probe = true) {
  if (probe) {
    auto probe = make();
    auto probeSet = makePairs();
    bool taken = true;  // a refused pair is refused by the fast path itself
    try {
      taken = FastPath::train(*probe, *probeSet, epochs, rate, momentum, false);
    } catch (const vadov::Exception&) {
    }
    EXPECT_EQ(taken, fastPathTakesIt);
  }
  auto fast = make();
  auto object = make();
  auto fastSet = makePairs();
  auto objectSet = makePairs();
  const Run a = trainCapturing(*fast, *fastSet, epochs, rate, momentum, true);
  const Run b = trainCapturing(*object, *objectSet, epochs, rate, momentum, false);
  EXPECT_EQ(a.message, b.message);
  EXPECT_EQ(a.log, b.log);
  EXPECT_EQ(fastSet->epochOver(), objectSet->epochOver());
  expectSameState(*fast, *object);

  auto again = makePairs();
  auto againToo = makePairs();
  EXPECT_EQ(trainCapturing(*fast, *again, 1, rate, momentum, false).message,
            trainCapturing(*object, *againToo, 1, rate, momentum, false).message);
  expectSameState(*fast, *object);
}

TEST(FastPathTest, TrainsTheRecognitionNetworkLikeTheObjectPath) {
  // No probe network here (slow to build under the sanitizers): a fresh network of the
  // ordinary form is one the fast path evaluates and trains.
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "four lanes" : "two lanes");
    WideLanesSetting lanes(wide);
    expectSameTraining(
        [] {
          return makeNetwork({256, 320, 80}, 7);
        },
        [] { return std::make_unique<TrainingSet>(makeSet(256, 80, 3)); }, 2, 0.3, 0.5, true,
        false);
  }
  auto net = makeNetwork({256, 320, 80}, 7);
  Vector out;
  EXPECT_TRUE(FastPath::getOutput(*net, inputPattern(256, 0), out));
}

// Odd sizes (padding lanes), three layers after the input (hidden errors from hidden
// errors), no momentum and a momentum above 1.
TEST(FastPathTest, TrainsOtherShapesAndParametersLikeTheObjectPath) {
  const struct {
    std::vector<int> sizes;
    double rate;
    double momentum;
  } cases[] = {
      {{5, 7, 3}, 0.5, 0.9},
      {{9, 17, 11, 5}, 0.2, 0.0},
      {{1, 1}, 0.7, 1.5},
      {{20, 33, 2}, 1.0, 0.5},
  };
  for (bool wide : {true, false}) {
    WideLanesSetting lanes(wide);
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.sizes.size() << " layers, first " << c.sizes[0]
                                        << (wide ? ", four lanes" : ", two lanes"));
      const std::vector<int> sizes = c.sizes;
      expectSameTraining(
          [&] { return makeNetwork(sizes, 3); },
          [&] { return std::make_unique<TrainingSet>(makeSet(sizes.front(), sizes.back(), 4)); }, 3,
          c.rate, c.momentum);
    }
  }
}

double softsign(double x) {
  return x / (1.0 + std::fabs(x));
}
double softsignDerivative(double x) {
  return 1.0 / ((1.0 + std::fabs(x)) * (1.0 + std::fabs(x)));
}
double cube(double x) {
  return x * x * x;
}

double linear(double x) {
  return x;
}
double one(double) {
  return 1.0;
}

// Changes so large that error * learningRate overflows: where a source is 0 the change must
// still be (0 * error) * learningRate, a zero, not 0 * infinity.
TEST(FastPathTest, OverflowingChangesStayExact) {
  expectSameTraining(
      [] {
        auto net = makeNetwork({4, 3, 2}, 29);
        net->setActivationFunction(1, linear, one);
        net->setActivationFunction(2, linear, one);
        return net;
      },
      [] {
        auto set = std::make_unique<TrainingSet>(4, 2);
        set->addIOpair(Vector{1.0, 0.0, 0.0, 1.0}, Vector{1e10, -1e10});
        return set;
      },
      1, 1e300, 0.5);
}

// The training pass trains one epoch per call when it reports progress; the fast path keeps
// its packed copy between the calls and must notice changes made in between.
TEST(FastPathTest, EpochByEpochCallsTrainLikeTheObjectPath) {
  auto fast = makeNetwork({9, 12, 4}, 23);
  auto object = makeNetwork({9, 12, 4}, 23);
  TrainingSet fastSet = makeSet(9, 4, 5);
  TrainingSet objectSet = makeSet(9, 4, 5);
  const std::vector<std::function<void(MultiLayerNetwork&)>> between = {
      [](MultiLayerNetwork&) {},
      [](MultiLayerNetwork& net) { net.setBias(1, 4, 0.3); },
      [](MultiLayerNetwork& net) { net.getOutput(inputPattern(9, 7)); },
      [](MultiLayerNetwork& net) { static_cast<SimpleNeuron*>(neuronOf(net, 2, 1))->removeBias(); },
      [](MultiLayerNetwork& net) { net.setActivationFunction(2, softsign, softsignDerivative); },
  };
  for (std::size_t e = 0; e < between.size(); ++e) {
    SCOPED_TRACE(e);
    between[e](*fast);
    {
      FastPathSetting objectsOnly(false);
      between[e](*object);
    }
    fast->train(fastSet, 1, 0.4, 0.5);
    {
      FastPathSetting objectsOnly(false);
      object->train(objectSet, 1, 0.4, 0.5);
    }
    expectSameState(*fast, *object);
  }
}

// Forms the fast path still takes (own functions on a whole layer, a neuron without bias)
// and forms it must leave to the objects (one neuron with another function, a missing
// link, links in another order); every one must train exactly as the object path does.
TEST(FastPathTest, NetworksOfOtherFormsTrainLikeTheObjectPath) {
  const struct {
    const char* name;
    bool ordinary;
    std::function<void(MultiLayerNetwork&)> change;
  } cases[] = {
      {"softsign layer", true,
       [](MultiLayerNetwork& net) { net.setActivationFunction(1, softsign, softsignDerivative); }},
      {"neuron without bias", true,
       [](MultiLayerNetwork& net) {
         static_cast<SimpleNeuron*>(neuronOf(net, 1, 2))->removeBias();
       }},
      {"one neuron with another function", false,
       [](MultiLayerNetwork& net) {
         static_cast<SimpleNeuron*>(neuronOf(net, 1, 4))->setActivationFunction(cube, cube);
       }},
      {"missing link", false,
       [](MultiLayerNetwork& net) { neuronOf(net, 2, 1)->disconnect(neuronOf(net, 1, 3)); }},
      {"link replaced at the end of the lists", false,
       [](MultiLayerNetwork& net) { net.connect(0, 2, 3, 0.125); }},
      {"output link order changed", false,
       [](MultiLayerNetwork& net) {
         // Replacing every link into output 0 moves it behind the others in the hidden
         // neurons' output lists; the input lists keep source order.
         for (int h = 0; h < net.getLayer(1)->getSize(); ++h) net.connect(1, h, 0, 0.01 * h);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectSameTraining(
        [&] {
          auto net = makeNetwork({6, 7, 3}, 11);
          c.change(*net);
          return net;
        },
        [] { return std::make_unique<TrainingSet>(makeSet(6, 3, 4)); }, 3, 0.4, 0.6, c.ordinary);
  }
}

// A network the fast path leaves alone still learns: checked against the steps worked out
// by hand.
TEST(FastPathTest, NetworkWithAMissingLinkLearnsOnTheLinkItHas) {
  auto net = makeNetwork({2, 1}, 5);
  neuronOf(*net, 1, 0)->disconnect(neuronOf(*net, 0, 1));
  std::vector<int> labels;
  std::vector<double> weights;
  neuronOf(*net, 1, 0)->getWeights(labels, weights);
  ASSERT_EQ(labels, std::vector<int>{0});
  double w = weights[0];
  double bias = 0.0 * 0.01 - 0.2;  // makeNetwork's bias for neuron 0
  double previous = 0.0;
  TrainingSet set(2, 1);
  set.addIOpair(Vector{0.5, 1.0}, Vector{0.8});
  net->train(set, 2, 0.5, 0.5);
  for (int step = 0; step < 2; ++step) {
    const double activation = 0.0 + w * 0.5 + bias;
    const double s = vadov::sigmoid(activation);
    const double error = (0.8 - s) * vadov::sigmoidDerivative(activation);
    const double change = 0.5 * error * 0.5 + 0.5 * previous;
    w += change;
    bias += error * 0.5;
    previous = change;
  }
  neuronOf(*net, 1, 0)->getWeights(labels, weights);
  EXPECT_EQ(weights, std::vector<double>{w});
  EXPECT_EQ(static_cast<SimpleNeuron*>(neuronOf(*net, 1, 0))->getBias(), bias);
}

// A refused pair ends training after the earlier pairs were applied, with the same message,
// the same epoch lines and the same state either way.
TEST(FastPathTest, FailingPairKeepsEarlierChangesLikeTheObjectPath) {
  const struct {
    const char* name;
    int badPair;
    Vector input;
    Vector output;
  } cases[] = {
      {"input too long, first epoch", 2, Vector(7, 1.0), Vector(3, 0.5)},
      {"input too short, first pair", 0, Vector(5, 1.0), Vector(3, 0.5)},
      {"output too short", 3, Vector(6, 1.0), Vector(2, 0.5)},
      {"output too short and input too long", 1, Vector(9, 1.0), Vector(1, 0.5)},
      {"longer output is fine", 2, Vector(6, 0.0), Vector(5, 0.5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pairs = [&] {
      auto set = std::make_unique<TrainingSet>(6, 3);
      TrainingSet good = makeSet(6, 3, 4);
      good.initialize();
      for (int p = 0; p < 4; ++p) {
        if (p == c.badPair) set->addIOpair(c.input, c.output);
        Vector in, out;
        good.getNextPair(in, out);
        set->addIOpair(in, out);
      }
      return set;
    };
    expectSameTraining([] { return makeNetwork({6, 5, 3}, 13); }, pairs, 3, 0.4, 0.5);
  }
}

// A set of a class of its own that hands out other pairs than it holds: the fast path reads a
// plain set's pairs where the set keeps them, and must still ask this one.
class MirroredSet : public TrainingSet {
 public:
  explicit MirroredSet(TrainingSet pairs) : TrainingSet(std::move(pairs)) {}
  void getNextPair(Vector& input, Vector& output) override {
    TrainingSet::getNextPair(input, output);
    for (double& x : output) x = 1.0 - x;
    std::reverse(input.begin(), input.end());
  }
};

TEST(FastPathTest, SetsOfTheirOwnClassAreReadThroughTheirOwnPairs) {
  const struct {
    std::vector<int> sizes;
    int pairs;
    int epochs;
  } cases[] = {{{6, 5, 3}, 4, 3}, {{9, 17, 11, 5}, 3, 2}, {{256, 320, 80}, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sizes[1]);
    const auto make = [&] { return makeNetwork(c.sizes, 23); };
    expectSameTraining(
        make,
        [&] {
          return std::make_unique<MirroredSet>(makeSet(c.sizes.front(), c.sizes.back(), c.pairs));
        },
        c.epochs, 0.3, 0.5);
    // The same pairs in a plain set train to another network.
    auto mirrored = make();
    auto plain = make();
    MirroredSet mirroredSet(makeSet(c.sizes.front(), c.sizes.back(), c.pairs));
    TrainingSet plainSet = makeSet(c.sizes.front(), c.sizes.back(), c.pairs);
    mirrored->train(mirroredSet, c.epochs, 0.3, 0.5);
    plain->train(plainSet, c.epochs, 0.3, 0.5);
    const Vector probe = inputPattern(c.sizes.front(), 0);
    EXPECT_NE(mirrored->getOutput(probe), plain->getOutput(probe));
  }
}

TEST(FastPathTest, SetFailingMidTrainingKeepsEarlierChangesLikeTheObjectPath) {
  for (int failAt : {1, 3, 5, 9}) {
    SCOPED_TRACE(failAt);
    expectSameTraining(
        [] {
          return makeNetwork({6, 5, 3}, 17);
        },
        [&] { return std::make_unique<FailingSet>(makeSet(6, 3, 4), failAt); }, 3, 0.4, 0.5);
  }
}

TEST(FastPathTest, FailingPairMessagesAreTheObjectPathsOwn) {
  auto net = makeNetwork({6, 5, 3}, 13);
  TrainingSet longInput(6, 3);
  longInput.addIOpair(inputPattern(6, 0), Vector(3, 0.5));
  longInput.addIOpair(Vector(7, 1.0), Vector(3, 0.5));
  EXPECT_EQ(messageOf([&] { net->train(longInput, 2, 0.1, 0.5); }),
            "MultiLayerNetwork::train() - InputLayer::setInput() - Input vector provided has "
            "different size than size of layer");
  TrainingSet shortOutput(6, 3);
  shortOutput.addIOpair(inputPattern(6, 0), Vector(3, 0.5));
  shortOutput.addIOpair(inputPattern(6, 1), Vector(2, 0.5));
  EXPECT_EQ(messageOf([&] { net->train(shortOutput, 2, 0.1, 0.5); }),
            "MultiLayerNetwork::train() - Training set not compatible with the network.");
}

// Evaluates two networks read from the same file, one each way, and compares the outputs
// and the caches they leave.
class LoadedNetworkTest : public ::testing::Test {
 protected:
  void load(const std::vector<int>& sizes) {
    const std::string file = dir_.file("net.txt");
    {
      auto net = makeNetwork(sizes, 21);
      TrainingSet set = makeSet(sizes.front(), sizes.back(), 2);
      net->train(set, 1, 0.3, 0.5);
      net->save(file.c_str());
    }
    fast_ = std::make_unique<MultiLayerNetwork>(file.c_str());
    object_ = std::make_unique<MultiLayerNetwork>(file.c_str());
  }

  void evaluateBoth(const Vector& input, bool fastPathTakesIt) {
    Vector a, b;
    EXPECT_EQ(FastPath::getOutput(*fast_, input, a), fastPathTakesIt);
    a = fast_->getOutput(input);
    {
      FastPathSetting objectsOnly(false);
      b = object_->getOutput(input);
    }
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t k = 0; k < a.size(); ++k) ASSERT_EQ(bitsOf(a[k]), bitsOf(b[k])) << k;
    expectSameState(*fast_, *object_);
  }

  vadov_test::ScratchDir dir_;
  std::unique_ptr<MultiLayerNetwork> fast_;
  std::unique_ptr<MultiLayerNetwork> object_;
};

TEST_F(LoadedNetworkTest, EvaluatesTheRecognitionNetworkLikeTheObjectPath) {
  load({256, 320, 80});
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "four lanes" : "two lanes");
    WideLanesSetting lanes(wide);
    evaluateBoth(inputPattern(256, wide ? 0 : 2), true);
    evaluateBoth(inputPattern(256, wide ? 1 : 3), true);
  }
  EXPECT_EQ(messageOf([&] { fast_->getOutput(Vector(255, 1.0)); }),
            "InputLayer::setInput() - Input vector provided has different size than size of "
            "layer");
}

// The packed copy kept between evaluations must follow every change; the last changes leave
// the ordinary form.
TEST_F(LoadedNetworkTest, EvaluationFollowsChangesLikeTheObjectPath) {
  load({20, 33, 7});
  evaluateBoth(inputPattern(20, 0), true);
  const struct {
    bool ordinary;
    std::function<void(MultiLayerNetwork&, bool fast)> change;
  } changes[] = {
      {true,
       [](MultiLayerNetwork& net, bool fast) {
         TrainingSet set = makeSet(20, 7, 2);
         FastPathSetting setting(fast);
         net.train(set, 1, 0.3, 0.5);
       }},
      {true,
       [](MultiLayerNetwork& net, bool) {
         TrainingSet set = makeSet(20, 7, 1);
         FastPathSetting objectsOnly(false);
         net.train(set, 1, 0.3, 0.5);
       }},
      {true, [](MultiLayerNetwork& net, bool) { net.setBias(2, 5, 0.75); }},
      {true, [](MultiLayerNetwork& net,
                bool) { net.setActivationFunction(1, softsign, softsignDerivative); }},
      {true, [](MultiLayerNetwork& net,
                bool) { static_cast<SimpleNeuron*>(neuronOf(net, 2, 0))->removeBias(); }},
      {false, [](MultiLayerNetwork& net, bool) { net.connect(1, 5, 6, -0.5); }},
      {false,
       [](MultiLayerNetwork& net, bool) { neuronOf(net, 1, 3)->disconnect(neuronOf(net, 0, 2)); }},
  };
  for (std::size_t c = 0; c < std::size(changes); ++c) {
    SCOPED_TRACE(c);
    changes[c].change(*fast_, true);
    changes[c].change(*object_, false);
    evaluateBoth(inputPattern(20, static_cast<int>(c) + 1), changes[c].ordinary);
  }
}

}  // namespace
