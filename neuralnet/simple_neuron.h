// A neuron forming the weighted sum of its inputs plus an optional bias; it learns by
// backpropagation.
#ifndef QUILLMARK_NEURALNET_SIMPLE_NEURON_H_
#define QUILLMARK_NEURALNET_SIMPLE_NEURON_H_

#include <string>

#include "neuralnet/common.h"
#include "neuralnet/neuron.h"

namespace vadov {

namespace detail {
class LinkBlock;
}

class SimpleNeuron : public Neuron {
 public:
  // Starts with sigmoid and its derivative and a bias of 0 (when it has one).
  SimpleNeuron(int label, bool hasBias);
  ~SimpleNeuron() override;

  void calculateOutput() override;
  void calculateError() override;
  std::string toString() const override;
  const char* getClassName() const override;

  // Throws when the neuron has no bias.
  virtual void setBias(double bias);
  virtual bool hasBias() const;
  virtual double getBias() const;
  virtual void removeBias();
  // For output neurons only: sets the error term from the desired output.
  virtual void setDesiredOutput(double desired);
  virtual void setActivationFunction(ActivationFunction function, ActivationFunction derivative);
  // Links `from` into this neuron, replacing an earlier link from it.
  virtual void connect(Neuron* from, double weight);
  // The same with a randomWeight().
  virtual void connect(Neuron* from);
  // connect for a source the caller knows has no link into this neuron yet, without looking
  // for one (the network reader, whose files list each neuron's sources in order). The link is
  // placed in `block` while it has room (see Link).
  void appendLink(Neuron* from, double weight, detail::LinkBlock* block = nullptr);
  // Computes the pending changes of the input weights and the bias.
  virtual void calculateNewWeights(double learningRate, double momentum);
  // Applies the pending changes.
  virtual void update();

 private:
  friend class FastPath;

  bool hasBias_;
  double bias_ = 0.0;
  double biasDelta_ = 0.0;
  ActivationFunction derivative_;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_SIMPLE_NEURON_H_
