// A weighted connection from a source neuron to a destination neuron.
#ifndef QUILLMARK_NEURALNET_LINK_H_
#define QUILLMARK_NEURALNET_LINK_H_

#include <cstddef>

namespace vadov {

class Neuron;
namespace detail {
class LinkBlock;
}

// A link belongs to the two neurons it joins: the destination's connect enters it in both
// neurons' lists, and destroying it takes it out of them again. Links are made with new and
// destroyed with delete, whether each has an allocation of its own or shares one with the other
// links of a network (the network reader places them in a block the network keeps until the
// last of them is gone).
class Link {
 public:
  static void* operator new(std::size_t size);
  // Room in `block` while it lasts, then on the heap.
  static void* operator new(std::size_t size, detail::LinkBlock* block);
  static void operator delete(void* link) noexcept;
  static void operator delete(void* link, detail::LinkBlock* block) noexcept;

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
