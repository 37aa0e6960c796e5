// The first layer of a network: input neurons only.
#ifndef QUILLMARK_NEURALNET_INPUT_LAYER_H_
#define QUILLMARK_NEURALNET_INPUT_LAYER_H_

#include "neuralnet/common.h"
#include "neuralnet/layer.h"

namespace vadov {

class InputLayer : public Layer {
 public:
  // `size` input neurons labelled label * MAX_LAYER_SIZE + n; a size below 0 or above
  // MAX_LAYER_SIZE is refused.
  InputLayer(int label, int size);
  ~InputLayer() override;

  // Refuses anything whose class name is not "InputNeuron".
  void addNeuron(Neuron* neuron) override;
  const char* getClassName() const override;

  // Reads exactly getSize() values.
  virtual void setInput(const double* values);
  // Refuses a vector whose length differs from getSize().
  virtual void setInput(const Vector& values);

 private:
  friend class FastPath;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_INPUT_LAYER_H_
