// The tool's check that a network it reads is fully connected, layer to layer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/recognize_pages.h"
#include "neuralnet/vadov.h"

namespace quillmark {
namespace cli {
namespace {

// A link from neuron `source` of layer `layer` to neuron `destination` of the next.
struct LinkAt {
  int layer;
  int source;
  int destination;
};

TEST(CheckFullyConnectedTest, EveryNeuronNeedsOneLinkFromEachNeuronBelow) {
  // Every link of a 3-2-2 network, destination by destination.
  std::vector<LinkAt> all;
  for (int l = 0; l < 2; ++l) {
    for (int j = 0; j < 2; ++j) {
      for (int i = 0; i < (l == 0 ? 3 : 2); ++i) all.push_back({l, i, j});
    }
  }
  struct Case {
    std::string name;
    std::vector<LinkAt> links;
    std::string error;  // "" when the network passes
  };
  std::vector<LinkAt> replaced = all;
  replaced[2] = {0, 1, 0};  // neuron 1000 linked from 0 and 1 (the same link again), not 2
  const std::vector<LinkAt> cut(all.begin(), all.begin() + 7);
  const Case cases[] = {
      {"complete", all, ""},
      {"one source twice, another missing", replaced,
       "neuron 1000 has 2 links where its layer needs 3"},
      {"cut short", cut,
       "neuron 2000 has 1 links where its layer needs 2 (is the file cut short?)"},
  };
  for (const Case& c : cases) {
    vadov::MultiLayerNetwork network(3);
    network.addLayer(2);
    network.addLayer(2);
    for (const LinkAt& link : c.links)
      network.connect(link.layer, link.source, link.destination, 0.5);
    std::string error;
    EXPECT_EQ(checkFullyConnected(network, error), c.error.empty()) << c.name;
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
