/*
 * Exercises single neurons and links directly, without building a network around them. Links are
 * made by calling connect on the receiving neuron, which enters the link in its own input list and
 * in the source's output list. Outputs are cached: a new input value, link, bias or activation
 * function marks the neurons it affects stale, and the next getOutput computes afresh. The tests
 * therefore often read an output, change one thing and read again. The later ones cover
 * destruction, bias rules, the exact text form and a link's weight change.
 */
#include <gtest/gtest.h>

#include <memory>

#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::InputNeuron;
using vadov::SimpleNeuron;
using vadov_test::messageOf;

// Two inputs feeding one biased neuron.
class SmallNeuronTest : public ::testing::Test {
 protected:
  InputNeuron first{0};
  InputNeuron second{1};
  // The arguments are the neuron's label and whether it may have a bias. Members are destroyed in
  // reverse order, so this neuron goes before the two inputs it is connected to.
  SimpleNeuron sum{1000, true};
};

// The weighted inputs cancel, 1.0 * 0.5 + 2.0 * -0.25 = 0, so the activation is the bias alone.
TEST_F(SmallNeuronTest, WeightedSumPlusBias) {
  first.setValue(1.0);
  second.setValue(2.0);
  sum.connect(&first, 0.5);
  sum.connect(&second, -0.25);
  sum.setBias(0.1);
  EXPECT_DOUBLE_EQ(sum.getActivation(), 0.1);
  EXPECT_DOUBLE_EQ(sum.getOutput(), vadov::sigmoid(0.1));
  EXPECT_NEAR(sum.getOutput(), 0.525, 0.0005);
}

TEST_F(SmallNeuronTest, NewNeuronReportsZeroUntilItChanges) {
  // Both caches start valid with 0, not sigmoid(0).
  EXPECT_EQ(sum.getOutput(), 0.0);
  // A weight of 0 adds nothing to the sum, but connecting still counts as a change, so the output
  // is now computed as sigmoid(0) = 0.5.
  sum.connect(&first, 0.0);
  EXPECT_EQ(sum.getOutput(), 0.5);
}

TEST_F(SmallNeuronTest, ConnectingAgainReplacesTheLink) {
  sum.connect(&first, 0.5);
  sum.connect(&second, 0.75);
  // The old link must leave both lists, or the sum would count this source twice.
  sum.connect(&first, -2.0);
  EXPECT_EQ(sum.getInputCount(), 2);
  EXPECT_EQ(first.getOutputCount(), 1);
  std::vector<int> labels;
  std::vector<double> weights;
  EXPECT_EQ(sum.getWeights(labels, weights), 2);
  // The new link goes to the end of the list.
  EXPECT_EQ(labels, (std::vector<int>{1, 0}));
  EXPECT_EQ(weights, (std::vector<double>{0.75, -2.0}));
  EXPECT_EQ(sum.getWeight(&first), -2.0);
}

TEST_F(SmallNeuronTest, UnconnectedSourceHasNoWeightAndDisconnectKeepsLists) {
  sum.connect(&first, 0.5);
  // A missing link reads as 0.0, the same as a link whose weight is 0; disconnecting such a source
  // is harmless.
  EXPECT_EQ(sum.getWeight(&second), 0.0);
  sum.disconnect(&second);
  EXPECT_EQ(sum.getInputCount(), 1);
  sum.disconnect(&first);
  EXPECT_EQ(sum.getInputCount(), 0);
  EXPECT_EQ(first.getOutputCount(), 0);
}

TEST_F(SmallNeuronTest, SetValueMakesOnlyDownstreamNeuronsRecompute) {
  InputNeuron other(2);
  SimpleNeuron elsewhere(1001, false);
  sum.connect(&first, 1.0);
  elsewhere.connect(&other, 1.0);
  first.setValue(0.0);
  other.setValue(0.0);
  EXPECT_EQ(sum.getOutput(), 0.5);
  EXPECT_EQ(elsewhere.getOutput(), 0.5);
  first.setValue(2.0);
  EXPECT_DOUBLE_EQ(sum.getOutput(), vadov::sigmoid(2.0));
  EXPECT_EQ(elsewhere.getOutput(), 0.5);
}

TEST_F(SmallNeuronTest, CachedOutputIsNotRecomputedWithoutAChange) {
  sum.connect(&first, 1.0);
  first.setValue(1.0);
  EXPECT_DOUBLE_EQ(sum.getOutput(), vadov::sigmoid(1.0));
  // A changed function only shows once the neuron is marked stale, which the setter does.
  sum.setActivationFunction(vadov::identity, vadov::identity);
  // The activation is 1.0 * 1.0, so identity gives 1.0 where a stale cache would still hold
  // sigmoid(1.0), about 0.731.
  EXPECT_EQ(sum.getOutput(), 1.0);
}

