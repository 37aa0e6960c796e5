/*
 * Creates, updates and removes weighted connections while keeping the two joined neurons
 * consistent. Construction marks cached results stale, destruction takes the link out of both
 * neurons' lists, and storage requests go to LinkBlock.
 */
#include "neuralnet/link.h"

#include <cstddef>
#include <vector>

#include "neuralnet/link_block.h"
#include "neuralnet/neuron.h"

namespace vadov {
namespace {

void removeFirstEqual(std::vector<Link*>& links, const Link* link) {
  for (auto it = links.begin(); it != links.end(); ++it) {
    if ((*it)->equals(link)) {
      links.erase(it);
      return;
    }
  }
}

}  // namespace

void* Link::operator new(std::size_t size) {
  return detail::LinkBlock::allocate(size, nullptr);
}

void* Link::operator new(std::size_t size, detail::LinkBlock* block) {
  return detail::LinkBlock::allocate(size, block);
}

void Link::operator delete(void* link) noexcept {
  detail::LinkBlock::deallocate(link);
}

// Runs only when a constructor throws inside a new expression that named a block; an ordinary
// delete uses the form above.
void Link::operator delete(void* link, detail::LinkBlock*) noexcept {
  detail::LinkBlock::deallocate(link);
}

Link::Link(Neuron* destination, Neuron* source, double weight)
    : source_(source),
      destination_(destination),
      weight_(weight),
      deltaWeight_(0.0),
      previousDeltaWeight_(0.0) {
  // Both walks stop at a stale neuron: one already stale needs no call.
  if (destination_->outputValid_) destination_->invalidateOutputCache();
  if (source_->errorValid_) source_->invalidateErrorCache();
  // Changes with every link made, destroyed or reweighted on the destination's input side.
  ++destination_->linkVersion_;
}

Link::~Link() {
  ++destination_->linkVersion_;
  removeFirstEqual(destination_->inputLinks_, this);
  removeFirstEqual(source_->outputLinks_, this);
}

bool Link::equals(const Link* other) const {
  return source_ == other->source_ && destination_ == other->destination_;
}

// With weight 0.5 and pending change 0.1, the weight becomes 0.6, the previous change 0.1 and the
// pending one 0. A second call with no new change leaves the weight alone but resets the previous
// change to 0.
void Link::updateWeight() {
  weight_ += deltaWeight_;
  previousDeltaWeight_ = deltaWeight_;
  deltaWeight_ = 0.0;
  ++destination_->linkVersion_;
}

}  // namespace vadov
