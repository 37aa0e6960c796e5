/*
 * Saves networks to files and loads files into networks, and checks the exact text written, the
 * values read back, and the message for each kind of bad file. Most tests write a short body
 * behind a fixed identification, construct a MultiLayerNetwork or TwoLayerNetwork from the path
 * and look at its layers, biases and links. Others go round: build, save, load, save again and
 * compare bytes. The later tests use long files and require the fast way of reading to give the
 * same network, or the same refusal, as reading field by field. Tests that depend on POSIX limits
 * and devices are left out on Windows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#include <csignal>
#endif

#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::MultiLayerNetwork;
using vadov::TwoLayerNetwork;
using vadov_test::biasOf;
using vadov_test::messageOf;
using vadov_test::readFile;
using vadov_test::weightOf;
using vadov_test::writeFile;

// Messages raised while a file is read start with this text even when a TwoLayerNetwork is being
// constructed.
const std::string kPrefix = "MultiLayerNetwork::MultiLayerNetwork() - ";
const std::string kTwoLayerMessage =
    "TwoLayerNetwork::TwoLayerNetwork() - The network provided doesn't have 2 layers. Use "
    "MultiLayerNetwork instead of TwoLayerNetwork.";

// Compared byte for byte with what save() writes, including the blank before the line end after
// "error".
const char kHeader[] =
    "VADOV_FILE 1.0\n"
    "# Network information, the next line identifies the type of network\n"
    "# Constructing a network from a file which doesn't have the following identifier\n"
    "# should result in an error \n"
    "# DO NOT MAKE FORMAT CHANGES TO THIS FILE\n"
    "MultiLayerNetwork\n"
    "MAX_LAYER_SIZE 1000 # There cannot be more than these many neurons in a layer\n";

const char kSizesComment[] =
    "# Below follow layer sizes, the last one is the same as OUTPUTS\n"
    "# -------------------------------------------------------------------------\n";

const char kConnectionsComment[] =
    "# Now follows information on the neural connections\n"
    "# Basically, MAX_LAYER_SIZE puts an upper bound on the number of neurons in a layer\n"
    "# so connections are specified as (label 1),(label 2),(weight) where \n"
    "# there is a connection from (label 1) --> (label 2) of weight (weight)\n"
    "# The label of neurons is MAX_LAYER_SIZE*L+N where L is the layer number and N is the\n"
    "# neuron number in that layer\n"
    "# Label of input layer is 0, layer below it is 1 and so on\n";

class NetworkFileTest : public ::testing::Test {
 protected:
  // Writes a file of the library's identification, `body` and returns its path.
  std::string networkFile(const std::string& body, const char* name = "net.txt") {
    // A second call with the same name overwrites the first file. Tests that need two files at
    // once pass a name of their own.
    const std::string path = dir.file(name);
    writeFile(path, "VADOV_FILE 1.0\nMultiLayerNetwork\n" + body);
    return path;
  }

  vadov_test::ScratchDir dir;
};

// 2 inputs, 2 hidden, 1 output with chosen weights and biases.
void buildSmall(MultiLayerNetwork& net) {
  // The arguments of connect() are the source layer, the neuron in it, the neuron in the next
  // layer and the weight. So connect(0, 1, 0, -0.5) becomes the line "1,1000,-0.5" in the file.
  net.addLayer(2);
  net.addLayer(1);
  net.connect(0, 0, 0, 0.25);
  net.connect(0, 1, 0, -0.5);
  // Seven significant digits, one more than the file keeps. It is written as 0.123457 and so shows
  // the rounding.
  net.connect(0, 0, 1, 0.1234567);
  net.connect(0, 1, 1, 2.0);
  net.connect(1, 0, 0, 0.125);
  net.connect(1, 1, 0, -3e-07);
  net.setBias(1, 0, 0.1);
  net.setBias(1, 1, -0.2);
  net.setBias(2, 0, 1e-05);
}

TEST_F(NetworkFileTest, WriterLayout) {
  MultiLayerNetwork net(2);
  buildSmall(net);
  net.setMetaData("two\nlines");
  const std::string path = dir.file("small.net");
  net.save(path.c_str());
  // The records are grouped by destination, and the sources follow in list order: both links into
  // 1000, then both into 1001. The layer numbers in the size and bias comments start at 0 for the
  // first layer after the input, while setBias() and the labels count that layer as 1.
  EXPECT_EQ(readFile(path), std::string(kHeader) +
                                "INPUTS 2\n"
                                "OUTPUTS 1\n"
                                "\n"
                                "BEGIN_META_DATA\n"
                                "two\n"
                                "lines\n"
                                "END_META_DATA\n"
                                "\n" +
                                kSizesComment +
                                "SIZE 2 # of layer 0\n"
                                "SIZE 1 # of layer 1\n" +
                                kConnectionsComment +
                                "Biases\n"
                                "# Layer 0, 2 lines follow\n"
                                "0.1\n"
                                "-0.2\n"
                                "# Layer 1, 1 lines follow\n"
                                "1e-05\n"
                                "Connections\n"
                                "0,1000,0.25\n"
                                "1,1000,-0.5\n"
                                "0,1001,0.123457\n"
                                "1,1001,2\n"
                                "1000,2000,0.125\n"
                                "1001,2000,-3e-07\n");
  EXPECT_EQ(dir.entryCount(), 1);  // no temporary file left beside it
}

TEST_F(NetworkFileTest, EmptyMetaDataWritesNoLineAndTwoLayerNetworkWritesMultiLayerNetwork) {
  TwoLayerNetwork net(1, 1, 1);
  const std::string path = dir.file("two.net");
  net.save(path.c_str());
  const std::string text = readFile(path);
  EXPECT_NE(text.find("\nMultiLayerNetwork\n"), std::string::npos);
  EXPECT_EQ(text.find("TwoLayerNetwork"), std::string::npos);
  EXPECT_NE(text.find("\nBEGIN_META_DATA\nEND_META_DATA\n"), std::string::npos);
  // Unconnected: the file ends with the Connections word.
  EXPECT_EQ(text.substr(text.size() - 14), "0\nConnections\n");
}

TEST_F(NetworkFileTest, RoundTripKeepsShapeLabelsWeightsAndBiases) {
  MultiLayerNetwork original(2);
  buildSmall(original);
  original.setMetaData("abc");
  // Set on the output layer so that the loaded networks can be seen to use the sigmoid there
  // instead.
  original.setActivationFunction(2, vadov::identity, vadov::identity);
  const std::string path = dir.file("round.net");
  original.save(path.c_str());

  MultiLayerNetwork multi(path.c_str());
  TwoLayerNetwork two(path.c_str());
  // The casts give both loaded networks one pointer type, so that the same checks run on the two
  // classes that read the file.
  for (const MultiLayerNetwork* loaded : {static_cast<const MultiLayerNetwork*>(&multi),
                                          static_cast<const MultiLayerNetwork*>(&two)}) {
    ASSERT_EQ(loaded->getLayerCount(), 2);
    EXPECT_EQ(loaded->getInputCount(), 2);
    EXPECT_EQ(loaded->getOutputCount(), 1);
    EXPECT_EQ(loaded->getMetaData(), "abc");
    EXPECT_EQ(loaded->getLayer(1)->getNeuron(1)->getLabel(), 1001);
    EXPECT_EQ(loaded->getLayer(2)->getNeuron(0)->getLabel(), 2000);
    EXPECT_EQ(weightOf(*loaded, 0, 0, 1), 0.123457);  // rounded to 6 digits
    EXPECT_EQ(weightOf(*loaded, 1, 1, 0), -3e-07);
    EXPECT_EQ(biasOf(*loaded, 1, 1), -0.2);
    EXPECT_EQ(biasOf(*loaded, 2, 0), 1e-05);
    EXPECT_EQ(loaded->getLayer(1)->getNeuron(0)->getInputCount(), 2);
  }
  // The activation function is not part of the file.
  const vadov::Vector in{0.5, -0.5};
  EXPECT_GT(original.getOutput(in)[0], 0.0);
  // The results are compared exactly, and floating-point sums depend on their order. The terms
  // therefore follow the network: start at 0.0, add the links in list order and the bias last. For
  // hidden0 this is 0.125 + 0.25 + 0.1 = 0.475 before the sigmoid.
  const double hidden0 = vadov::sigmoid(0.0 + 0.25 * 0.5 + -0.5 * -0.5 + 0.1);
  const double hidden1 = vadov::sigmoid(0.0 + 0.123457 * 0.5 + 2.0 * -0.5 + -0.2);
  EXPECT_EQ(multi.getOutput(in)[0],
            vadov::sigmoid(0.0 + 0.125 * hidden0 + -3e-07 * hidden1 + 1e-05));
  EXPECT_EQ(multi.getOutput(in), two.getOutput(in));

  // Saving the loaded network reproduces the file.
  const std::string again = dir.file("again.net");
  two.save(again.c_str());
  // The weights were rounded by the first save, so writing them with six digits again changes
  // nothing.
  EXPECT_EQ(readFile(again), readFile(path));
}

TEST_F(NetworkFileTest, NonFiniteValuesSurviveARoundTrip) {
  // A diverged network must not lose the connections after its first bad weight.
  MultiLayerNetwork net(2);
  net.addLayer(1);
  net.connect(0, 0, 0, HUGE_VAL);
  net.connect(0, 1, 0, 0.5);
  net.setBias(1, 0, std::nan(""));
  const std::string path = dir.file("diverged.net");
  net.save(path.c_str());
  MultiLayerNetwork loaded(path.c_str());
  EXPECT_EQ(weightOf(loaded, 0, 0, 0), HUGE_VAL);
  // The link after the infinite weight is the point here: a value that could not be read would
  // exhaust the reader and lose each record behind it.
  EXPECT_EQ(weightOf(loaded, 0, 1, 0), 0.5);
  EXPECT_TRUE(std::isnan(biasOf(loaded, 1, 0)));
}

TEST_F(NetworkFileTest, LayerCountDecidesWhichClassLoads) {
  // One layer too few and one too many for a TwoLayerNetwork. The input layer is not counted, so
  // the passing number is 2.
  for (int layers : {1, 3}) {
    MultiLayerNetwork net(2);
    for (int l = 0; l < layers; ++l) net.addLayer(2);
    for (int l = 0; l < layers; ++l) net.connectLayer(l);
    const std::string path = dir.file("layers" + std::to_string(layers) + ".net");
    net.save(path.c_str());
    MultiLayerNetwork loaded(path.c_str());
    EXPECT_EQ(loaded.getLayerCount(), layers);
    EXPECT_EQ(messageOf([&] { TwoLayerNetwork refused(path.c_str()); }), kTwoLayerMessage);
  }
}

// The refusal comes at the third SIZE line, before it or anything after it is read: a
// fourth layer above the size limit is never seen, and a file of thousands of full layers
// costs no more than two.
TEST_F(NetworkFileTest, TwoLayerNetworkRefusesAThirdLayerAsSoonAsItIsDeclared) {
  // Adds "SIZE 1000" lines of ten bytes until the text reaches 100,000 bytes, close to 10,000
  // layers. Building them all before refusing would take far more time and memory than the test
  // allows for.
  std::string manyLayers = "INPUTS 1000\n";
  while (manyLayers.size() < 100000) manyLayers += "SIZE 1000\n";
  const struct {
    const char* what;
    std::string body;
  } cases[] = {
      {"fourth layer too large", "INPUTS 2\nSIZE 1\nSIZE 1\nSIZE 1\nSIZE 5000\n"},
      {"bad connection after the third layer",
       "INPUTS 2\nSIZE 1\nSIZE 1\nSIZE 1\nConnections\n0,5000,0.5\n"},
      {"100 KB of full layers", manyLayers},
  };
  for (const auto& c : cases) {
    // Each body also has something else wrong or costly after its third SIZE line. Getting the
    // layer message shows that the reader stopped before it.
    EXPECT_EQ(messageOf([&] { TwoLayerNetwork net(networkFile(c.body).c_str()); }),
              kTwoLayerMessage)
        << c.what;
  }
  // A MultiLayerNetwork reads on and meets the fault.
  EXPECT_EQ(messageOf([&] { MultiLayerNetwork net(networkFile(cases[0].body).c_str()); }),
            kPrefix + "Error in file. Layer size above MAX_LAYER_SIZE.");
}

TEST_F(NetworkFileTest, BadFilesAreRefusedWithTheirMessage) {
  // With 2 inputs and layers of 2 and 1, the valid labels are 0, 1, 1000, 1001 and 2000. The bad
  // connections below are chosen against this shape.
  const std::string twoLayers = "INPUTS 2\nSIZE 2\nSIZE 1\nConnections\n";
  const std::string errorInFile = kPrefix + "Error in file. ";
  const std::string invalidLayer = errorInFile + "Label of neuron corresponds to an invalid layer.";
  const std::string notAdjacent = errorInFile + "Connection not betwen ith and (i+1)th layer.";
  const std::string tooMany = errorInFile + "There aren't that many neurons in the layer.";
  const std::string aboveMax = errorInFile + "Layer size above MAX_LAYER_SIZE.";
  const std::string negative = errorInFile + "Negative layer size.";
  struct Case {
    const char* what;
    std::string content;  // the whole file
    std::string message;
  };
  const std::string id = "VADOV_FILE 1.0\nMultiLayerNetwork\n";
  // A label is split by the file's factor into a layer and a position, and both ends are checked.
  // "0,2000" joins layers 0 and 2, and "5,1000" names a position that two inputs do not have. "1
  // 1000 0.25" fails because the blank is skipped after the 1, the separator read then takes the 1
  // of 1000, and the remaining "000" becomes destination 0, which lies in the input layer.
  const std::vector<Case> cases = {
      {"not a library file", "MultiLayerNetwork\nINPUTS 2\n",
       kPrefix + "File::open() - The file doesn't appear to be an vadov file"},
      {"empty file", "", kPrefix + "File::open() - The file doesn't appear to be an vadov file"},
      {"wrong version", "VADOV_FILE 1.1\nMultiLayerNetwork\n",
       kPrefix + "File::open() - The file is vadov's file, but not the right version"},
      {"wrong type word", "VADOV_FILE 1.0\nTwoLayerNetwork\nINPUTS 2\n",
       kPrefix + "File supplied is not about this type of network."},
      {"no type word", "VADOV_FILE 1.0\n",
       kPrefix + "File supplied is not about this type of network."},
      {"MAX_LAYER_SIZE 0", id + "MAX_LAYER_SIZE 0\nINPUTS 2\n",
       errorInFile + "MAX_LAYER_SIZE must be greater than 0."},
      {"MAX_LAYER_SIZE negative", id + "INPUTS 2\nMAX_LAYER_SIZE -1000\n",
       errorInFile + "MAX_LAYER_SIZE must be greater than 0."},
      {"SIZE before INPUTS", id + "SIZE 2\nINPUTS 2\n", errorInFile + "SIZE comes before INPUTS."},
      {"Biases before INPUTS", id + "Biases\n0.5\nINPUTS 2\n",
       errorInFile + "Biases comes before INPUTS."},
      {"Connections before INPUTS", id + "Connections\n0,1000,0.5\n",
       errorInFile + "Connections comes before INPUTS."},
      {"INPUTS missing", id + "OUTPUTS 1\n", errorInFile + "INPUTS is missing."},
      {"INPUTS repeated", id + "INPUTS 2\nSIZE 1\nINPUTS 3\n",
       errorInFile + "INPUTS appears more than once."},
      {"INPUTS negative", id + "INPUTS -1\n", negative},
      {"SIZE negative", id + "INPUTS 2\nSIZE -3\n", negative},
      {"INPUTS above the constant", id + "INPUTS 1001\n", aboveMax},
      {"SIZE above the file's factor", id + "MAX_LAYER_SIZE 5\nINPUTS 2\nSIZE 6\n", aboveMax},
      {"factor lowered below a size", id + "INPUTS 6\nMAX_LAYER_SIZE 5\n", aboveMax},
      {"size above the constant but within the file's factor",
       id + "MAX_LAYER_SIZE 5000\nINPUTS 2\nSIZE 1001\n",
       "MultiLayerNetwork::addLayer() - Layer size must be between 0 and MAX_LAYER_SIZE (1000)"},
      {"input layer above the constant within the file's factor",
       id + "MAX_LAYER_SIZE 5000\nINPUTS 1001\n",
       "InputLayer::InputLayer() - Layer size must be between 0 and MAX_LAYER_SIZE (1000)"},
      {"not between adjacent layers", id + twoLayers + "0,2000,0.5\n", notAdjacent},
      {"same layer", id + twoLayers + "1000,1001,0.5\n", notAdjacent},
      {"backwards", id + twoLayers + "2000,1000,0.5\n", invalidLayer},
      {"into the input layer", id + twoLayers + "0,1,0.5\n", invalidLayer},
      {"beyond the last layer", id + twoLayers + "2000,3000,0.5\n", invalidLayer},
      {"negative source layer", id + twoLayers + "-1000,1000,0.5\n", invalidLayer},
      {"source neuron missing", id + twoLayers + "5,1000,0.5\n", tooMany},
      {"destination neuron missing", id + twoLayers + "0,1002,0.5\n", tooMany},
      {"negative position", id + twoLayers + "-5,1000,0.5\n",
       "MultiLayerNetwork::connect() - InputLayer::getNeuron() - Invalid index specified"},
      {"comment after the last connection", id + twoLayers + "0,1000,0.5\n# the end\n",
       invalidLayer},
      {"connection cut short", id + twoLayers + "0,1000,0.5\n1000", invalidLayer},
      {"bad digit in a label", id + twoLayers + "0,1000,0.5\n1000,20x0,0.5\n", invalidLayer},
      {"no separators", id + twoLayers + "1 1000 0.25\n", invalidLayer},
      {"labels by another factor", id + "MAX_LAYER_SIZE 10\n" + twoLayers + "0,1000,0.5\n",
       invalidLayer},
      {"a repeated link, then a next source of no destination",
       id +
           "INPUTS 3\nSIZE 2\nSIZE 1\nConnections\n0,1000,0.5\n1,1000,0.5\n0,1000,0.25\n2,-1,0.5\n",
       invalidLayer},
      {"a next source of no destination", id + twoLayers + "0,1000,0.5\n1,-1,0.5\n", invalidLayer},
  };
  // None of the cases declares a third layer, and the errors come up before the final layer count
  // matters. Both classes can therefore be held to the same message.
  for (const Case& c : cases) {
    const std::string path = dir.file("bad.net");
    writeFile(path, c.content);
    // Some content may also be reported on the error stream while it is read. It is captured so
    // that it stays out of the test output, and it is not compared here.
    testing::internal::CaptureStderr();
    EXPECT_EQ(messageOf([&] { MultiLayerNetwork net(path.c_str()); }), c.message) << c.what;
    // The literal prefix stays when a TwoLayerNetwork is read.
    EXPECT_EQ(messageOf([&] { TwoLayerNetwork net(path.c_str()); }), c.message) << c.what;
    testing::internal::GetCapturedStderr();
  }
  const std::string absent = dir.file("absent.net");
  EXPECT_EQ(messageOf([&] { MultiLayerNetwork net(absent.c_str()); }),
            kPrefix + "File::open() - Couldn't open the file for reading");
}

TEST_F(NetworkFileTest, UnknownWordsAreReportedAndSkipped) {
  const std::string path = networkFile("INPUTS 2\nFOO 12\nSIZE 1\nConnections\n0,1000,0.5\n");
  testing::internal::CaptureStderr();
  MultiLayerNetwork net(path.c_str());
  // An unknown word is skipped alone, since the reader cannot know how many values belong to it.
  // Its argument 12 is then met as a token of its own and reported too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            kPrefix + "Unrecognized token (FOO). Ignoring.\n" + kPrefix +
                "Unrecognized token (12). Ignoring.\n");
  EXPECT_EQ(weightOf(net, 0, 0, 0), 0.5);
}

TEST_F(NetworkFileTest, HeaderEndingInACommentReportsOneEmptyToken) {
  const std::string path = networkFile("INPUTS 2\nSIZE 1\n# no connections follow\n");
  testing::internal::CaptureStderr();
  MultiLayerNetwork net(path.c_str());
  // The comment keeps eof() false after the SIZE line, so the reader asks for one more word. That
  // read skips the comment, finds nothing and gives the empty token reported here; after it the
  // file has ended.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), kPrefix + "Unrecognized token (). Ignoring.\n");
  EXPECT_EQ(net.getLayerCount(), 1);
  EXPECT_EQ(net.getLayer(1)->getNeuron(0)->getInputCount(), 0);
}

TEST_F(NetworkFileTest, FileWithoutConnectionsLoads) {
  for (const char* body :
       {"INPUTS 2\nSIZE 3\nConnections\n", "INPUTS 2\nSIZE 3\nConnections", "INPUTS 2\nSIZE 3\n"}) {
    MultiLayerNetwork net(networkFile(body).c_str());
    EXPECT_EQ(net.getLayerCount(), 1) << body;
    EXPECT_EQ(net.getOutputCount(), 3) << body;
    EXPECT_EQ(net.getLayer(1)->getNeuron(2)->getInputCount(), 0) << body;
  }
}

TEST_F(NetworkFileTest, OutputCountIsWhicheverComesLast) {
  MultiLayerNetwork sizeLast(networkFile("INPUTS 1\nOUTPUTS 7\nSIZE 2\n").c_str());
  EXPECT_EQ(sizeLast.getOutputCount(), 2);
  MultiLayerNetwork outputsLast(networkFile("INPUTS 1\nSIZE 2\nOUTPUTS 7\n").c_str());
  // The count is not compared with the layer: OUTPUTS 7 stands although the last layer has 2
  // neurons. In the first file the later SIZE line replaces the 7.
  EXPECT_EQ(outputsLast.getOutputCount(), 7);
}

TEST_F(NetworkFileTest, OtherLabelFactorLoadsAndSavesWithTheConstant) {
  const std::string path = networkFile(
      "MAX_LAYER_SIZE 10\nINPUTS 2\nSIZE 2\nBiases 0.5 -0.5\nConnections\n1,10,0.25\n0,11,-1\n");
  MultiLayerNetwork net(path.c_str());
  EXPECT_EQ(weightOf(net, 0, 1, 0), 0.25);
  EXPECT_EQ(weightOf(net, 0, 0, 1), -1.0);
  EXPECT_EQ(biasOf(net, 1, 1), -0.5);
  // The labels are made anew from the constant when saving: the link written as "1,10" in the
  // source comes out as "1,1000". Saving over the file it was loaded from is allowed.
  net.save(path.c_str());
  const std::string text = readFile(path);
  EXPECT_NE(text.find("MAX_LAYER_SIZE 1000 #"), std::string::npos);
  EXPECT_NE(text.find("Connections\n1,1000,0.25\n0,1001,-1\n"), std::string::npos);
}

TEST_F(NetworkFileTest, ConnectionFieldsMaySpreadAndUseAnySeparator) {
  const std::string path =
      networkFile("INPUTS 2\nSIZE 2\nConnections\n0;1000:0.5\n1 ,\n# between\n 1000 | -0.25\n");
  MultiLayerNetwork net(path.c_str());
  EXPECT_EQ(weightOf(net, 0, 0, 0), 0.5);
  EXPECT_EQ(weightOf(net, 0, 1, 0), -0.25);

  // A weight cut short is applied as 0.
  const std::string cut =
      networkFile("INPUTS 2\nSIZE 2\nConnections\n0,1000,0.5\n1,1001,-", "c.net");
  // The lone minus sign is a bad number and gives 0 while both labels were read in full, so the
  // link is still made. A record cut inside its labels is refused instead.
  MultiLayerNetwork shortWeight(cut.c_str());
  EXPECT_EQ(shortWeight.getLayer(1)->getNeuron(1)->getInputCount(), 1);
  EXPECT_EQ(weightOf(shortWeight, 0, 1, 1), 0.0);
}

TEST_F(NetworkFileTest, BiasesStopAtTheEndOfTheFile) {
  // Four biases are due, three for the first layer and one for the second, but the text ends after
  // two. The rest are 0, and the load is not refused.
  MultiLayerNetwork net(networkFile("INPUTS 1\nSIZE 3\nSIZE 1\nBiases\n0.5\n-0.5").c_str());
  EXPECT_EQ(biasOf(net, 1, 0), 0.5);
  EXPECT_EQ(biasOf(net, 1, 1), -0.5);
  EXPECT_EQ(biasOf(net, 1, 2), 0.0);
  EXPECT_EQ(biasOf(net, 2, 0), 0.0);
}

TEST_F(NetworkFileTest, MetaDataThroughTheReader) {
  struct Case {
    const char* block;
    const char* expected;
  };
  // The block is read line by line with comments removed, so blank and comment lines vanish and
  // leading blanks are dropped. In the third case the end word inside a line closes the block, and
  // the text before it on that line is not kept.
  const Case cases[] = {
      {"abc\n", "abc"},
      {"  lead blanks\n\n# a comment line\nkept # dropped\n", "lead blanks\nkept "},
      {"first\nstop END_META_DATA here\nlost\n", "first"},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string path = networkFile(std::string("INPUTS 1\nBEGIN_META_DATA\n") + c.block +
                                         "END_META_DATA\nSIZE 1\n");
    // In the case that closes its block early, "lost" and the real end line are left over and
    // reported as unknown words. That output is not checked here.
    testing::internal::CaptureStderr();
    MultiLayerNetwork net(path.c_str());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(net.getMetaData(), c.expected) << c.block;
  }
  MultiLayerNetwork saved(1);
  saved.addLayer(1);
  saved.setMetaData("line one\nline two");
  const std::string path = dir.file("meta.net");
  saved.save(path.c_str());
  // Line breaks inside the text survive, while blanks at the start of a line, blank lines and text
  // from a '#' on would not, as the cases above show.
  EXPECT_EQ(MultiLayerNetwork(path.c_str()).getMetaData(), "line one\nline two");
}

TEST_F(NetworkFileTest, EndOfInputEndsTheMetaDataBlock) {
  for (const char* tail : {"BEGIN_META_DATA\nnever closed\n", "BEGIN_META_DATA\nnever closed",
                           "BEGIN_META_DATA\n", "BEGIN_META_DATA"}) {
    MultiLayerNetwork net(networkFile(std::string("INPUTS 1\nSIZE 1\n") + tail).c_str());
    EXPECT_EQ(net.getLayerCount(), 1) << tail;
    // A block without its end word keeps the lines read so far, whether or not the last one has a
    // line end. The bodies without a text line must give an empty string.
    EXPECT_EQ(net.getMetaData(),
              std::string(tail).find("never") != std::string::npos ? "never closed" : "")
        << tail;
  }
}

TEST_F(NetworkFileTest, UnwritableTargetsGiveTheOpenMessage) {
  MultiLayerNetwork multi(1);
  TwoLayerNetwork two(1, 1, 1);
  const std::string folder = dir.path().string();
  const std::string missingDir = dir.file("no-such-dir/net.txt");
  // A directory and a path inside a missing directory both fail at opening. The message names the
  // class that saves, unlike the messages for reading.
  for (const std::string& target : {folder, missingDir}) {
    EXPECT_EQ(messageOf([&] { multi.save(target.c_str()); }),
              "MultiLayerNetwork::save() - Could not open file for writing.")
        << target;
    EXPECT_EQ(messageOf([&] { two.save(target.c_str()); }),
              "TwoLayerNetwork::save() - Could not open file for writing.")
        << target;
  }
  // No target may leave anything behind, so a temporary file made on the way would be counted
  // here.
  EXPECT_EQ(dir.entryCount(), 0);

  // An empty name writes nothing, not even a temporary in the working folder.
  const std::filesystem::path working = std::filesystem::current_path();
  // A temporary for an empty name would land in the working folder, so that folder is made the
  // scratch directory, where it can be counted. The EXPECT below does not leave the test on
  // failure, so the old folder is set again in either case.
  std::filesystem::current_path(dir.path());
  EXPECT_EQ(messageOf([&] { two.save(""); }),
            "TwoLayerNetwork::save() - Could not open file for writing.");
  std::filesystem::current_path(working);
  EXPECT_EQ(dir.entryCount(), 0);
}

TEST_F(NetworkFileTest, SaveReplacesAnExistingFile) {
  const std::string path = dir.file("replace.net");
  // The old content is no network file and is longer than the new one. Loading the path afterwards
  // shows that it was replaced, and the entry count shows that no temporary stayed.
  writeFile(path, std::string(100000, 'x'));
  MultiLayerNetwork net(1);
  net.addLayer(1);
  net.save(path.c_str());
  EXPECT_EQ(MultiLayerNetwork(path.c_str()).getLayerCount(), 1);
  EXPECT_EQ(dir.entryCount(), 1);
}

#ifndef _WIN32
TEST_F(NetworkFileTest, WriteFailureOnADeviceIsReported) {
  // This Linux device can be opened for writing but fails each write as if the disk were full.
  // Systems without it skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TwoLayerNetwork net(4, 4, 4);
  net.connectAll();
  EXPECT_EQ(messageOf([&] { net.save("/dev/full"); }),
            "TwoLayerNetwork::save() - Could not write the whole file.");
  // A save that put a finished temporary in place of its target would turn the device into an
  // ordinary file. A device has to be written to directly.
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

// Makes writes beyond `bytes` fail with EFBIG instead of killing the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // The signal is ignored before the limit is lowered. In the opposite order a write in between
    // could still end the process.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Just the soft limit is lowered. The hard limit stays, because a process without privileges
    // could not raise it again and the destructor would fail to restore the old state.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the signal handler, so the default action is not in force while
    // the small limit still applies. Both are settings of the whole process, so an object of this
    // class should live as briefly as possible.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_;
  void (*oldHandler_)(int);
};

TEST_F(NetworkFileTest, FailedSaveKeepsTheOldFileAndLeavesNoTemporary) {
  const std::string path = dir.file("keep.net");
  MultiLayerNetwork small(1);
  small.addLayer(1);
  small.save(path.c_str());
  const std::string before = readFile(path);

  // This gives 50 * 50 + 50 * 10 = 3000 records of at least nine bytes each, some 27,000 bytes or
  // more, far above the limit set below.
  TwoLayerNetwork large(50, 50, 10);
  large.connectAll();
  {
    // The limit leaves room for the old file's size and 1000 bytes more, so the save can start and
    // fails part of the way through. The scope ends before the checks so that their own output is
    // not limited.
    FileSizeLimit limit(before.size() + 1000);
    EXPECT_EQ(messageOf([&] { large.save(path.c_str()); }),
              "TwoLayerNetwork::save() - Could not write the whole file.");
  }
  // The old file is still whole after the failure, so the new content cannot have been written
  // straight into it.
  EXPECT_EQ(readFile(path), before);
  EXPECT_EQ(dir.entryCount(), 1);
}
#endif

}  // namespace

namespace {

// A 3-4-2 network whose weights the file holds exactly.
void buildExact(MultiLayerNetwork& net) {
  // The weights are multiples of 1/16 between -0.0625 and 0.5, for example 0.125 - 0.1875 =
  // -0.0625 for input 0 and hidden neuron 3. They need at most four decimals, so six digits in the
  // file lose nothing, and a loaded network can be compared exactly with the built one.
  net.addLayer(4);
  net.addLayer(2);
  for (int l = 0; l < 2; ++l) {
    const int sources = net.getLayer(l)->getSize();
    for (int j = 0; j < net.getLayer(l + 1)->getSize(); ++j) {
      for (int i = 0; i < sources; ++i) net.connect(l, i, j, 0.125 * (i + 1) - 0.0625 * (j + l));
    }
  }
}

}  // namespace

// The links of a network read from a file behave as those of a network built link by link: they
// are replaced, removed and joined by links from another network, and the network is saved and
// destroyed, in any order.
TEST_F(NetworkFileTest, ALoadedNetworkChangesAsABuiltOne) {
  MultiLayerNetwork built(3);
  buildExact(built);
  const std::string path = dir.file("exact.net");
  built.save(path.c_str());
  auto loaded = std::make_unique<MultiLayerNetwork>(path.c_str());
  auto other = std::make_unique<MultiLayerNetwork>(1);
  other->addLayer(1);
  const vadov::Neuron* otherInput = other->getLayer(0)->getNeuron(0);

  // The same changes are made to both networks, in the same order. Sums and saved lines follow the
  // order of the links, so a different order could change the results compared below.
  for (MultiLayerNetwork* net : {&built, loaded.get()}) {
    net->connect(0, 1, 2, 0.75);  // replaces a link
    auto* hidden = static_cast<vadov::SimpleNeuron*>(net->getLayer(1)->getNeuron(3));
    hidden->disconnect(net->getLayer(0)->getNeuron(0));
    hidden->connect(other->getLayer(0)->getNeuron(0), 0.5);  // a link from another network
    net->connect(1, 3, 1, -1.5);
  }
  // Neuron 3 started with three inputs, lost one and gained the one from the other network. The
  // input of that other network now has two outputs, one into each of the networks changed.
  EXPECT_EQ(loaded->getLayer(1)->getNeuron(3)->getInputCount(), 3);
  EXPECT_EQ(otherInput->getOutputCount(), 2);
  const vadov::Vector in{1.0, 0.0, 0.5};
  // Exact comparison is possible because the weights came through the file unchanged and the links
  // stand in the same order.
  EXPECT_EQ(loaded->getOutput(in), built.getOutput(in));
  const std::string fromBuilt = dir.file("built.net");
  const std::string fromLoaded = dir.file("loaded.net");
  built.save(fromBuilt.c_str());
  loaded->save(fromLoaded.c_str());
  EXPECT_EQ(readFile(fromLoaded), readFile(fromBuilt));

  // Each network takes with it the links between its neurons and another's, either way.
  loaded.reset();
  EXPECT_EQ(otherInput->getOutputCount(), 1);
  other.reset();
  EXPECT_EQ(built.getLayer(1)->getNeuron(3)->getInputCount(), 2);
  // The output is computed once more to show that no removed link is still followed.
  EXPECT_EQ(built.getOutput(in).size(), 2u);
}

// A file whose records repeat or go backwards replaces links as it goes; one that declares far
// more links than it holds reads as well.
TEST_F(NetworkFileTest, RecordsOutOfOrderAndFewerThanDeclared) {
  const std::string path =
      networkFile("INPUTS 3\nSIZE 2\nConnections\n2,1000,0.5\n0,1000,0.25\n2,1000,-1\n1,1001,2\n");
  MultiLayerNetwork net(path.c_str());
  // Neuron 1000 gets three records but ends with two links: the second record from source 2
  // replaces the weight 0.5 by -1 and adds no link.
  EXPECT_EQ(net.getLayer(1)->getNeuron(0)->getInputCount(), 2);
  EXPECT_EQ(weightOf(net, 0, 2, 0), -1.0);
  EXPECT_EQ(weightOf(net, 0, 0, 0), 0.25);
  EXPECT_EQ(weightOf(net, 0, 1, 1), 2.0);

  // The declared layers could hold two million links and the file has one. Room planned from the
  // sizes must not be taken for links that exist, so the neuron checked last has no inputs.
  MultiLayerNetwork sparse(
      networkFile("INPUTS 1000\nSIZE 1000\nSIZE 1000\nConnections\n999,1999,0.5\n", "s.net")
          .c_str());
  EXPECT_EQ(weightOf(sparse, 0, 999, 999), 0.5);
  EXPECT_EQ(sparse.getLayer(2)->getNeuron(0)->getInputCount(), 0);
}

// Large enough for the reader's bulk path: read and written again, byte for byte the same.
TEST_F(NetworkFileTest, AWideNetworkReadsBackToTheSameFile) {
  // A fixed seed makes the random weights the same in each run, so a failure can be repeated.
  vadov::setRandomSeed(7);
  TwoLayerNetwork net(64, 40, 10);
  net.connectLayer(0);
  net.connectLayer(1);
  // These two replace weights that connectLayer() has already set, so the file still has 64 * 40 +
  // 40 * 10 = 2960 records. Both values have at most six significant digits and read back exactly.
  net.connect(0, 3, 5, 1e-07);  // an exponent among the plain records
  net.connect(0, 4, 5, -0.000123456);
  const std::string path = dir.file("wide.net");
  net.save(path.c_str());
  TwoLayerNetwork loaded(path.c_str());
  EXPECT_EQ(weightOf(loaded, 0, 3, 5), 1e-07);
  EXPECT_EQ(weightOf(loaded, 0, 4, 5), -0.000123456);
  const std::string again = dir.file("wide-again.net");
  loaded.save(again.c_str());
  EXPECT_EQ(readFile(again), readFile(path));
}

namespace longfile {

// Every neuron's bias, source labels and weights (bits, so that -0 and NaN count), in list
// order.
std::vector<std::string> contentsOf(const MultiLayerNetwork& net) {
  std::vector<std::string> contents;
  // Starts at 1 because layer 0 holds input neurons, which the cast to SimpleNeuron below would
  // not fit.
  for (int l = 1; l <= net.getLayerCount(); ++l) {
    const vadov::Layer* layer = net.getLayer(l);
    for (int n = 0; n < layer->getSize(); ++n) {
      const vadov::Neuron* neuron = layer->getNeuron(n);
      std::vector<int> labels;
      std::vector<double> weights;
      neuron->getWeights(labels, weights);
      const double bias = static_cast<const vadov::SimpleNeuron*>(neuron)->getBias();
      // The length is given because the bytes of a double may include zeros, at which a plain C
      // string would end.
      std::string text(reinterpret_cast<const char*>(&bias), sizeof bias);
      for (std::size_t i = 0; i < labels.size(); ++i) {
        text += std::to_string(labels[i]) + ':';
        text.append(reinterpret_cast<const char*>(&weights[i]), sizeof(double));
      }
      contents.push_back(text);
    }
  }
  return contents;
}

// The records of a file written by save, each written with blanks around its commas: a form
// only the field reads take, so the whole file is read a field at a time.
std::string spread(const std::string& text) {
  // The 12 is the length of the word with its line end. The search is case-sensitive, so it passes
  // over "connections" in the comments of the header and finds the line that starts the records.
  const std::size_t records = text.find("Connections\n") + 12;
  std::string out = text.substr(0, records);
  for (std::size_t i = records; i < text.size(); ++i) {
    // For example "5,1000,0.25" becomes "5 , 1000 , 0.25". The header is copied unchanged, and the
    // values and their order stay the same.
    if (text[i] == ',') {
      out += " , ";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace longfile

// A file long enough to be parsed on a second thread while its links are made reads as the
// same file read a field at a time, whatever breaks the writer's lines wherever it comes: the
// same network, or the same refusal.
TEST_F(NetworkFileTest, ALongFileReadsAsItsRecordsReadOneAtATime) {
  vadov::setRandomSeed(11);
  TwoLayerNetwork net(80, 64, 16);  // 6,144 records, some 115 KB
  net.connectLayer(0);
  net.connectLayer(1);
  const std::string path = dir.file("long.net");
  net.save(path.c_str());
  const std::string text = readFile(path);
  const std::size_t records = text.find("Connections\n") + 12;
  // Line starts of the records: after the first, in the middle and the last.
  std::vector<std::size_t> starts;
  // Relies on the line end that save() puts after the last record: `at` then becomes the text's
  // size and the loop stops. Without it find() would give npos, and adding 1 would wrap round to 0
  // and start over.
  for (std::size_t at = records; at < text.size(); at = text.find('\n', at) + 1) {
    starts.push_back(at);
  }
  struct Edit {
    const char* what;
    const char* line;  // put in before the record
  };
  // The edits up to the repeated link leave a network that loads; the ones after it are refused.
  // "12,10" has no line end, so it runs into the record behind it: before "1,1000," it makes
  // "12,101,1000,", and label 101 lies in the input layer. At the end of the text the destination
  // is 10, which does too.
  const Edit edits[] = {
      {"nothing", ""},
      {"a blank line", "\n"},
      {"a comment line", "# a note\n"},
      {"a record ending in a carriage return", "5,1000,0.25\r\n"},
      {"a record with an exponent", "6,1001,1e-07\n"},
      {"a record with blanks before its line end", "7,1002,-0.5  \n"},
      {"a record repeating a link", "0,1000,0.75\n"},
      {"a record of a missing neuron", "200,1000,0.5\n"},
      {"a record of no layer", "0,5000,0.5\n"},
      {"a record between distant layers", "0,2000,0.5\n"},
      {"a record cut short", "12,10"},
  };
  // The first place comes after one full record and the last one after all of them. The link from
  // 0 to 1000 has therefore been read already when the edit that repeats it arrives, and its
  // weight is replaced.
  const std::size_t places[] = {starts[1], starts[starts.size() / 2], starts.back(), text.size()};
  for (const Edit& edit : edits) {
    for (std::size_t place : places) {
      SCOPED_TRACE(std::string(edit.what) + " at " + std::to_string(place));
      const std::string edited = text.substr(0, place) + edit.line + text.substr(place);
      const std::string plainPath = dir.file("plain.net");
      const std::string spreadPath = dir.file("spread.net");
      writeFile(plainPath, edited);
      // The edited line is spread as well, so both files hold the same fields and differ only in
      // which reads can take them.
      writeFile(spreadPath, longfile::spread(edited));
      std::string plainMessage;
      std::string spreadMessage;
      std::vector<std::string> plain;
      std::vector<std::string> fields;
      try {
        // The contents are copied out of a temporary network, which is destroyed before the other
        // file is read. If the constructor throws, `plain` stays empty.
        plain = longfile::contentsOf(TwoLayerNetwork(plainPath.c_str()));
      } catch (const vadov::Exception& e) {
        plainMessage = e.getMessage();
      }
      try {
        fields = longfile::contentsOf(TwoLayerNetwork(spreadPath.c_str()));
      } catch (const vadov::Exception& e) {
        spreadMessage = e.getMessage();
      }
      // An empty message means that the file was loaded, so this also catches a file that one way
      // accepts and the other refuses.
      EXPECT_EQ(plainMessage, spreadMessage);
      // A loaded network gives one entry for each of its 64 + 16 neurons with a bias, a refused
      // one gives none. Without this check, two empty results would pass as equal.
      EXPECT_EQ(plain.size(), plainMessage.empty() ? 64u + 16u : 0u);
      // The entries contain raw bytes of doubles, so they are compared as a whole and a failure
      // does not print them. The trace above names the edit and its place.
      EXPECT_TRUE(plain == fields);
    }
  }
}
