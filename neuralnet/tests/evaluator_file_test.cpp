// A network file read straight into an evaluator against the same file read by the network's
// constructor: the same counts, metadata and outputs bit for bit where the straight reader takes
// the file, and nothing taken (nor printed) where the file is not laid out as the writer lays it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "neuralnet/evaluator_file.h"
#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::BatchEvaluator;
using vadov::EvaluatorFile;
using vadov::MultiLayerNetwork;
using vadov_test::writeFile;

// File texts are built from these fragments: an identification, the layer declarations, then
// records after a Connections word. The fixture writes a text to its scratch folder and hands the
// path to readEvaluatorFile with a limit on the layers. Where the file should be taken, the same
// path also goes through the MultiLayerNetwork constructor, and both evaluators run on the same
// rows. The tests go from files saved by the library, through hand-written variants and one long
// file edited in the middle, to files that must be refused.
const std::string kId = "VADOV_FILE 1.0\nMultiLayerNetwork\n";
// Layer 0 is the two inputs, so the net needs 2 * 2 + 2 * 1 = 6 records. A record is source,
// destination, weight, with labels of layer * factor + index: 1001 is the second neuron of layer 1
// where the factor is 1000.
const std::string kTwoByTwo = "INPUTS 2\nSIZE 2\nSIZE 1\n";
// Every record of a 2-2-1 network, in the writer's order.
const std::string kTwoByTwoRecords =
    "0,1000,0.25\n1,1000,-0.5\n0,1001,0.125\n1,1001,2\n1000,2000,-1.5\n1001,2000,3e-07\n";

