#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "neuralnet/input_neuron.h"
#include "neuralnet/link.h"
#include "neuralnet/link_block.h"
#include "neuralnet/simple_neuron.h"

namespace {

using vadov::Link;
using vadov::detail::LinkBlock;

std::uintptr_t address(const Link* link) {
  return reinterpret_cast<std::uintptr_t>(link);
}

// Links made in a block of some capacity, more of them than it holds or fewer, deleted first to
// last or last to first, the block dropped before the links go or after: the block's links sit
// side by side, the rest elsewhere, and each keeps its own values to the end (the sanitizer
// build checks that every piece of memory is returned once).
TEST(LinkBlockTest, LinksComeAndGoInAnyOrder) {
  const struct {
    int capacity;
    int links;
    bool lastFirst;
    bool dropFirst;
  } cases[] = {
      {4, 4, false, false}, {4, 6, true, false}, {4, 2, false, true},
      {1, 3, true, true},   {8, 8, true, true},  {3, 0, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.capacity << " " << c.links << " " << c.lastFirst << " " << c.dropFirst);
    vadov::InputNeuron source(0);
    vadov::SimpleNeuron destination(1000, true);
    LinkBlock* block = LinkBlock::create(static_cast<std::size_t>(c.capacity));
    std::vector<Link*> links;
    for (int i = 0; i < c.links; ++i) links.push_back(new (block) Link(&destination, &source, i));
    for (int i = 0; i < c.links; ++i) EXPECT_EQ(links[i]->getWeight(), i);
    const int inBlock = std::min(c.capacity, c.links);
    for (int i = 2; i < inBlock; ++i) {
      EXPECT_EQ(address(links[i]) - address(links[i - 1]), address(links[1]) - address(links[0]));
    }
    if (inBlock >= 1 && c.links > inBlock) {
      const std::uintptr_t blockEnd =
          address(links[0]) + (inBlock < 2 ? 0 : address(links[1]) - address(links[0])) * inBlock;
      for (int i = inBlock; i < c.links; ++i) {
        EXPECT_TRUE(address(links[i]) < address(links[0]) || address(links[i]) >= blockEnd);
      }
    }
    if (c.dropFirst) LinkBlock::drop(block);
    if (c.lastFirst) std::reverse(links.begin(), links.end());
    for (Link* link : links) {
      EXPECT_EQ(link->getSource(), &source);
      EXPECT_EQ(link->getDestination(), &destination);
      delete link;
    }
    if (!c.dropFirst) LinkBlock::drop(block);
  }
}

// A link of a block and one of its own are deleted the same way from a neuron's lists.
TEST(LinkBlockTest, NeuronsDeleteTheLinksOfABlock) {
  LinkBlock* block = LinkBlock::create(1);
  auto source = std::make_unique<vadov::InputNeuron>(0);
  auto destination = std::make_unique<vadov::SimpleNeuron>(1000, true);
  vadov::InputNeuron second(1);
  destination->appendLink(source.get(), 0.5, block);
  destination->appendLink(&second, -0.5, block);  // the block is full: on the heap
  LinkBlock::drop(block);
  EXPECT_EQ(destination->getWeight(source.get()), 0.5);
  EXPECT_EQ(destination->getWeight(&second), -0.5);
  source.reset();  // takes the block's link out of the destination
  EXPECT_EQ(destination->getInputCount(), 1);
  EXPECT_EQ(second.getOutputCount(), 1);
  destination.reset();
  EXPECT_EQ(second.getOutputCount(), 0);
}

}  // namespace
