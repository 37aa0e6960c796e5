// A weighted connection from a source neuron to a destination neuron.
#ifndef QUILLMARK_NEURALNET_LINK_H_
#define QUILLMARK_NEURALNET_LINK_H_

namespace vadov {

class Neuron;

// A link belongs to the two neurons it joins: the destination's connect enters it in both
// neurons' lists, and destroying it takes it out of them again.
class Link {
 public:
  // Invalidates the destination's output cache and the source's error cache.
  Link(Neuron* destination, Neuron* source, double weight);
  virtual ~Link();

  Link(const Link&) = delete;
  Link& operator=(const Link&) = delete;

  Neuron* getSource() const { return source_; }
  Neuron* getDestination() const { return destination_; }
  double getWeight() const { return weight_; }

  // Same source and same destination.
  bool equals(const Link* other) const;

  // Learning bookkeeping: the pending change, and the change applied last time.
  double getDeltaWeight() const { return deltaWeight_; }
  void setDeltaWeight(double delta) { deltaWeight_ = delta; }
  double getPreviousDeltaWeight() const { return previousDeltaWeight_; }
  // Applies the pending change and remembers it for the momentum term.
  void updateWeight();

 private:
  friend class FastPath;

  Neuron* source_;
  Neuron* destination_;
  double weight_;
  double deltaWeight_;
  double previousDeltaWeight_;
};

}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_LINK_H_