// Comparing bits rather than doubles tells 0.0 from -0.0 and lets a NaN equal a NaN, which ==
// would not do.
std::uint64_t bitsOf(double x) {
  if (std::isnan(x)) return 0x7ff8000000000000u;  // no NaN sign or payload is promised
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Rows of 0 and 1 and rows of other values, `inputs` wide.
std::vector<double> someRows(int inputs, int rows) {
  std::vector<double> values;
  for (int r = 0; r < rows; ++r) {
    for (int i = 0; i < inputs; ++i) {
      // Row 0 starts 1, 0, 0, 1, since 7 * i is divisible by 3 only at i = 0, 3 and so on. Row 1
      // starts 0.37 - 0.11 = 0.26, then 0.63.
      values.push_back(r % 2 == 0 ? static_cast<double>((i * 7 + r) % 3 == 0)
                                  : 0.37 * (i + 1) - 0.11 * r);
    }
  }
  return values;
}

std::vector<std::uint64_t> outputsOf(const BatchEvaluator& evaluator, const std::vector<double>& in,
                                     int rows) {
  // The evaluator writes into a buffer the caller provides, so it is sized beforehand for the
  // outputs of all rows. Widening rows first keeps the product out of int arithmetic.
  std::vector<double> out(static_cast<std::size_t>(rows) * evaluator.outputCount());
  evaluator.evaluate(in.data(), rows, out.data());
  std::vector<std::uint64_t> bits;
  for (double v : out) bits.push_back(bitsOf(v));
  return bits;
}

class EvaluatorFileTest : public ::testing::Test {
 protected:
  // The counter gives each text its own name, net1.net, net2.net and so on, so cases of one test
  // do not overwrite each other.
  std::string file(const std::string& text) {
    const std::string path = dir_.file("net" + std::to_string(++files_) + ".net");
    writeFile(path, text);
    return path;
  }

  // The straight reader takes the file, and agrees with the constructor on everything.
  void expectTakenAsTheConstructorReadsIt(const std::string& path, int layerLimit,
                                          const std::string& what, int threads = 4) {
    EvaluatorFile read;
    // Only the straight read is captured, not the constructor's. The capture has to be ended
    // before any ASSERT can return, because googletest allows one stderr capture at a time.
    testing::internal::CaptureStderr();
    const bool taken = vadov::readEvaluatorFile(path.c_str(), layerLimit, read, threads);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << what;
    // A failed ASSERT leaves only this helper, so the caller's loop goes on with its next case. It
    // also keeps the null evaluator from being dereferenced below.
    ASSERT_TRUE(taken) << what;
    ASSERT_NE(read.evaluator, nullptr) << what;
    const MultiLayerNetwork network(path.c_str());
    EXPECT_EQ(read.inputCount, network.getInputCount()) << what;
    EXPECT_EQ(read.outputCount, network.getOutputCount()) << what;
    EXPECT_EQ(read.layerCount, network.getLayerCount()) << what;
    EXPECT_EQ(read.metaData, network.getMetaData()) << what;
    const BatchEvaluator expected(network);
    // The evaluator holds counts of its own, checked apart from those reported in the struct
    // because the input and output buffers are sized by them.
    EXPECT_EQ(read.evaluator->inputCount(), expected.inputCount()) << what;
    EXPECT_EQ(read.evaluator->outputCount(), expected.outputCount()) << what;
    // Nine rows give five of 0 and 1 (the even ones) and four of other values.
    const int rows = 9;
    const std::vector<double> in = someRows(expected.inputCount(), rows);
    EXPECT_EQ(outputsOf(*read.evaluator, in, rows), outputsOf(expected, in, rows)) << what;
  }

  vadov_test::ScratchDir dir_;
  int files_ = 0;
};

TEST_F(EvaluatorFileTest, FilesTheWriterWritesAreTakenWithTheConstructorsValues) {
  struct Case {
    const char* what;
    std::vector<int> sizes;
    std::string metaData;
    bool oddValues;  // inf, -inf, nan, -0 and tiny weights and biases
  };
  const Case cases[] = {
      {"2-2-1", {2, 2, 1}, "", false},
      {"one layer", {3, 5}, "a note", false},
      {"three layers", {4, 6, 3, 2}, "", false},
      {"odd sizes and values", {7, 9, 5}, "two\nlines", true},
      {"classic shape", {256, 320, 80}, "", false},
  };
  for (const Case& c : cases) {
    // Seeding inside the loop makes a case's weights independent of the cases before it.
    vadov::setRandomSeed(17);
    MultiLayerNetwork network(c.sizes[0]);
    for (std::size_t l = 1; l < c.sizes.size(); ++l) network.addLayer(c.sizes[l]);
    const double odd[] = {std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN(), -0.0, 1e-300};
    // Destination by destination, sources in order, as connectLayer links them.
    for (int l = 1; l < static_cast<int>(c.sizes.size()); ++l) {
      for (int j = 0; j < c.sizes[l]; ++j) {
        for (int i = 0; i < c.sizes[l - 1]; ++i) {
          // A number is drawn even where an odd value takes its place, so the other links get the
          // same weights either way.
          const double random = vadov::randomWeight();
          // Each of the first five neurons of a layer gets one odd weight: j = 0 to 4 take inf,
          // -inf, nan, -0 and 1e-300 from sources 0, 1, 2, 0, 1.
          network.connect(l - 1, i, j, c.oddValues && i == j % 3 && j < 5 ? odd[j] : random);
        }
        // The shift by two pairs a neuron's odd weight with a different odd bias: neuron 0 has
        // weight inf and bias nan, neuron 3 has weight -0 and bias inf. From neuron 5 on the plain
        // formula holds, giving -0.15 there.
        network.setBias(l, j, c.oddValues && j < 5 ? odd[(j + 2) % 5] : 0.01 * j - 0.2);
      }
    }
    network.setMetaData(c.metaData);
    const std::string path = dir_.file(std::string(c.what) + ".net");
    network.save(path.c_str());
    // The limit does not count the input layer, so {2, 2, 1} passes 2. Each case therefore sits
    // exactly at its limit, which must still be accepted.
    expectTakenAsTheConstructorReadsIt(path, static_cast<int>(c.sizes.size()) - 1, c.what);
  }
}

TEST_F(EvaluatorFileTest, OtherSpellingsOfTheWritersOrderAreReadAsTheConstructorReadsThem) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Biases come one per neuron after the inputs declared so far: three for the full net, two while
  // only the first SIZE has been read. With a factor of 10, labels 1000, 1001 and 2000 become 10,
  // 11 and 20.
  const Case cases[] = {
      {"no comments or biases", kId + kTwoByTwo + "Connections\n" + kTwoByTwoRecords},
      {"biases on the word's line",
       kId + kTwoByTwo + "Biases 0.5 -0.5 0.75\nConnections\n" + kTwoByTwoRecords},
      {"biases before the last layer is declared",
       kId + "INPUTS 2\nSIZE 2\nBiases 0.5 -0.5\nSIZE 1\nConnections\n" + kTwoByTwoRecords},
      {"biases twice",
       kId + kTwoByTwo + "Biases 1 2 3\nBiases -1 -2 -3\nConnections\n" + kTwoByTwoRecords},
      {"another label factor",
       kId + "MAX_LAYER_SIZE 10\n" + kTwoByTwo +
           "Connections\n0,10,0.25\n1,10,-0.5\n0,11,0.125\n1,11,2\n10,20,-1.5\n11,20,3e-07\n"},
      {"records spread over lines and other separators",
       kId + kTwoByTwo +
           "Connections\n0;1000:0.25\n1 ,\n# between\n 1000 | -0.5\n0,1001,0.125\r\n"
           "1,1001,2\n\n1000,2000,-1.5\n1001,2000,+3E-7\n"},
      {"the last weight cut short", kId + kTwoByTwo +
                                        "Connections\n0,1000,0.25\n1,1000,-0.5\n0,1001,0.125\n"
                                        "1,1001,2\n1000,2000,-1.5\n1001,2000,-"},
      {"outputs declared before the sizes",
       kId + "OUTPUTS 7\n" + kTwoByTwo + "Connections\n" + kTwoByTwoRecords},
      {"metadata block", kId + "BEGIN_META_DATA\nkind x # not kept\n\nEND_META_DATA\n" + kTwoByTwo +
                             "Connections\n" + kTwoByTwoRecords},
  };
  for (const Case& c : cases) expectTakenAsTheConstructorReadsIt(file(c.text), 2, c.what);
}

