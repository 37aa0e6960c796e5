// The numbers of network files: the writer against the output stream's own form, byte for
// byte, and the reader's plain-record route against its field by field one.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::MultiLayerNetwork;
using vadov_test::messageOf;
using vadov_test::readFile;
using vadov_test::weightOf;
using vadov_test::writeFile;

std::uint64_t bitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The file as the writer wrote it through a std::ostream, number by number.
std::string streamWriterText(const MultiLayerNetwork& net) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << "VADOV_FILE "
      << "1.0" << '\n'
      << "# Network information, the next line identifies the type of network\n"
      << "# Constructing a network from a file which doesn't have the following identifier\n"
      << "# should result in an error \n"
      << "# DO NOT MAKE FORMAT CHANGES TO THIS FILE\n"
      << "MultiLayerNetwork\n"
      << "MAX_LAYER_SIZE " << vadov::MAX_LAYER_SIZE
      << " # There cannot be more than these many neurons in a layer\n"
      << "INPUTS " << net.getInputCount() << '\n'
      << "OUTPUTS " << net.getOutputCount() << '\n'
      << '\n'
      << "BEGIN_META_DATA\n";
  const std::string metaData = net.getMetaData();
  if (!metaData.empty()) out << metaData << '\n';
  out << "END_META_DATA\n"
      << '\n'
      << "# Below follow layer sizes, the last one is the same as OUTPUTS\n"
      << "# " << std::string(73, '-') << '\n';
  const int layers = net.getLayerCount();
  for (int k = 0; k < layers; ++k) {
    out << "SIZE " << net.getLayer(k + 1)->getSize() << " # of layer " << k << '\n';
  }
  out << "# Now follows information on the neural connections\n"
      << "# Basically, MAX_LAYER_SIZE puts an upper bound on the number of neurons in a layer\n"
      << "# so connections are specified as (label 1),(label 2),(weight) where \n"
      << "# there is a connection from (label 1) --> (label 2) of weight (weight)\n"
      << "# The label of neurons is MAX_LAYER_SIZE*L+N where L is the layer number and N is the\n"
      << "# neuron number in that layer\n"
      << "# Label of input layer is 0, layer below it is 1 and so on\n"
      << "Biases\n";
  for (int k = 0; k < layers; ++k) {
    const vadov::Layer* layer = net.getLayer(k + 1);
    out << "# Layer " << k << ", " << layer->getSize() << " lines follow\n";
    for (int n = 0; n < layer->getSize(); ++n) {
      out << static_cast<const vadov::SimpleNeuron*>(layer->getNeuron(n))->getBias() << '\n';
    }
  }
  out << "Connections\n";
  std::vector<int> labels;
  std::vector<double> weights;
  for (int l = 0; l <= layers; ++l) {
    const vadov::Layer* layer = net.getLayer(l);
    for (int n = 0; n < layer->getSize(); ++n) {
      const vadov::Neuron* neuron = layer->getNeuron(n);
      const int count = neuron->getWeights(labels, weights);
      for (int i = 0; i < count; ++i) {
        out << labels[i] << ',' << neuron->getLabel() << ',' << weights[i] << '\n';
      }
    }
  }
  return out.str();
}

// Values at every turn of the 6-digit form: both notations and the switch between them,
// rounding up into the next power of ten, exact ties at the seventh digit (to even), values
// just beside a tie, the extremes, zeros of both signs, infinities and NaNs of both signs.
std::vector<double> awkwardValues() {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> values = {
      0.0,         -0.0,         1.0,       -1.0,      0.5,        0.25,       0.1,
      -0.2,        0.123456,     0.1234565, 0.1234575, 1234565.0,  1234575.0,  999999.5,
      999999.4,    99999.95,     9.9999995, 0.0001,    0.00001,    1e-05,      -3e-07,
      9.99999e-05, 9.999995e-5,  123456.0,  1234567.0, 1e+06,      100000.0,   1e27,
      9.99999e26,  1e-17,        1e-18,     1e-300,    1e300,      DBL_MAX,    -DBL_MAX,
      DBL_MIN,     DBL_TRUE_MIN, 0.015625,  1.0 / 3.0, -2.0 / 3.0, 1e-5 * 7.5, 12.3456789,
      inf,         -inf,         nan,       -nan,
  };
  for (double tie : {0.1234565, 1234565.0, 2.0000005, 8.5e-7}) {
    values.push_back(std::nextafter(tie, 0.0));
    values.push_back(std::nextafter(tie, 1e300));
  }
  // Near enough a tie that only the last few bits of the scaled value tell the way.
  for (double offset : {-1e-6, -2e-7, 2e-7, 1e-6}) {
    values.push_back(0.1234565 + offset * 1e-6);
    values.push_back(1234565.0 + offset * 10);
    values.push_back(-8.5e-7 + offset * 1e-12);
  }
  // Random values over all magnitudes and random bit patterns.
  std::mt19937_64 random(20261224);
  for (int i = 0; i < 3000; ++i) {
    values.push_back(std::ldexp(std::uniform_real_distribution<double>(-1.0, 1.0)(random),
                                static_cast<int>(random() % 200) - 100));
    const std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    values.push_back(any);
  }
  return values;
}

class NetworkTextTest : public ::testing::Test {
 protected:
  vadov_test::ScratchDir dir;
};

