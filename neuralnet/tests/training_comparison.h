// Helpers of the tests that train one network two ways and compare the results: networks and
// sets of chosen shapes, a set that fails, and a comparison of everything a network holds.
#ifndef QUILLMARK_NEURALNET_TESTS_TRAINING_COMPARISON_H_
#define QUILLMARK_NEURALNET_TESTS_TRAINING_COMPARISON_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "neuralnet/vadov.h"

namespace vadov_test {

inline std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline vadov::Neuron* neuronOf(const vadov::MultiLayerNetwork& net, int layer, int j) {
  return net.getLayer(layer)->getNeuron(j);
}

// A neuron's input links, which no public operation hands out: a pointer to the protected
// member, formed through a class derived from Neuron.
struct LinksOf : vadov::Neuron {
  static const std::vector<vadov::Link*>& of(const vadov::Neuron* neuron) {
    static constexpr std::vector<vadov::Link*> vadov::Neuron::*kLinks = &LinksOf::inputLinks_;
    return neuron->*kLinks;
  }
};

// Every weight, previous and pending change and bias, then every cache as the public
// operations see it: a neuron left valid by mistake answers its old value where the other
// recomputes from the moved weights.
inline void expectSameState(const vadov::MultiLayerNetwork& a, const vadov::MultiLayerNetwork& b) {
  ASSERT_EQ(a.getLayerCount(), b.getLayerCount());
  std::vector<int> labelsA, labelsB;
  std::vector<double> weightsA, weightsB;
  for (int l = 1; l <= a.getLayerCount(); ++l) {
    ASSERT_EQ(a.getLayer(l)->getSize(), b.getLayer(l)->getSize());
    for (int j = 0; j < a.getLayer(l)->getSize(); ++j) {
      auto* na = static_cast<vadov::SimpleNeuron*>(neuronOf(a, l, j));
      auto* nb = static_cast<vadov::SimpleNeuron*>(neuronOf(b, l, j));
      na->getWeights(labelsA, weightsA);
      nb->getWeights(labelsB, weightsB);
      ASSERT_EQ(labelsA, labelsB);
      const std::vector<vadov::Link*>& linksA = LinksOf::of(na);
      const std::vector<vadov::Link*>& linksB = LinksOf::of(nb);
      for (std::size_t i = 0; i < weightsA.size(); ++i) {
        ASSERT_EQ(bitsOf(weightsA[i]), bitsOf(weightsB[i]))
            << "layer " << l << " neuron " << j << " link " << i;
        ASSERT_EQ(bitsOf(linksA[i]->getPreviousDeltaWeight()),
                  bitsOf(linksB[i]->getPreviousDeltaWeight()))
            << "previous change, layer " << l << " neuron " << j << " link " << i;
        ASSERT_EQ(bitsOf(linksA[i]->getDeltaWeight()), bitsOf(linksB[i]->getDeltaWeight()))
            << "pending change, layer " << l << " neuron " << j << " link " << i;
      }
      ASSERT_EQ(bitsOf(na->getBias()), bitsOf(nb->getBias())) << "layer " << l << " neuron " << j;
    }
  }
  // Errors first (output neurons answer their cached error; hidden ones recompute only when
  // stale), then outputs and activations, top layer first.
  for (int l = a.getLayerCount(); l >= 0; --l) {
    for (int j = 0; j < a.getLayer(l)->getSize(); ++j) {
      ASSERT_EQ(bitsOf(neuronOf(a, l, j)->getError()), bitsOf(neuronOf(b, l, j)->getError()))
          << "error of layer " << l << " neuron " << j;
    }
  }
  for (int l = a.getLayerCount(); l >= 0; --l) {
    for (int j = 0; j < a.getLayer(l)->getSize(); ++j) {
      ASSERT_EQ(bitsOf(neuronOf(a, l, j)->getActivation()),
                bitsOf(neuronOf(b, l, j)->getActivation()))
          << "activation of layer " << l << " neuron " << j;
      ASSERT_EQ(bitsOf(neuronOf(a, l, j)->getOutput()), bitsOf(neuronOf(b, l, j)->getOutput()));
    }
  }
}

inline std::unique_ptr<vadov::MultiLayerNetwork> makeNetwork(const std::vector<int>& sizes,
                                                             std::uint32_t seed) {
  vadov::setRandomSeed(seed);
  auto net = std::make_unique<vadov::MultiLayerNetwork>(sizes[0]);
  for (std::size_t l = 1; l < sizes.size(); ++l) net->addLayer(sizes[l]);
  for (std::size_t l = 0; l + 1 < sizes.size(); ++l) net->connectLayer(static_cast<int>(l));
  for (std::size_t l = 1; l < sizes.size(); ++l) {
    for (int j = 0; j < sizes[l]; j += 3) net->setBias(static_cast<int>(l), j, 0.01 * j - 0.2);
  }
  return net;
}

// Inputs of every kind the fast path treats apart: even pairs only 1 and +0 (as glyphs give
// them), odd pairs also -0 and other values.
inline vadov::Vector inputPattern(int size, int pair) {
  vadov::Vector in(size);
  if (pair % 2 == 0) {
    for (int i = 0; i < size; ++i) in[i] = (i * 5 + pair) % 3 == 0 ? 0.0 : 1.0;
    return in;
  }
  for (int i = 0; i < size; ++i) {
    switch ((i * 7 + pair * 3) % 5) {
      case 0:
        in[i] = 0.0;
        break;
      case 1:
        in[i] = 1.0;
        break;
      case 2:
        in[i] = -0.0;
        break;
      case 3:
        in[i] = 1.0;
        break;
      default:
        in[i] = 0.25 * ((i + pair) % 7) - 0.6;
        break;
    }
  }
  return in;
}

inline vadov::TrainingSet makeSet(int inputs, int outputs, int pairs) {
  vadov::TrainingSet set(inputs, outputs);
  for (int p = 0; p < pairs; ++p) {
    vadov::Vector out(outputs, 0.1);
    out[(p * 5) % outputs] = 0.9;
    set.addIOpair(inputPattern(inputs, p), out);
  }
  return set;
}

// A set whose reading fails after a few pairs.
class FailingSet : public vadov::TrainingSet {
 public:
  FailingSet(vadov::TrainingSet pairs, int failAt) : TrainingSet(pairs), failAt_(failAt) {}
  void getNextPair(vadov::Vector& input, vadov::Vector& output) override {
    if (++reads_ == failAt_) throw vadov::Exception("FailingSet::getNextPair() - worn out");
    TrainingSet::getNextPair(input, output);
  }

 private:
  int failAt_;
  int reads_ = 0;
};

}  // namespace vadov_test

#endif  // QUILLMARK_NEURALNET_TESTS_TRAINING_COMPARISON_H_
