// An ordered, owning collection of neurons with a layer number.
#ifndef QUILLMARK_NEURALNET_LAYER_H_
#define QUILLMARK_NEURALNET_LAYER_H_

#include <vector>

#include "neuralnet/common.h"

namespace vadov {

class Neuron;

class Layer {
 public:
  explicit Layer(int label);
  // Destroys the neurons, first to last, and with them their links.
  virtual ~Layer();

  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  virtual int getLabel() const;
  virtual int getSize() const;
  // Takes ownership once stored. If it throws (a refused neuron, or no memory to store
  // it) nothing is taken and the caller still owns `neuron`.
  virtual void addNeuron(Neuron* neuron);
  // Throws for an index outside 0 to getSize() - 1.
  virtual Neuron* getNeuron(int index) const;
  virtual Vector getActivation() const;
  // Evaluates the neurons on demand, in index order.
  virtual Vector getOutput() const;
  virtual const char* getClassName() const;

 protected:
  int label_;
  int size_ = 0;
  std::vector<Neuron*> neurons_;

 private:
  friend class FastPath;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_LAYER_H_
