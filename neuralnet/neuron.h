// The abstract neuron: cached activation, output and error, and its links.
#ifndef QUILLMARK_NEURALNET_NEURON_H_
#define QUILLMARK_NEURALNET_NEURON_H_

#include <cstddef>
#include <string>
#include <vector>

#include "neuralnet/common.h"

namespace vadov {

class Link;

// Neurons compute on demand: getOutput pulls from stale sources, and any change upstream
// marks the neuron and everything downstream stale. The error term of learning is cached
// the other way round: a change downstream marks everything upstream stale.
class Neuron {
 public:
  virtual void calculateOutput() = 0;
  virtual void calculateError() = 0;
  // Destroys every link of the neuron, inputs first, taking them out of the neighbours.
  virtual ~Neuron();

  Neuron(const Neuron&) = delete;
  Neuron& operator=(const Neuron&) = delete;

  virtual double getActivation();
  virtual double getOutput();
  virtual double getError();
  virtual int getLabel() const;
  virtual int getInputCount() const;
  virtual int getOutputCount() const;
  // Both stop at a neuron that is already stale.
  virtual void invalidateOutputCache();
  virtual void invalidateErrorCache();
  // Source labels and weights of the input links, in link order; returns their number.
  virtual int getWeights(std::vector<int>& labels, std::vector<double>& weights) const;
  // Removes the first input link from `from`, if any.
  virtual void disconnect(Neuron* from);
  // Weight of the input link from `from`; 0.0 when there is none.
  virtual double getWeight(Neuron* from) const;
  virtual std::string toString() const;
  virtual const char* getClassName() const = 0;
  // Makes room for this many input and output links in all, so that adding them up to there
  // moves no list (the network reader knows how many are coming).
  void reserveLinks(std::size_t inputs, std::size_t outputs);

 protected:
  explicit Neuron(int label);
  // Lets a destination enter a new link in its source's list.
  static void appendOutputLink(Neuron* source, Link* link) { source->outputLinks_.push_back(link); }

  int label_;
  bool outputValid_ = true;
  double activation_ = 0.0;
  double output_ = 0.0;
  bool errorValid_ = true;
  double error_ = 0.0;
  std::vector<Link*> inputLinks_;
  std::vector<Link*> outputLinks_;
  ActivationFunction activationFunction_;

 private:
  friend class Link;
  friend class FastPath;

  // Counts changes of the input links (added, removed, weight moved); FastPath's packed
  // copy of a network is valid while these stay as they were.
  unsigned long long linkVersion_ = 0;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_NEURON_H_
