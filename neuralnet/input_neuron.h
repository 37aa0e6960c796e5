// A neuron whose value is set from outside; it has no inputs of its own.
#ifndef QUILLMARK_NEURALNET_INPUT_NEURON_H_
#define QUILLMARK_NEURALNET_INPUT_NEURON_H_

#include <string>

#include "neuralnet/neuron.h"

namespace vadov {

class InputNeuron : public Neuron {
 public:
  explicit InputNeuron(int label);
  ~InputNeuron() override;

  void calculateOutput() override;
  void calculateError() override;
  std::string toString() const override;
  const char* getClassName() const override;

  // Sets activation and output and marks everything downstream stale.
  void setValue(double value);

 private:
  friend class FastPath;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_INPUT_NEURON_H_
