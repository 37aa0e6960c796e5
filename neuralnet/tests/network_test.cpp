/*
 * Exercises layered networks through their public calls: building a shape, linking neurons,
 * setting biases and activation functions, evaluating, and destroying. Expected outputs are worked
 * out by hand with the same sigmoid, and results are compared as exact doubles, so the order of
 * additions in an expected expression matters. Random weights are checked by seeding the shared
 * generator, recording its draws, then seeding it again with the same value before the call under
 * test. Failing calls are compared by their full message text. The fast path switch is also shared
 * state, so the test that changes it turns it back on at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "neuralnet/fast_path.h"
#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::MultiLayerNetwork;
using vadov::TwoLayerNetwork;
using vadov_test::messageOf;

// Gathers the labels in index order so that a whole layer can be compared at once; a layer of size
// 0 gives an empty vector.
std::vector<int> labelsOf(const vadov::Layer* layer) {
  std::vector<int> labels;
  for (int n = 0; n < layer->getSize(); ++n) labels.push_back(layer->getNeuron(n)->getLabel());
  return labels;
}

// 3 inputs, a layer of 2, an output layer of 1; not connected.
class ThreeTwoOneTest : public ::testing::Test {
 protected:
  // Layer 0 is the input layer made by the constructor of the network, so these calls append
  // layers 1 and 2, and the last one added acts as the output layer.
  ThreeTwoOneTest() {
    net.addLayer(2);
    net.addLayer(1);
  }
  MultiLayerNetwork net{3};
};

TEST_F(ThreeTwoOneTest, ShapeAndLabels) {
  // The count leaves out the input layer, so valid arguments to getLayer() run from 0 to 2
  // inclusive.
  EXPECT_EQ(net.getLayerCount(), 2);
  EXPECT_EQ(net.getInputCount(), 3);
  EXPECT_EQ(net.getOutputCount(), 1);
  EXPECT_EQ(labelsOf(net.getLayer(0)), (std::vector<int>{0, 1, 2}));
  // A label is 1000 times the layer index plus the neuron index: neuron 1 of layer 1 gets 1001.
  // With at most 1000 neurons in a layer, labels of different layers do not overlap.
  EXPECT_EQ(labelsOf(net.getLayer(1)), (std::vector<int>{1000, 1001}));
  EXPECT_EQ(labelsOf(net.getLayer(2)), (std::vector<int>{2000}));
  // Adding layers creates no links, so before any connect call each neuron has zero inputs.
  for (int l = 0; l <= 2; ++l) {
    for (int n = 0; n < net.getLayer(l)->getSize(); ++n) {
      EXPECT_EQ(net.getLayer(l)->getNeuron(n)->getInputCount(), 0);
    }
  }
  EXPECT_STREQ(net.getClassName(), "MultiLayerNetwork");
  EXPECT_EQ(net.getMetaData(), "");
}

TEST_F(ThreeTwoOneTest, ConnectLayerDrawsDestinationByDestination) {
  // Seeding twice with the same value makes connectLayer() consume the very numbers recorded here.
  // The second seeding must come directly before the call, or the sequences would be out of step.
  vadov::setRandomSeed(777);
  std::vector<double> draws;
  for (int i = 0; i < 6; ++i) draws.push_back(vadov::randomWeight());
  vadov::setRandomSeed(777);
  net.connectLayer(0);
  const vadov::Layer* inputs = net.getLayer(0);
  const vadov::Layer* hidden = net.getLayer(1);
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) {
      // The draws are used up for all sources of one destination before the next destination
      // starts. For j = 1 and i = 2 the index is 3 * 1 + 2 = 5, the last of the six draws.
      EXPECT_EQ(hidden->getNeuron(j)->getWeight(inputs->getNeuron(i)), draws[3 * j + i]);
    }
  }
  EXPECT_EQ(hidden->getNeuron(0)->getInputCount(), 3);
  // Layer 2 is the output layer and has no layer after it to connect to, so it is as invalid a
  // source as -1.
  EXPECT_EQ(messageOf([&] { net.connectLayer(2); }),
            "MultiLayerNetwork::connectLayer() - Invalid source layer specified.");
  EXPECT_EQ(messageOf([&] { net.connectLayer(-1); }),
            "MultiLayerNetwork::connectLayer() - Invalid source layer specified.");
}

TEST_F(ThreeTwoOneTest, ZeroWeightsGiveOneHalfWhateverTheInput) {
  net.connectLayer(0);
  net.connectLayer(1);
  // The links already exist with random weights, and connecting the same pair again replaces the
  // weight. With all weights and biases at zero, the sum is 0 in each neuron and sigmoid(0) is
  // 0.5.
  for (int j = 0; j < 2; ++j) {
    for (int i = 0; i < 3; ++i) net.connect(0, i, j, 0.0);
  }
  net.connect(1, 0, 0, 0.0);
  net.connect(1, 1, 0, 0.0);
  EXPECT_EQ(net.getOutput(vadov::Vector{5.0, -3.0, 100.0}), (vadov::Vector{0.5}));
  // The plain array holds one value for each of the three inputs.
  const double raw[] = {1.0, 2.0, 3.0};
  EXPECT_EQ(net.getOutput(raw), (vadov::Vector{0.5}));
}

TEST_F(ThreeTwoOneTest, FailuresLeaveTheNetworkAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string message;
  };
  // The input layer reports the same error as InputLayer::getNeuron(), which is why the missing
  // source case puts "Input" in front of this text.
  const std::string indexMessage = "Layer::getNeuron() - Invalid index specified";
  // The calls are stored here and run in the loop below, all on the same network. A call that left
  // a change behind would therefore also show up in the cases after it.
  const std::vector<Case> cases = {
      {"connect from the output layer", [&] { net.connect(2, 0, 0, 0.3); },
       "MultiLayerNetwork::connect() - Invalid source layer specified."},
      {"connect from below the input", [&] { net.connect(-1, 0, 0, 0.3); },
       "MultiLayerNetwork::connect() - Invalid source layer specified."},
      {"connect to a missing neuron", [&] { net.connect(0, 0, 5, 0.3); },
       "MultiLayerNetwork::connect() - " + indexMessage},
      {"connect from a missing neuron", [&] { net.connect(0, 3, 0, 0.3); },
       "MultiLayerNetwork::connect() - Input" + indexMessage},
      {"random connect to a missing neuron", [&] { net.connect(1, 0, 1); },
       "MultiLayerNetwork::connect() - " + indexMessage},
      {"bias of the input layer", [&] { net.setBias(0, 0, 1.0); },
       "MultiLayerNetwork::setBias() - Invalid layer specified."},
      {"bias above the output layer", [&] { net.setBias(3, 0, 1.0); },
       "MultiLayerNetwork::setBias() - Invalid layer specified."},
      {"bias of a missing neuron", [&] { net.setBias(1, 2, 1.0); },
       "MultiLayerNetwork::setBias() - " + indexMessage},
      {"function of the input layer",
       [&] { net.setActivationFunction(0, vadov::identity, vadov::identity); },
       "MultiLayerNetwork::setActivationFunction() - Invalid layer provided"},
      {"function above the output layer",
       [&] { net.setActivationFunction(3, vadov::identity, vadov::identity); },
       "MultiLayerNetwork::setActivationFunction() - Invalid layer provided"},
      {"input one short",
       [&] {
         // Two values for three inputs: the size is checked before anything is evaluated into a
         // result.
         net.getOutput(vadov::Vector{1.0, 2.0});
       },
       "InputLayer::setInput() - Input vector provided has different size than size of layer"},
      {"layer too large", [&] { net.addLayer(vadov::MAX_LAYER_SIZE + 1); },
       "MultiLayerNetwork::addLayer() - Layer size must be between 0 and MAX_LAYER_SIZE (1000)"},
      {"negative layer", [&] { net.addLayer(-1); },
       "MultiLayerNetwork::addLayer() - Layer size must be between 0 and MAX_LAYER_SIZE (1000)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageOf(c.call), c.message) << c.what;
    EXPECT_EQ(net.getLayerCount(), 2) << c.what;
    EXPECT_EQ(net.getOutputCount(), 1) << c.what;
    EXPECT_EQ(net.getLayer(1)->getNeuron(0)->getInputCount(), 0) << c.what;
    // The bias is read through SimpleNeuron, and the static_cast is unchecked, so this relies on
    // neurons outside the input layer being of that type.
    EXPECT_EQ(static_cast<const vadov::SimpleNeuron*>(net.getLayer(1)->getNeuron(0))->getBias(),
              0.0)
        << c.what;
  }
}

TEST(MultiLayerNetworkTest, WithoutLayersThereIsNoOutput) {
  // With just an input layer there is nothing to evaluate, and layer 0 is not a valid source
  // because no layer follows it.
  MultiLayerNetwork net(2);
  EXPECT_EQ(net.getOutputCount(), 0);
  EXPECT_EQ(messageOf([&] {
              net.getOutput(vadov::Vector{1.0, 2.0});
            }),
            "MultiLayerNetwork::getOutput() - There is no output layer");
  EXPECT_EQ(messageOf([&] { net.connectLayer(0); }),
            "MultiLayerNetwork::connectLayer() - Invalid source layer specified.");
}

TEST(MultiLayerNetworkTest, OneLinkAndBias) {
  MultiLayerNetwork net(1);
  net.addLayer(1);
  net.connect(0, 0, 0, 2.0);
  net.setBias(1, 0, -1.0);
  // The sum is 2.0 * 0.5 - 1.0 = 0, which gives exactly 0.5; with input 1.0 below it is 2.0 - 1.0
  // = 1.
  EXPECT_EQ(net.getOutput(vadov::Vector{0.5}), (vadov::Vector{0.5}));
  EXPECT_EQ(net.getOutput(vadov::Vector{1.0}), (vadov::Vector{vadov::sigmoid(1.0)}));
}

TEST(MultiLayerNetworkTest, EvaluatesLayerByLayer) {
  for (bool fastPath : {false, true}) {
    // The switch is global and not part of the network. Running the same expectations with it off
    // and on requires both ways of evaluating to agree to the last bit.
    vadov::FastPath::setEnabled(fastPath);
    MultiLayerNetwork net(2);
    net.addLayer(2);
    net.addLayer(1);
    const double w[2][2] = {{0.5, -1.0}, {0.25, 2.0}};  // [hidden][input]
    for (int j = 0; j < 2; ++j) {
      // The table is indexed by destination first, while connect() takes the source neuron before
      // the destination neuron.
      for (int i = 0; i < 2; ++i) net.connect(0, i, j, w[j][i]);
    }
    net.connect(1, 0, 0, 1.5);
    net.connect(1, 1, 0, -0.75);
    net.setBias(1, 1, 0.1);
    net.setBias(2, 0, -0.2);
    const double x[2] = {0.3, 0.9};
    // Each expected sum starts at 0.0, adds the links in the order they were made and adds the
    // bias last. Another order could round differently and break the exact comparison. Here the
    // sum for h0 is 0.15 - 0.9 = -0.75, and for h1 it is 0.075 + 1.8 + 0.1 = 1.975.
    const double h0 = vadov::sigmoid(0.0 + w[0][0] * x[0] + w[0][1] * x[1]);
    const double h1 = vadov::sigmoid(0.0 + w[1][0] * x[0] + w[1][1] * x[1] + 0.1);
    const double out = vadov::sigmoid(0.0 + 1.5 * h0 + -0.75 * h1 + -0.2);
    EXPECT_EQ(net.getOutput(vadov::Vector{x[0], x[1]}), (vadov::Vector{out})) << fastPath;
    // Changes after an evaluation show in the next one.
    net.setBias(2, 0, 0.3);
    EXPECT_EQ(net.getOutput(vadov::Vector{x[0], x[1]}),
              (vadov::Vector{vadov::sigmoid(0.0 + 1.5 * h0 + -0.75 * h1 + 0.3)}))
        << fastPath;
    // Reconnecting a pair drops the old link and puts the new one at the end of the input list.
    // That is why the expected sums from here on add the h1 term before the h0 term.
    net.connect(1, 0, 0, -1.5);
    EXPECT_EQ(net.getOutput(vadov::Vector{x[0], x[1]}),
              (vadov::Vector{vadov::sigmoid(0.0 + -0.75 * h1 + -1.5 * h0 + 0.3)}))
        << fastPath;
    // A changed activation function applies to the whole layer.
    net.setActivationFunction(2, vadov::identity, vadov::identity);
    // With the identity function the output is the weighted sum plus bias itself, without the
    // sigmoid.
    EXPECT_EQ(net.getOutput(vadov::Vector{x[0], x[1]}),
              (vadov::Vector{0.0 + -0.75 * h1 + -1.5 * h0 + 0.3}))
        << fastPath;
  }
  // Restores the setting for tests that run later in the same process. The checks above are
  // EXPECT, not ASSERT, so a mismatch does not skip this line.
  vadov::FastPath::setEnabled(true);
}

TEST(MultiLayerNetworkTest, MetaData) {
  MultiLayerNetwork net(1);
  net.setMetaData("from a literal");
  EXPECT_EQ(net.getMetaData(), "from a literal");
  // The line break must come back unchanged, and the second call replaces the earlier text.
  net.setMetaData(std::string("two\nlines"));
  EXPECT_EQ(net.getMetaData(), "two\nlines");
}

TEST(TwoLayerNetworkTest, RecognitionShape) {
  TwoLayerNetwork net(256, 320, 80);
  EXPECT_EQ(net.getInputCount(), 256);
  EXPECT_EQ(net.getOutputCount(), 80);
  EXPECT_EQ(net.getLayerCount(), 2);
  EXPECT_EQ(net.getLayer(0)->getNeuron(255)->getLabel(), 255);
  EXPECT_EQ(net.getLayer(1)->getNeuron(0)->getLabel(), 1000);
  // The label rule also holds for larger layers: 1000 + 319 here and 2000 + 79 below.
  EXPECT_EQ(net.getLayer(1)->getNeuron(319)->getLabel(), 1319);
  EXPECT_EQ(net.getLayer(2)->getNeuron(79)->getLabel(), 2079);
  // The constructor sets up the shape but no links; those come from connectAll().
  EXPECT_EQ(net.getLayer(2)->getNeuron(0)->getInputCount(), 0);

  vadov::setRandomSeed(99);
  std::vector<double> draws;
  // One draw more than the first hidden neuron needs: draws 0 to 255 go to its 256 inputs, and
  // draw 256 must land on the first input of the second hidden neuron. This fixes the order in
  // which connectAll() uses the generator.
  for (int i = 0; i < 256 + 1; ++i) draws.push_back(vadov::randomWeight());
  vadov::setRandomSeed(99);
  net.connectAll();
  const vadov::Layer* inputs = net.getLayer(0);
  const vadov::Layer* hidden = net.getLayer(1);
  for (int i = 0; i < 256; ++i) {
    // ASSERT stops at the first mismatch, since one shifted draw would otherwise produce a long
    // run of failures.
    ASSERT_EQ(hidden->getNeuron(0)->getWeight(inputs->getNeuron(i)), draws[i]);
  }
  EXPECT_EQ(hidden->getNeuron(1)->getWeight(inputs->getNeuron(0)), draws[256]);
  for (int j = 0; j < 320; ++j) ASSERT_EQ(hidden->getNeuron(j)->getInputCount(), 256);
  for (int o = 0; o < 80; ++o) ASSERT_EQ(net.getLayer(2)->getNeuron(o)->getInputCount(), 320);
  EXPECT_EQ(net.getOutput(vadov::Vector(256, 1.0)).size(), 80u);
}

TEST(TwoLayerNetworkTest, AddLayerIsRefused) {
  TwoLayerNetwork net(2, 2, 1);
  // The layers built by the constructor are final, so the refused call must leave both counts as
  // they were.
  EXPECT_EQ(messageOf([&] { net.addLayer(5); }),
            "TwoLayerNetwork::addLayer() - TwoLayerNetwork is a restricted class. To use "
            "addLayer() use a MultiLayerNetwork instead.");
  EXPECT_EQ(net.getLayerCount(), 2);
  EXPECT_EQ(net.getOutputCount(), 1);
}

TEST(TwoLayerNetworkTest, InheritedMessagesNameTheDerivedClass) {
  TwoLayerNetwork net(2, 6, 1);
  EXPECT_EQ(messageOf([&] { net.connect(2, 0, 0, 1.0); }),
            "TwoLayerNetwork::connect() - Invalid source layer specified.");
  // The named helpers report as connect(), and the text from the layer shows which end was wrong:
  // input 2 of 2 here, output 1 of 1 in the next check.
  EXPECT_EQ(messageOf([&] { net.connectInputToHidden(2, 0, 1.0); }),
            "TwoLayerNetwork::connect() - InputLayer::getNeuron() - Invalid index specified");
  EXPECT_EQ(messageOf([&] { net.connectHiddenToOutput(0, 1); }),
            "TwoLayerNetwork::connect() - Layer::getNeuron() - Invalid index specified");
  EXPECT_EQ(messageOf([&] { net.setBias(3, 0, 0.0); }),
            "TwoLayerNetwork::setBias() - Invalid layer specified.");
  // A hidden layer that is too large fails inside the constructor with the size message, not with
  // the refusal that a later addLayer() call gets.
  EXPECT_EQ(messageOf([] { TwoLayerNetwork big(1, 1001, 1); }),
            "TwoLayerNetwork::addLayer() - Layer size must be between 0 and MAX_LAYER_SIZE (1000)");
}

TEST(TwoLayerNetworkTest, NamedConnectionsReplaceEarlierLinks) {
  TwoLayerNetwork net(2, 6, 1);
  const vadov::Neuron* hidden5 = net.getLayer(1)->getNeuron(5);
  vadov::Neuron* output = net.getLayer(2)->getNeuron(0);
  net.connectHiddenToOutput(5, 0, 0.5);
  // A second link between the same two neurons must replace the first: one input remains, with
  // weight 1.0 and not the sum 1.5.
  net.connectHiddenToOutput(5, 0, 1.0);
  EXPECT_EQ(output->getInputCount(), 1);
  EXPECT_EQ(output->getWeight(const_cast<vadov::Neuron*>(hidden5)), 1.0);
  std::vector<int> labels;
  std::vector<double> weights;
  output->getWeights(labels, weights);
  // The single label 1005 is hidden neuron 5 in layer 1, which confirms that the replaced link
  // left no second entry.
  EXPECT_EQ(labels, (std::vector<int>{1005}));

  vadov::setRandomSeed(5);
  const double expected = vadov::randomWeight();
  vadov::setRandomSeed(5);
  // Without a weight argument, the link takes the next random draw. The arguments are input 1,
  // then hidden neuron 2.
  net.connectInputToHidden(1, 2);
  EXPECT_EQ(net.getLayer(1)->getNeuron(2)->getWeight(net.getLayer(0)->getNeuron(1)), expected);
}

}  // namespace

namespace {

// Links both ways between two networks: from an input of `a` into each hidden neuron of `b`,
// and from a hidden neuron of `b` into the output of `a`.
void linkBothWays(MultiLayerNetwork& a, MultiLayerNetwork& b) {
  // The links are made on the neurons themselves, because the connect() of a network addresses
  // neurons by index within its own layers. Both networks need a hidden layer, and `a` needs its
  // output at layer 2.
  auto* inputOfA = a.getLayer(0)->getNeuron(0);
  for (int j = 0; j < b.getLayer(1)->getSize(); ++j) {
    static_cast<vadov::SimpleNeuron*>(b.getLayer(1)->getNeuron(j))->connect(inputOfA, 0.25);
  }
  static_cast<vadov::SimpleNeuron*>(a.getLayer(2)->getNeuron(0))
      ->connect(b.getLayer(1)->getNeuron(0), -0.5);
}

}  // namespace

// Destroying either of two networks joined by links takes those links out of the other, which
// keeps its own links and evaluates; also with the widest input layer.
TEST(MultiLayerNetworkTest, DestroyingEitherOfTwoLinkedNetworksLeavesTheOtherWhole) {
  // At the largest size, a hidden neuron of the second network has 1001 inputs, one more than a
  // single layer can supply.
  for (int inputs : {3, vadov::MAX_LAYER_SIZE}) {
    for (bool firstGoesFirst : {true, false}) {
      SCOPED_TRACE(testing::Message() << inputs << " inputs, first goes first: " << firstGoesFirst);
      auto first = std::make_unique<MultiLayerNetwork>(inputs);
      auto second = std::make_unique<MultiLayerNetwork>(inputs);
      for (MultiLayerNetwork* net : {first.get(), second.get()}) {
        net->addLayer(2);
        net->addLayer(1);
        net->connectLayer(0);
        net->connectLayer(1);
      }
      linkBothWays(*first, *second);
      // Bound before the reset below, so that the surviving network is reached without touching
      // the emptied pointer.
      MultiLayerNetwork& kept = firstGoesFirst ? *second : *first;
      // The extra links differ by side. With 3 inputs, a kept second network has 3 + 1 inputs at
      // each hidden neuron and 2 at its output; a kept first network has 3 and 2 + 1.
      const int hiddenInputs = inputs + (firstGoesFirst ? 1 : 0);
      const int outputInputs = 2 + (firstGoesFirst ? 0 : 1);
      EXPECT_EQ(kept.getLayer(1)->getNeuron(1)->getInputCount(), hiddenInputs);
      EXPECT_EQ(kept.getLayer(2)->getNeuron(0)->getInputCount(), outputInputs);
      (firstGoesFirst ? first : second).reset();
      EXPECT_EQ(kept.getLayer(1)->getNeuron(1)->getInputCount(), inputs);
      EXPECT_EQ(kept.getLayer(2)->getNeuron(0)->getInputCount(), 2);
      // The sending side must forget its links as well. In a kept first network, input 0 fed four
      // hidden neurons and is back to its own two; in a kept second network, hidden neuron 0 fed
      // two outputs and is back to one.
      EXPECT_EQ(kept.getLayer(0)->getNeuron(0)->getOutputCount(), 2);
      EXPECT_EQ(kept.getLayer(1)->getNeuron(0)->getOutputCount(), 1);
      // The weights are random, so just the size of the result is checked; the point is that
      // evaluation still works after the other network is gone.
      EXPECT_EQ(kept.getOutput(vadov::Vector(inputs, 1.0)).size(), 1u);
    }
  }
}
