/*
 * Builds small layers by hand and checks labels, sizes, index checks, input and output order, and
 * who owns the neurons. An InputLayer makes its own neurons, while a plain Layer is given them
 * through addNeuron() and deletes those it took. Values set on an input layer reach a later layer
 * through links made with connect(), and are computed when its activation or output is asked for.
 */
#include <gtest/gtest.h>

#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov_test::messageOf;

// A label is the layer number times 1000 plus the position, so the neurons of layer 2 are 2000,
// 2001 and 2002.
TEST(InputLayerTest, LabelsNeuronsFromTheLayerNumber) {
  vadov::InputLayer layer(2, 3);
  EXPECT_EQ(layer.getLabel(), 2);
  ASSERT_EQ(layer.getSize(), 3);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(layer.getNeuron(n)->getLabel(), 2000 + n);
    EXPECT_STREQ(layer.getNeuron(n)->getClassName(), "InputNeuron");
  }
  EXPECT_STREQ(layer.getClassName(), "InputLayer");
}

TEST(InputLayerTest, RefusesSizesOutsideTheLabelRange) {
  const std::string expected =
      "InputLayer::InputLayer() - Layer size must be between 0 and MAX_LAYER_SIZE (1000)";
  // Both ends of the range are tried: 1001 and -1 are refused, 1000 and 0 are accepted. With 1001
  // neurons, the last one of layer 0 would get label 1000, which belongs to the first neuron of
  // layer 1.
  EXPECT_EQ(messageOf([] { vadov::InputLayer layer(0, vadov::MAX_LAYER_SIZE + 1); }), expected);
  EXPECT_EQ(messageOf([] { vadov::InputLayer layer(0, -1); }), expected);
  EXPECT_EQ(vadov::InputLayer(0, vadov::MAX_LAYER_SIZE).getSize(), vadov::MAX_LAYER_SIZE);
  EXPECT_EQ(vadov::InputLayer(0, 0).getSize(), 0);
}

TEST(LayerTest, GetNeuronChecksTheIndex) {
  vadov::Layer plain(1);
  plain.addNeuron(new vadov::SimpleNeuron(1000, true));
  plain.addNeuron(new vadov::SimpleNeuron(1001, true));
  vadov::InputLayer input(0, 2);
  EXPECT_EQ(plain.getNeuron(1)->getLabel(), 1001);
  EXPECT_EQ(messageOf([&] { plain.getNeuron(-1); }),
            "Layer::getNeuron() - Invalid index specified");
  EXPECT_EQ(messageOf([&] { plain.getNeuron(2); }), "Layer::getNeuron() - Invalid index specified");
  // InputLayer has its own check with its own class name in the message, so the two layer types
  // are tested separately.
  EXPECT_EQ(messageOf([&] { input.getNeuron(2); }),
            "InputLayer::getNeuron() - Invalid index specified");
}

TEST(InputLayerTest, SetInputOfTheWrongLengthChangesNothing) {
  vadov::InputLayer layer(0, 3);
  layer.setInput(vadov::Vector{1.0, 2.0, 3.0});
  EXPECT_EQ(messageOf([&] {
              layer.setInput(vadov::Vector{9.0, 9.0});
            }),
            "InputLayer::setInput() - Input vector provided has different size than size of layer");
  // The old values are all still there, so the length is compared before the first neuron is
  // changed.
  EXPECT_EQ(layer.getOutput(), (vadov::Vector{1.0, 2.0, 3.0}));
  // This overload gets no length. The array must hold at least as many values as the layer has
  // neurons.
  const double values[] = {4.0, 5.0, 6.0};
  layer.setInput(values);
  EXPECT_EQ(layer.getActivation(), (vadov::Vector{4.0, 5.0, 6.0}));
}

TEST(InputLayerTest, RefusesOtherNeurons) {
  vadov::InputLayer layer(0, 1);
  vadov::SimpleNeuron* stranger = new vadov::SimpleNeuron(1, true);
  EXPECT_EQ(messageOf([&] { layer.addNeuron(stranger); }),
            "InputLayer::addNeuron() - Neuron added is not an InputNeuron");
  EXPECT_EQ(layer.getSize(), 1);
  delete stranger;  // not taken
  // An accepted neuron belongs to the layer from here on and must not be deleted by the caller.
  layer.addNeuron(new vadov::InputNeuron(1));
  EXPECT_EQ(layer.getSize(), 2);
}

TEST(LayerTest, EmptyLayerHasEmptyOutput) {
  vadov::Layer layer(4);
  EXPECT_TRUE(layer.getOutput().empty());
  EXPECT_TRUE(layer.getActivation().empty());
}

TEST(LayerTest, OutputsInIndexOrder) {
  vadov::InputLayer input(0, 1);
  vadov::Layer layer(1);
  auto* a = new vadov::SimpleNeuron(1000, true);
  auto* b = new vadov::SimpleNeuron(1001, true);
  layer.addNeuron(a);
  layer.addNeuron(b);
  // Opposite weights tell the two neurons apart: an input of 2 gives activations 2 and -2, in the
  // order of addNeuron(). The output is the sigmoid of each.
  a->connect(input.getNeuron(0), 1.0);
  b->connect(input.getNeuron(0), -1.0);
  input.setInput(vadov::Vector{2.0});
  EXPECT_EQ(layer.getActivation(), (vadov::Vector{2.0, -2.0}));
  EXPECT_EQ(layer.getOutput(), (vadov::Vector{vadov::sigmoid(2.0), vadov::sigmoid(-2.0)}));
}

TEST(LayerTest, DestroyingALayerDropsLinksOfOtherLayers) {
  vadov::InputLayer input(0, 2);
  {
    // The inner scope destroys the layer while the input layer is still alive. Its neurons must
    // take their links out of the input neurons' lists, or those lists would keep pointers to
    // deleted links.
    vadov::Layer layer(1);
    auto* neuron = new vadov::SimpleNeuron(1000, true);
    layer.addNeuron(neuron);
    neuron->connect(input.getNeuron(0), 1.0);
    neuron->connect(input.getNeuron(1), 1.0);
    EXPECT_EQ(input.getNeuron(0)->getOutputCount(), 1);
  }
  EXPECT_EQ(input.getNeuron(0)->getOutputCount(), 0);
  EXPECT_EQ(input.getNeuron(1)->getOutputCount(), 0);
}

}  // namespace