// A long file is read on several threads where it holds nothing but plain lines, and record
// by record otherwise: either way as the constructor reads it.
TEST_F(EvaluatorFileTest, LongFilesEditedInTheMiddleAreReadAsTheConstructorReadsThemOrLeft) {
  vadov::setRandomSeed(23);
  vadov::TwoLayerNetwork network(256, 320, 80);
  network.connectAll();
  const std::string saved = dir_.file("long.net");
  network.save(saved.c_str());
  const std::string text = vadov_test::readFile(saved);
  // A line a little past the middle of the records, which a run of lines of its own holds.
  const std::size_t middle = text.find('\n', text.size() * 5 / 8) + 1;
  // Stepping past the newline makes line and following each end with their own line end, so the
  // edits below can splice whole lines.
  const std::size_t next = text.find('\n', middle) + 1;
  const std::string line = text.substr(middle, next - middle);
  const std::string following = text.substr(next, text.find('\n', next) + 1 - next);
  struct Case {
    const char* what;
    std::string text;
    bool taken;
  };
  // The network has 256 * 320 + 320 * 80 = 107520 records. Swapping two lines, or repeating one
  // over the next, keeps that number, so those cases need the labels checked and not just the
  // count. The last two change the count by one.
  const Case cases[] = {
      {"as written", text, true},
      {"a comment between two lines", text.substr(0, middle) + "# a note\n" + text.substr(middle),
       true},
      {"a blank line between two lines", text.substr(0, middle) + "\n" + text.substr(middle), true},
      {"a line with other separators",
       text.substr(0, middle) + line.substr(0, line.find(',')) + " ; " +
           line.substr(line.find(',') + 1) + text.substr(next),
       true},
      {"no line end after the last line", text.substr(0, text.size() - 1), true},
      {"two lines swapped",
       text.substr(0, middle) + following + line + text.substr(next + following.size()), false},
      {"a line repeated in place of the next",
       text.substr(0, middle) + line + line + text.substr(next + following.size()), false},
      {"a line more at the end", text + "0,1000,0.5\n", false},
      {"a line left out", text.substr(0, middle) + text.substr(next), false},
  };
  for (const Case& c : cases) {
    // The file is written once per case and read again for each thread count, so a difference
    // between runs can only come from the threads.
    const std::string path = file(c.text);
    // The lines read on one thread or shared among several.
    for (const int threads : {1, 2, 4}) {
      const std::string what = std::string(c.what) + " on " + std::to_string(threads);
      if (c.taken) {
        expectTakenAsTheConstructorReadsIt(path, 2, what, threads);
      } else {
        // Only the refusal is checked here, and it must not depend on the number of threads.
        EvaluatorFile read;
        EXPECT_FALSE(vadov::readEvaluatorFile(path.c_str(), 2, read, threads)) << what;
      }
    }
  }
}

