// The tool's evaluator against getOutput, row by row, however many threads share a call;
// and the network loaded on a thread of its own, with the messages a load on the spot gives.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cli/network_evaluator.h"
#include "cli/network_loading.h"
#include "cli/recognize_pages.h"
#include "cli/tests/temp_folder.h"
#include "neuralnet/vadov.h"
#include "reader/model_for_network.h"

namespace quillmark {
namespace cli {
namespace {

// The same random 256-40-80 network for the same seed.
std::unique_ptr<vadov::TwoLayerNetwork> randomNetwork(std::uint32_t seed) {
  vadov::setRandomSeed(seed);
  auto network = std::make_unique<vadov::TwoLayerNetwork>(256, 40, 80);
  network->connectAll();
  return network;
}

// Glyph-like rows of 0 and 1, each row its own.
std::vector<double> rowsOf(int rows) {
  std::vector<double> inputs(static_cast<std::size_t>(rows) * 256);
  for (std::size_t i = 0; i < inputs.size(); ++i) inputs[i] = (i * 7 + i / 256 * 5) % 11 < 4;
  return inputs;
}

// Row by row through the objects.
std::vector<double> outputsOf(vadov::TwoLayerNetwork& network, const std::vector<double>& inputs) {
  std::vector<double> outputs;
  for (std::size_t at = 0; at < inputs.size(); at += 256) {
    const vadov::Vector out = network.getOutput(vadov::Vector(
        inputs.begin() + static_cast<long>(at), inputs.begin() + static_cast<long>(at + 256)));
    outputs.insert(outputs.end(), out.begin(), out.end());
  }
  return outputs;
}

void expectSameBits(const std::vector<double>& a, const std::vector<double>& b) {
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
}

TEST(NetworkEvaluatorTest, EveryRowAsGetOutputGivesItForEveryThreadCount) {
  const std::unique_ptr<vadov::TwoLayerNetwork> reference = randomNetwork(7);
  // Rows below one thread's share, at it, and over several shares that do not divide evenly.
  for (const int rows : {1, 127, 128, 389, 1000}) {
    const std::vector<double> inputs = rowsOf(rows);
    const std::vector<double> expected = outputsOf(*reference, inputs);
    for (const int threads : {1, 2, 3, 8}) {
      const NetworkEvaluator evaluator(randomNetwork(7), threads);
      std::vector<double> outputs(static_cast<std::size_t>(rows) * 80, -1.0);
      evaluator.evaluate(inputs.data(), rows, outputs.data());
      SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(threads) + " threads");
      expectSameBits(outputs, expected);
    }
  }
}

TEST(NetworkEvaluatorTest, TheSpareNetworkIsGivenOnceAndEvaluationGoesOnWithoutIt) {
  const std::unique_ptr<vadov::TwoLayerNetwork> reference = randomNetwork(11);
  const std::vector<double> inputs = rowsOf(300);
  NetworkEvaluator evaluator(randomNetwork(11), 4);
  std::unique_ptr<vadov::TwoLayerNetwork> spare = evaluator.takeSpareNetwork();
  ASSERT_NE(spare, nullptr);
  EXPECT_EQ(spare->getInputCount(), 256);
  EXPECT_EQ(evaluator.takeSpareNetwork(), nullptr);
  spare.reset();
  std::vector<double> outputs(300 * 80);
  evaluator.evaluate(inputs.data(), 300, outputs.data());
  expectSameBits(outputs, outputsOf(*reference, inputs));
}

class NetworkLoadingTest : public ::testing::Test {
 protected:
  TempFolder folder_;
};

TEST_F(NetworkLoadingTest, ALoadedNetworkEvaluatesAsTheFileDoesOnEveryThread) {
  const std::string path = folder_ / "random.net";
  randomNetwork(3)->save(path.c_str());
  vadov::TwoLayerNetwork reference(path.c_str());
  const std::vector<double> inputs = rowsOf(200);
  const std::vector<double> expected = outputsOf(reference, inputs);
  // The same network with the output layer's records first: not the writer's order, so
  // read through the network's objects rather than straight into the evaluator.
  const std::string moved = folder_ / "moved.net";
  {
    const std::string text = testing_support::readFile(path);
    const std::size_t records = text.find("Connections\n") + std::strlen("Connections\n");
    const std::size_t outputLayer = text.find(",2000,", records);
    const std::size_t outputStart = text.rfind('\n', outputLayer) + 1;
    testing_support::writeFile(moved, text.substr(0, records) + text.substr(outputStart) +
                                          text.substr(records, outputStart - records));
    vadov::EvaluatorFile straight;
    ASSERT_FALSE(vadov::readEvaluatorFile(moved.c_str(), 2, straight));
    ASSERT_TRUE(vadov::readEvaluatorFile(path.c_str(), 2, straight));
  }
  for (const RecognitionPass pass : {RecognitionPass::kClassic, RecognitionPass::kReading}) {
    for (const std::string& file : {path, moved}) {
      SCOPED_TRACE(file);
      const NetworkLoading loading(file, pass, 2);
      std::vector<std::vector<double>> outputs(4, std::vector<double>(200 * 80));
      std::vector<std::thread> readers;
      std::vector<char> waited(outputs.size());
      for (std::size_t t = 0; t < outputs.size(); ++t) {
        readers.emplace_back([&, t] {
          std::string error;
          waited[t] = loading.wait(error);
          if (waited[t]) loading.evaluator().evaluate(inputs.data(), 200, outputs[t].data());
        });
      }
      for (std::thread& reader : readers) reader.join();
      for (std::size_t t = 0; t < outputs.size(); ++t) {
        ASSERT_TRUE(waited[t]);
        expectSameBits(outputs[t], expected);
      }
      // The reading path reads a classic network through the classic glyph model.
      EXPECT_EQ(loading.model() != nullptr, pass == RecognitionPass::kReading);
    }
  }
}

TEST_F(NetworkLoadingTest, AFailedLoadGivesTheMessageOfALoadOnTheSpot) {
  const std::string garbage = folder_ / "garbage.net";
  testing_support::writeFile(garbage, "hello world\n");
  const std::string wide = folder_ / "wide.net";
  {
    vadov::TwoLayerNetwork network(100, 4, 80);
    network.connectAll();
    network.save(wide.c_str());
  }
  struct Case {
    std::string path;
    RecognitionPass pass;
  };
  const Case cases[] = {
      {folder_ / "none.net", RecognitionPass::kClassic},
      {garbage, RecognitionPass::kReading},
      {wide, RecognitionPass::kClassic},  // refused for its inputs
      {wide, RecognitionPass::kReading},  // no glyph model reads it
  };
  for (const Case& c : cases) {
    std::string expected;
    std::unique_ptr<vadov::TwoLayerNetwork> network =
        loadRecognitionNetwork(c.path, expected, c.pass);
    if (network) {
      ASSERT_EQ(reader::modelForNetwork(*network, expected), nullptr) << c.path;
      expected = "network '" + c.path + "': " + expected;
    }
    const NetworkLoading loading(c.path, c.pass, 1);
    std::string error;
    EXPECT_FALSE(loading.wait(error)) << c.path;
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(expected.empty());
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