TEST_F(NetworkTextTest, WriterWritesWhatTheStreamWrites) {
  const std::vector<double> values = awkwardValues();
  // Every value once as a weight and, for the first of them, as a bias.
  const int hidden = 64;
  const int inputs = static_cast<int>(values.size() + hidden - 1) / hidden;
  MultiLayerNetwork net(inputs);
  net.addLayer(hidden);
  net.addLayer(3);
  net.setMetaData("metadata\nof two lines");
  std::size_t next = 0;
  for (int h = 0; h < hidden; ++h) {
    for (int i = 0; i < inputs; ++i) net.connect(0, i, h, values[next++ % values.size()]);
    net.setBias(1, h, values[h]);
  }
  net.connectLayer(1);
  const std::string path = dir.file("awkward.net");
  net.save(path.c_str());
  const std::string written = readFile(path);
  const std::string expected = streamWriterText(net);
  ASSERT_EQ(written.size(), expected.size());
  EXPECT_TRUE(written == expected);
  // Where they part, the first line that differs.
  for (std::size_t at = 0; at < written.size(); ++at) {
    if (written[at] == expected[at]) continue;
    const std::size_t start = written.rfind('\n', at) + 1;
    ADD_FAILURE() << "written " << written.substr(start, written.find('\n', at) - start)
                  << ", stream " << expected.substr(start, expected.find('\n', at) - start);
    break;
  }

  // Read back and written again, the same bytes; the weights are those the text gives.
  MultiLayerNetwork loaded(path.c_str());
  const std::string again = dir.file("again.net");
  loaded.save(again.c_str());
  EXPECT_TRUE(readFile(again) == written);
  std::istringstream text(written.substr(written.find("Connections\n") + 12));
  std::string line;
  for (int h = 0; h < hidden && std::getline(text, line); ++h) {
    const double fromText = std::strtod(line.substr(line.rfind(',') + 1).c_str(), nullptr);
    const double read = weightOf(loaded, 0, 0, h);
    if (std::isnan(fromText)) {
      EXPECT_TRUE(std::isnan(read)) << line;
    } else {
      EXPECT_EQ(bitsOf(read), bitsOf(fromText)) << line;
    }
    for (int i = 1; i < inputs; ++i) std::getline(text, line);
  }
}

// What reading a file gives: the failure's message, or every link's weight.
struct Outcome {
  std::string message;
  std::vector<std::uint64_t> weights;  // bits; a NaN as one value
  bool operator==(const Outcome& other) const {
    return message == other.message && weights == other.weights;
  }
};

Outcome readOutcome(const std::string& path) {
  Outcome outcome;
  testing::internal::CaptureStderr();
  try {
    MultiLayerNetwork net(path.c_str());
    std::vector<int> labels;
    std::vector<double> weights;
    for (int j = 0; j < net.getLayer(1)->getSize(); ++j) {
      net.getLayer(1)->getNeuron(j)->getWeights(labels, weights);
      outcome.weights.push_back(static_cast<std::uint64_t>(labels.size()));
      for (double w : weights) outcome.weights.push_back(std::isnan(w) ? 1 : bitsOf(w));
    }
  } catch (const vadov::Exception& e) {
    outcome.message = e.getMessage();
  }
  testing::internal::GetCapturedStderr();
  return outcome;
}

// Each weight text read in the writer's plain form ("1,1000,w") and spread out with blanks
// (read field by field) gives the same network, or the same failure; a text that is all
// decimal number gives the double it names.
TEST_F(NetworkTextTest, PlainRecordsReadLikeSpreadOnes) {
  const char* weights[] = {
      "0.5",
      "-0.25",
      "1e-05",
      "-3e-07",
      "0.123457",
      "123456",
      "1.23457e+06",
      "9.99999e+26",
      "1e+27",
      "1e-17",
      "1e-18",
      "4.94066e-324",
      "1.79769e+308",
      "0",
      "-0",
      "0.000",
      "007.5",
      "5.",
      ".5",
      "+0.5",
      "1E5",
      "2.5e+5",
      "1e0022",
      "1e23",
      "0.1234567890123456789",
      "123456789012345",
      "1234567890123456",
      "0.30000000000000004",
      "inf",
      "-inf",
      "nan",
      "-nan",
      "infinity",
      "1e",
      "1e+",
      "-",
      ".",
      "1.5e-",
      "0x10",
      "1,5",
      "2.5#note",
      "1e-400",
      "1e400",
  };
  const std::string head = "VADOV_FILE 1.0\nMultiLayerNetwork\nINPUTS 2\nSIZE 2\nConnections\n";
  for (const char* w : weights) {
    SCOPED_TRACE(w);
    const std::string plain = dir.file("plain.net");
    const std::string spread = dir.file("spread.net");
    writeFile(plain, head + "1,1000," + w + "\n0,1001,0.75\n");
    writeFile(spread, head + "1 , 1000 , " + w + "\n0 , 1001 , 0.75\n");
    const Outcome fromPlain = readOutcome(plain);
    EXPECT_TRUE(fromPlain == readOutcome(spread)) << fromPlain.message;

    char* end = nullptr;
    const double named = std::strtod(w, &end);
    const bool decimal = *end == '\0' && std::strchr(w, 'x') == nullptr && std::isfinite(named);
    if (decimal && fromPlain.message.empty()) {
      ASSERT_GE(fromPlain.weights.size(), 2u);
      EXPECT_EQ(fromPlain.weights[1], bitsOf(named));
    }
  }
}

}  // namespace