TEST_F(EvaluatorFileTest, FilesNotInTheWritersOrderAreLeftToTheConstructorUnreported) {
  const std::string connections = kId + kTwoByTwo + "Connections\n";
  struct Case {
    const char* what;
    std::string text;
    int layerLimit;
  };
  // The case with more layers than asked for has a complete, ordered file and is refused only
  // because its limit is 1 while the net has two layers after the input. In the case with a record
  // missing, rfind finds the start of the last record, so exactly that one is cut off.
  const Case cases[] = {
      {"not a library file", "MultiLayerNetwork\nINPUTS 2\n", 2},
      {"wrong type word", "VADOV_FILE 1.0\nTwoLayerNetwork\n" + kTwoByTwo, 2},
      {"no connections word", kId + kTwoByTwo, 2},
      {"biases cut short by the connections word",
       kId + kTwoByTwo + "Biases 0.5 -0.5\nConnections\n" + kTwoByTwoRecords, 2},
      {"metadata without its end", kId + "BEGIN_META_DATA\n" + kTwoByTwo + "Connections\n", 2},
      {"unknown word", kId + "INPUTS 2\nFOO\nSIZE 2\nSIZE 1\nConnections\n" + kTwoByTwoRecords, 2},
      {"no inputs", kId + "SIZE 2\nConnections\n", 2},
      {"inputs twice", kId + "INPUTS 2\nINPUTS 2\nSIZE 2\nSIZE 1\nConnections\n" + kTwoByTwoRecords,
       2},
      {"size above the factor", kId + "MAX_LAYER_SIZE 1\n" + kTwoByTwo + "Connections\n", 2},
      {"factor lowered below a size", kId + kTwoByTwo + "MAX_LAYER_SIZE 1\nConnections\n", 2},
      {"factor not positive", kId + "MAX_LAYER_SIZE 0\n" + kTwoByTwo + "Connections\n", 2},
      {"size above the constant within the file's factor",
       kId + "MAX_LAYER_SIZE 5000\nINPUTS 2\nSIZE 1001\nConnections\n", 2},
      {"negative size", kId + "INPUTS 2\nSIZE -1\nConnections\n", 2},
      {"a layer of no neurons", kId + "INPUTS 2\nSIZE 0\nConnections\n", 2},
      {"no layer after the inputs", kId + "INPUTS 2\nConnections\n", 2},
      {"outputs declared after the sizes",
       kId + kTwoByTwo + "OUTPUTS 7\nConnections\n" + kTwoByTwoRecords, 2},
      {"more layers than asked for", connections + kTwoByTwoRecords, 1},
      {"a record missing",
       connections + kTwoByTwoRecords.substr(0, kTwoByTwoRecords.rfind("1001,")), 2},
      {"a record more", connections + kTwoByTwoRecords + "0,1000,0.5\n", 2},
      {"two records swapped",
       connections + "1,1000,-0.5\n0,1000,0.25\n0,1001,0.125\n1,1001,2\n1000,2000,-1.5\n"
                     "1001,2000,3e-07\n",
       2},
      {"a record repeated in place of another",
       connections + "0,1000,0.25\n0,1000,-0.5\n0,1001,0.125\n1,1001,2\n1000,2000,-1.5\n"
                     "1001,2000,3e-07\n",
       2},
      {"a comment after the last record", connections + kTwoByTwoRecords + "# the end\n", 2},
      {"a bad label", connections + "0,1000,0.25\n1,10x0,-0.5\n", 2},
  };
  for (const Case& c : cases) {
    // A fresh result starts each case, so the null check below shows what this read alone left in
    // it.
    EvaluatorFile read;
    testing::internal::CaptureStderr();
    // The temporary string from file() lives until the end of the full expression, which keeps its
    // c_str() valid during the call.
    EXPECT_FALSE(vadov::readEvaluatorFile(file(c.text).c_str(), c.layerLimit, read)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_EQ(read.evaluator, nullptr) << c.what;
  }
  EvaluatorFile read;
  // Paths that give no readable file, namely an absent one, a folder and a null pointer, must
  // return false as well, without throwing.
  EXPECT_FALSE(vadov::readEvaluatorFile(dir_.file("absent.net").c_str(), 2, read));
  EXPECT_FALSE(vadov::readEvaluatorFile(dir_.path().string().c_str(), 2, read));
  EXPECT_FALSE(vadov::readEvaluatorFile(nullptr, 2, read));
}

}  // namespace