TEST(NeuronLifetimeTest, DestroyingANeuronRemovesItsLinksFromNeighbours) {
  InputNeuron source(0);
  SimpleNeuron target(2000, true);
  {
    // Dies at the closing brace while both neighbours live on, so its destructor has to take its
    // links out of their lists.
    SimpleNeuron middle(1000, true);
    middle.connect(&source, 0.5);
    target.connect(&middle, 0.25);
    EXPECT_EQ(source.getOutputCount(), 1);
    EXPECT_EQ(target.getInputCount(), 1);
  }
  EXPECT_EQ(source.getOutputCount(), 0);
  EXPECT_EQ(target.getInputCount(), 0);
}

TEST(NeuronBiasTest, NeuronWithoutBiasRefusesOne) {
  const std::string expected =
      "SimpleNeuron::setBias() - This neuron isn't supposed to have a bias";
  SimpleNeuron plain(1000, false);
  EXPECT_FALSE(plain.hasBias());
  EXPECT_EQ(messageOf([&] { plain.setBias(1.0); }), expected);
  EXPECT_EQ(plain.getBias(), 0.0);

  SimpleNeuron biased(1001, true);
  biased.setBias(0.75);
  EXPECT_EQ(biased.getBias(), 0.75);
  // Drops the value and also the permission: a later setBias throws just as for a neuron built
  // without a bias.
  biased.removeBias();
  EXPECT_FALSE(biased.hasBias());
  EXPECT_EQ(biased.getBias(), 0.0);
  EXPECT_EQ(messageOf([&] { biased.setBias(1.0); }), expected);
}

TEST(NeuronBiasTest, BiasIsAddedOnlyWhenPresent) {
  InputNeuron source(0);
  source.setValue(1.0);
  SimpleNeuron biased(1000, true);
  biased.setActivationFunction(vadov::identity, vadov::identity);
  biased.connect(&source, 2.0);
  biased.setBias(-0.5);
  EXPECT_EQ(biased.getOutput(), 1.5);
  biased.removeBias();
  // 1.5 was cached just before, so 2.0 appears only if removeBias marks the neuron stale.
  EXPECT_EQ(biased.getOutput(), 2.0);
}

TEST(NeuronTextTest, InputNeuronWithOneOutput) {
  InputNeuron source(3);
  SimpleNeuron target(1000, true);
  target.connect(&source, 0.25);
  EXPECT_EQ(source.toString(),
            "InputInputNeuron(3)\n"
            "- Inputs  : 0\n"
            "- Outputs : 1\n"
            "  (destination,weight) = (1000,0.250000) \n");
}

TEST(NeuronTextTest, SimpleNeuronListsInputsAndBias) {
  InputNeuron a(0);
  InputNeuron b(1);
  SimpleNeuron target(1000, true);
  target.connect(&a, 0.5);
  target.connect(&b, -1.25);
  target.setBias(0.125);
  EXPECT_EQ(target.toString(),
            "SimpleNeuron(1000)\n"
            "- Inputs  : 2\n"
            "  (source,weight)      = (0,0.500000) (1,-1.250000) \n"
            "- Outputs : 0\n"
            "- Bias = 0.125000\n");
  SimpleNeuron plain(1001, false);
  // With no links and no bias, the list lines and the bias line are left out altogether.
  EXPECT_EQ(plain.toString(), "SimpleNeuron(1001)\n- Inputs  : 0\n- Outputs : 0\n");
}

TEST(NeuronTextTest, HugeValuesAreWrittenInFull) {
  // %f of 1e300 needs over 300 characters; the pieces still fit their buffers.
  InputNeuron a(0);
  SimpleNeuron target(1000, true);
  target.connect(&a, 1e300);
  target.setBias(-1e300);
  const std::string text = target.toString();
  const std::string biasLine = text.substr(text.find("- Bias = "));
  EXPECT_EQ(biasLine.substr(0, 11), "- Bias = -1");
  // Sign included, the prefix has 10 characters; then come 301 integer digits, 7 for the point and
  // six decimals, and the newline: 319 in all.
  EXPECT_EQ(biasLine.size(), std::string("- Bias = -").size() + 301 + 7 + 1);
  EXPECT_EQ(biasLine.substr(biasLine.size() - 8), ".000000\n");
}

TEST(LinkTest, ChangeBookkeeping) {
  // A link outside both neurons' lists: only its own bookkeeping is looked at.
  InputNeuron source(0);
  SimpleNeuron target(1000, true);
  vadov::Link probe(&target, &source, 2.0);  // not entered in the lists
  EXPECT_EQ(probe.getDeltaWeight(), 0.0);
  EXPECT_EQ(probe.getPreviousDeltaWeight(), 0.0);
  probe.setDeltaWeight(0.25);
  // Adds the pending change to the weight, 2.0 + 0.25, then keeps it as the previous change and
  // clears the pending one.
  probe.updateWeight();
  EXPECT_EQ(probe.getWeight(), 2.25);
  EXPECT_EQ(probe.getPreviousDeltaWeight(), 0.25);
  EXPECT_EQ(probe.getDeltaWeight(), 0.0);
  EXPECT_EQ(probe.getSource(), &source);
  EXPECT_EQ(probe.getDestination(), &target);
}

}  // namespace
