/*
 * Checks training against the same arithmetic written out by hand, once for a single link and once
 * for a network with a hidden layer, and checks what train() refuses, prints and leaves behind
 * when it fails. Each test runs with the fast path switched off and again with it allowed, and
 * both runs must meet the same expectations. The switch is shared by the whole process, so the
 * base fixture sets it before a test builds its network and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "neuralnet/fast_path.h"
#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::MultiLayerNetwork;
using vadov::TrainingSet;
using vadov::Vector;
using vadov_test::biasOf;
using vadov_test::messageOf;
using vadov_test::weightOf;

// Runs each training test twice: through the objects alone, and with the fast path allowed.
class BothPathsTest : public ::testing::TestWithParam<bool> {
 protected:
  // A base class is constructed first, so the switch is already set when SingleLinkTest builds its
  // network.
  BothPathsTest() { vadov::FastPath::setEnabled(GetParam()); }
  // Puts the switch back on for tests that run later in the same process and do not use this
  // fixture.
  ~BothPathsTest() override { vadov::FastPath::setEnabled(true); }
};

// Ends the test name with the path in use, so that a failure tells which of the two runs broke.
std::string pathName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "FastPathAllowed" : "ObjectPath";
}

// One input (value 1) with weight 0.5 into one output neuron, bias 0, target 1.
class SingleLinkTest : public BothPathsTest {
 protected:
  SingleLinkTest() {
    net.addLayer(1);
    net.connect(0, 0, 0, 0.5);
    set.addIOpair(Vector{1.0}, Vector{1.0});
  }

  // The same step written out: output error, changes with momentum, then the update.
  void referenceStep(double& w, double& b, double& previous, double momentum) const {
    // The terms are added in the order link, then bias. Keeping to one order matters because
    // EXPECT_DOUBLE_EQ allows a difference of just a few last-place units.
    const double activation = 0.0 + w * 1.0 + b;
    const double output = 1.0 / (1.0 + std::exp(-activation));
    const double s = 1.0 / (1.0 + std::exp(-activation));
    // With w 0.5 and b 0 the output is about 0.6225 and the slope 0.2350, so the error is 0.3775 *
    // 0.2350, about 0.0887.
    const double error = (1.0 - output) * (s * (1.0 - s));
    // The learning rate is fixed at 0.5 here, so tests that compare with this step must train with
    // 0.5 as well.
    const double delta = 1.0 * error * 0.5 + momentum * previous;
    w += delta;
    // The bias gets no momentum part, unlike the weight.
    b += error * 0.5;
    previous = delta;
  }

  MultiLayerNetwork net{1};
  TrainingSet set{1, 1};
};

// The second call must go on with the momentum of the first, which therefore lives in the link and
// not in train(). The first change is about 0.0444; the second is 0.0410 plus half of 0.0444,
// which takes the weight to about 0.6075. Nothing here calls initialize(), so train() has to
// rewind the set itself.
TEST_P(SingleLinkTest, OnePairThenTheSamePairAgain) {
  double w = 0.5, b = 0.0, previous = 0.0;
  net.train(set, 1, 0.5, 0.5);
  referenceStep(w, b, previous, 0.5);
  EXPECT_DOUBLE_EQ(weightOf(net, 0, 0, 0), w);
  EXPECT_DOUBLE_EQ(biasOf(net, 1, 0), b);
  EXPECT_NEAR(w, 0.544, 0.0005);
  EXPECT_NEAR(b, 0.044, 0.0005);

  net.train(set, 1, 0.5, 0.5);
  referenceStep(w, b, previous, 0.5);
  EXPECT_DOUBLE_EQ(weightOf(net, 0, 0, 0), w);
  EXPECT_DOUBLE_EQ(biasOf(net, 1, 0), b);
  EXPECT_NEAR(w, 0.608, 0.0005);
  EXPECT_NEAR(b, 0.085, 0.0005);
}

// With an input of 1 and no momentum, weight and bias move by the same amounts, so the weight ends
// 0.5 above the bias.
TEST_P(SingleLinkTest, WithoutMomentumTheChangesAreIndependent) {
  double w = 0.5, b = 0.0, previous = 0.0;
  net.train(set, 2, 0.5, 0.0);
  referenceStep(w, b, previous, 0.0);
  referenceStep(w, b, previous, 0.0);
  EXPECT_DOUBLE_EQ(weightOf(net, 0, 0, 0), w);
  EXPECT_NEAR(w, 0.585, 0.0005);
  EXPECT_NEAR(b, 0.085, 0.0005);
}

// The weight and bias are compared exactly, since no update may touch them. The second call leaves
// out the last argument, so the silence also shows that progress lines are off by default.
TEST_P(SingleLinkTest, ZeroEpochsOrNoPairsChangeNothing) {
  testing::internal::CaptureStderr();
  net.train(set, 0, 0.5, 0.5, false);
  TrainingSet empty(1, 1);
  net.train(empty, 3, 0.5, 0.5);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(weightOf(net, 0, 0, 0), 0.5);
  EXPECT_EQ(biasOf(net, 1, 0), 0.0);
}

TEST_P(SingleLinkTest, VerboseWritesOneLinePerEpoch) {
  testing::internal::CaptureStderr();
  net.train(set, 3, 0.5, 0.5, true);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Begin epoch 0\nBegin epoch 1\nBegin epoch 2\n");
}

TEST_P(SingleLinkTest, ReadLinksStartWithoutMomentum) {
  // connect() makes a fresh link: its first change has no momentum part.
  net.train(set, 1, 0.5, 0.5);
  const double trained = weightOf(net, 0, 0, 0);
  // The new link must replace the old one. If both stayed, the input would count twice and the
  // result would leave the reference.
  net.connect(0, 0, 0, trained);
  const double bias = biasOf(net, 1, 0);
  // The bias learnt so far is kept, and just the previous change starts again from zero.
  double w = trained, b = bias, previous = 0.0;
  net.train(set, 1, 0.5, 0.5);
  referenceStep(w, b, previous, 0.5);
  EXPECT_DOUBLE_EQ(weightOf(net, 0, 0, 0), w);
}

using TrainingTest = BothPathsTest;

// The declared widths of the set are compared with the network before any weight moves: 3 inputs
// against 2, then 2 outputs against 1. Each network class puts its own name in the message.
TEST_P(TrainingTest, RefusesAnIncompatibleSet) {
  MultiLayerNetwork net(2);
  net.addLayer(1);
  net.connectLayer(0);
  const double before = weightOf(net, 0, 0, 0);
  TrainingSet wideInput(3, 1);
  wideInput.addIOpair(Vector{1, 2, 3}, Vector{1});
  TrainingSet wideOutput(2, 2);
  wideOutput.addIOpair(Vector{1, 2}, Vector{1, 0});
  const std::string expected =
      "MultiLayerNetwork::train() - Training set not compatible with the network.";
  EXPECT_EQ(messageOf([&] { net.train(wideInput, 1, 0.5, 0.5); }), expected);
  EXPECT_EQ(messageOf([&] { net.train(wideOutput, 1, 0.5, 0.5); }), expected);
  EXPECT_EQ(weightOf(net, 0, 0, 0), before);

  vadov::TwoLayerNetwork two(2, 2, 1);
  EXPECT_EQ(messageOf([&] { two.train(wideInput, 1, 0.5, 0.5); }),
            "TwoLayerNetwork::train() - Training set not compatible with the network.");
}

// The declared widths fit, so the short pair is noticed when training reaches it. Nothing is
// rolled back: the first pair has already pulled one weight up towards target 1 and the other down
// towards target 0.
TEST_P(TrainingTest, ShortOutputPairIsRefusedAfterEarlierPairsApplied) {
  MultiLayerNetwork net(1);
  net.addLayer(2);
  net.connect(0, 0, 0, 0.5);
  net.connect(0, 0, 1, 0.5);
  TrainingSet set(1, 2);
  set.addIOpair(Vector{1.0}, Vector{1.0, 0.0});
  set.addIOpair(Vector{1.0}, Vector{1.0});  // one desired value missing
  EXPECT_EQ(messageOf([&] { net.train(set, 1, 0.5, 0.0); }),
            "MultiLayerNetwork::train() - Training set not compatible with the network.");
  EXPECT_GT(weightOf(net, 0, 0, 0), 0.5);  // the first pair was learnt
  EXPECT_LT(weightOf(net, 0, 0, 1), 0.5);
}

// An exception from a neuron or layer comes out with the name of the train() that was running put
// in front, and the inner message is kept whole.
TEST_P(TrainingTest, FailuresInsideTheLoopAreWrapped) {
  MultiLayerNetwork unconnected(1);
  unconnected.addLayer(1);
  TrainingSet set(1, 1);
  set.addIOpair(Vector{1.0}, Vector{1.0});
  EXPECT_EQ(messageOf([&] { unconnected.train(set, 1, 0.5, 0.5); }),
            "MultiLayerNetwork::train() - SimpleNeuron::calculateNewWeights() - Called for a "
            "neuron with no inputs");

  vadov::TwoLayerNetwork two(1, 1, 1);
  two.connectAll();
  TrainingSet shortInput(1, 1);
  // The set declares one input and passes the width check, so the empty vector is caught when it
  // is handed to the input layer.
  shortInput.addIOpair(Vector{}, Vector{1.0});
  EXPECT_EQ(messageOf([&] { two.train(shortInput, 1, 0.5, 0.5); }),
            "TwoLayerNetwork::train() - InputLayer::setInput() - Input vector provided has "
            "different size than size of layer");
}

TEST_P(TrainingTest, DesiredOutputOnlyForOutputNeurons) {
  vadov::InputNeuron in(0);
  vadov::SimpleNeuron hidden(1000, true);
  vadov::SimpleNeuron out(2000, true);
  hidden.connect(&in, 1.0);
  // From here on hidden feeds another neuron, which makes it a non-output neuron.
  out.connect(&hidden, 1.0);
  const double before = hidden.getError();
  EXPECT_EQ(messageOf([&] { hidden.setDesiredOutput(1.0); }),
            "SimpleNeuron::setDesiredOutput() - Called for a non-output neuron");
  // The refused call must leave the error as it was.
  EXPECT_EQ(hidden.getError(), before);
}

// Plain backpropagation over weight matrices, in the order the object path uses.
struct ReferenceNet {
  // w[l] leads from layer l to layer l + 1, and bias[l] belongs to layer l + 1. The caller fills
  // all three tables with matching sizes, at least one layer of weights and previous changes of
  // zero.
  std::vector<std::vector<std::vector<double>>> w;  // [layer][to][from]
  std::vector<std::vector<std::vector<double>>> previous;
  std::vector<std::vector<double>> bias;  // [layer][neuron]

  void train(const std::vector<Vector>& inputs, const std::vector<Vector>& targets, int epochs,
             double rate, double momentum) {
    for (int e = 0; e < epochs; ++e) {
      for (std::size_t p = 0; p < inputs.size(); ++p) {
        // Index 0 of both lists is the input itself, so out[l] is what w[l] reads.
        std::vector<Vector> act(1, inputs[p]), out(1, inputs[p]);
        for (std::size_t l = 0; l < w.size(); ++l) {
          Vector a(w[l].size()), o(w[l].size());
          for (std::size_t j = 0; j < w[l].size(); ++j) {
            double sum = 0.0;
            for (std::size_t i = 0; i < w[l][j].size(); ++i) sum += w[l][j][i] * out[l][i];
            sum += bias[l][j];
            a[j] = sum;
            o[j] = vadov::sigmoid(sum);
          }
          act.push_back(a);
          out.push_back(o);
        }
        const std::size_t top = w.size();
        // delta is indexed by network layer, so delta[l + 1] goes with w[l]. Entry 0 stays empty
        // because inputs have no error to correct.
        std::vector<Vector> delta(top + 1);
        delta[top].resize(w[top - 1].size());
        for (std::size_t j = 0; j < delta[top].size(); ++j) {
          delta[top][j] = (targets[p][j] - out[top][j]) * vadov::sigmoidDerivative(act[top][j]);
        }
        // Runs from the top down, as each layer needs the deltas above it. Stopping at 1 also
        // keeps the unsigned index from wrapping below zero, and with a single layer of weights
        // the loop does not run.
        for (std::size_t l = top - 1; l >= 1; --l) {
          delta[l].resize(w[l - 1].size());
          for (std::size_t j = 0; j < delta[l].size(); ++j) {
            double sum = 0.0;
            for (std::size_t k = 0; k < w[l].size(); ++k) sum += w[l][k][j] * delta[l + 1][k];
            delta[l][j] = vadov::sigmoidDerivative(act[l][j]) * sum;
          }
        }
        // The weights change after all the deltas are known. Updating a layer sooner would feed
        // moved weights into the deltas of the layer below.
        for (std::size_t l = 0; l < top; ++l) {
          for (std::size_t j = 0; j < w[l].size(); ++j) {
            for (std::size_t i = 0; i < w[l][j].size(); ++i) {
              const double change =
                  out[l][i] * delta[l + 1][j] * rate + momentum * previous[l][j][i];
              w[l][j][i] += change;
              // Stores the whole change, momentum part included, so older changes fade by the
              // momentum factor at each step.
              previous[l][j][i] = change;
            }
            bias[l][j] += delta[l + 1][j] * rate;
          }
        }
      }
    }
  }
};

TEST_P(TrainingTest, MatchesPlainBackpropagationOnAHiddenLayerNetwork) {
  const int sizes[] = {3, 4, 2};
  vadov::TwoLayerNetwork net(3, 4, 2);
  ReferenceNet ref;
  double seed = 0.1;
  for (int l = 0; l < 2; ++l) {
    ref.w.emplace_back(sizes[l + 1], std::vector<double>(sizes[l]));
    ref.previous.emplace_back(sizes[l + 1], std::vector<double>(sizes[l], 0.0));
    ref.bias.emplace_back(sizes[l + 1]);
    for (int j = 0; j < sizes[l + 1]; ++j) {
      for (int i = 0; i < sizes[l]; ++i) {
        // fmod keeps the value from 0 up to but not including 1, so the weights lie from -0.5 up
        // to 0.5, and each run gets the same ones.
        seed = std::fmod(seed * 7.3 + 0.37, 1.0);
        ref.w[l][j][i] = seed - 0.5;
        // connect() takes the source neuron before the target, while the reference table is
        // indexed by target first.
        net.connect(l, i, j, seed - 0.5);
      }
      ref.bias[l][j] = 0.05 * (j - 1);
      // setBias() counts the input layer as 0, hence l + 1 for what the reference keeps at l.
      net.setBias(l + 1, j, 0.05 * (j - 1));
    }
  }
  const std::vector<Vector> inputs = {{1, 0, 0.5}, {0, 1, 0.25}, {0.5, 0.5, 1}};
  const std::vector<Vector> targets = {{1, 0}, {0, 1}, {0.9, 0.1}};
  TrainingSet set(3, 2);
  for (std::size_t p = 0; p < inputs.size(); ++p) set.addIOpair(inputs[p], targets[p]);

  // Four epochs of three pairs make twelve updates, so a slip in order or momentum has time to
  // build up into a visible difference.
  net.train(set, 4, 0.3, 0.7);
  ref.train(inputs, targets, 4, 0.3, 0.7);
  for (int l = 0; l < 2; ++l) {
    for (int j = 0; j < sizes[l + 1]; ++j) {
      for (int i = 0; i < sizes[l]; ++i) {
        EXPECT_DOUBLE_EQ(weightOf(net, l, i, j), ref.w[l][j][i]) << l << " " << j << " " << i;
      }
      EXPECT_DOUBLE_EQ(biasOf(net, l + 1, j), ref.bias[l][j]);
    }
  }
  // Training does not rewind the set at the end.
  EXPECT_TRUE(set.epochOver());
}

// Bool() supplies false and true, giving the two runs. The derived fixture is a suite of its own
// and needs its own line.
INSTANTIATE_TEST_SUITE_P(Paths, SingleLinkTest, ::testing::Bool(), pathName);
INSTANTIATE_TEST_SUITE_P(Paths, TrainingTest, ::testing::Bool(), pathName);

}  // namespace
