/*
 * Checks a set of input and output vectors, first in memory and then as written out. In memory,
 * initialize() rewinds a cursor and getNextPair() copies out a pair and moves on, until
 * epochOver() is true. The file tests share a fixture with one stored pair and a scratch folder,
 * and compare whole files with the expected text or bytes, so a change of a single space or digit
 * in the format shows up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "neuralnet/tests/test_support.h"
#include "neuralnet/vadov.h"

namespace {

using vadov::TrainingSet;
using vadov::Vector;
using vadov_test::messageOf;
using vadov_test::readFile;

const char kPastTheEnd[] =
    "TrainingSet::getNextPair() - Passed the last I/O pair already. No more left.";

// With no pairs the cursor is at the end both before and after initialize(), so a loop on
// epochOver() runs zero times.
TEST(TrainingSetTest, EmptySet) {
  TrainingSet set(2, 1);
  EXPECT_EQ(set.getSize(), 0);
  EXPECT_EQ(set.getInputSize(), 2);
  EXPECT_EQ(set.getOutputSize(), 1);
  EXPECT_TRUE(set.epochOver());
  set.initialize();
  EXPECT_TRUE(set.epochOver());
  Vector in, out;
  EXPECT_EQ(messageOf([&] { set.getNextPair(in, out); }), kPastTheEnd);
  EXPECT_STREQ(set.getClassName(), "TrainingSet");
}

// The second round shows that initialize() rewinds a set that has been read to its end.
TEST(TrainingSetTest, CursorWalksThePairsInOrder) {
  TrainingSet set(1, 1);
  for (int p = 0; p < 3; ++p) set.addIOpair(Vector{double(p)}, Vector{double(10 + p)});
  EXPECT_EQ(set.getSize(), 3);
  for (int round = 0; round < 2; ++round) {
    set.initialize();
    for (int p = 0; p < 3; ++p) {
      EXPECT_FALSE(set.epochOver());
      // The three old values must be gone after the read: the vector takes the length of the
      // stored pair, here 1.
      Vector in{7, 7, 7}, out;
      set.getNextPair(in, out);
      EXPECT_EQ(in, (Vector{double(p)}));
      EXPECT_EQ(out, (Vector{double(10 + p)}));
    }
    EXPECT_TRUE(set.epochOver());
    Vector in{1.5}, out{2.5};
    EXPECT_EQ(messageOf([&] { set.getNextPair(in, out); }), kPastTheEnd);
    EXPECT_EQ(in, (Vector{1.5}));  // unchanged by the failure
    EXPECT_EQ(out, (Vector{2.5}));
  }
}

// Adding a pair leaves the cursor at the end, even in a set that was just rewound. Reading
// therefore fails until initialize() is called again, and then starts from the first pair, not the
// new one.
TEST(TrainingSetTest, AddingAPairAsksForANewInitialize) {
  TrainingSet set(1, 1);
  set.addIOpair(Vector{1}, Vector{1});
  EXPECT_TRUE(set.epochOver());
  set.initialize();
  set.addIOpair(Vector{2}, Vector{2});
  Vector in, out;
  EXPECT_EQ(messageOf([&] { set.getNextPair(in, out); }), kPastTheEnd);
  set.initialize();
  set.getNextPair(in, out);
  EXPECT_EQ(in, (Vector{1}));
}

// The declared widths do not bind addIOpair(): three inputs and no outputs go into a 1 by 1 set
// and come back unchanged. Code that relies on the widths has to check each pair itself.
TEST(TrainingSetTest, PairsOfOtherLengthsAreKept) {
  TrainingSet set(1, 1);
  set.addIOpair(Vector{1, 2, 3}, Vector{});
  set.initialize();
  Vector in, out{5};
  set.getNextPair(in, out);
  EXPECT_EQ(in, (Vector{1, 2, 3}));
  EXPECT_TRUE(out.empty());
}

// Starts a text file written by save() or save_text(). Inserting the set into a stream leaves this
// part out.
const char kTextHead[] =
    "VADOV_FILE 1.0\n"
    "# Training Set information - the file integrity is\n"
    "# not checked when the file is loaded, so please do\n"
    "# not mess around with the file format as it may cause\n"
    "# errors that will be hard to trace\n";

// The spaces before some line ends are part of the format, since the tests compare exact text.
const char kBodyHead[] =
    "TrainingSet\n"
    "# TrainingSet information\n"
    "INPUTS 2\n"
    "OUTPUTS 1\n"
    "# -------------------------------------------------------- \n"
    "IO_PAIRS\n"
    "# -------------------------------------------------------- \n"
    "# Below follow lots of lines for each IO pair - a list of inputs\n"
    "# followed by a list of outputs\n"
    "# The first line will contain a vector with size INPUTS and\n"
    "# the next a vector of size OUTPUTS \n";

class TrainingSetFileTest : public ::testing::Test {
 protected:
  TrainingSetFileTest() { set.addIOpair(Vector{0.1, 0.9}, Vector{0.9}); }

  vadov_test::ScratchDir dir;
  TrainingSet set{2, 1};
};

// Each value has its own line, with one blank line after the inputs and two after the outputs.
// Numbers keep six significant digits, so 1234567 becomes 1.23457e+06 and the text form can lose
// precision.
TEST_F(TrainingSetFileTest, TextLayout) {
  set.addIOpair(Vector{1e-05, -2.5, 1234567}, Vector{0});  // longer than declared
  const std::string path = dir.file("set.txt");
  set.save(path.c_str(), vadov::TEXT_FILE);
  EXPECT_EQ(readFile(path), std::string(kTextHead) + kBodyHead +
                                "0.1\n0.9\n\n0.9\n\n\n"
                                "1e-05\n-2.5\n1.23457e+06\n\n0\n\n\n");
  const std::string direct = dir.file("direct.txt");
  set.save_text(direct.c_str());
  EXPECT_EQ(readFile(direct), readFile(path));
}

TEST_F(TrainingSetFileTest, StreamInsertionToAnyStream) {
  std::ostringstream text;
  text << set;
  EXPECT_EQ(text.str(), std::string(kBodyHead) + "0.1\n0.9\n\n0.9\n\n\n");
}

// On the standard streams the lines starting with # are dropped, while the IO_PAIRS line and the
// blank lines stay.
TEST_F(TrainingSetFileTest, StandardOutputGetsNoComments) {
  testing::internal::CaptureStdout();
  std::cout << set;
  // Text still held in the buffer of std::cout would miss the capture. std::cerr flushes after
  // each insertion and needs no such call.
  std::cout.flush();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "TrainingSet\nINPUTS 2\nOUTPUTS 1\nIO_PAIRS\n0.1\n0.9\n\n0.9\n\n\n");
  testing::internal::CaptureStderr();
  std::cerr << set;
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "TrainingSet\nINPUTS 2\nOUTPUTS 1\nIO_PAIRS\n0.1\n0.9\n\n0.9\n\n\n");
}

// The file is a 16-byte head followed by the bare doubles, with no pair count and no lengths. The
// second pair has three inputs and no output, yet takes 24 bytes like a pair of 2 and 1, so its
// real shape cannot be told from the file.
TEST_F(TrainingSetFileTest, BinaryLayout) {
  set.addIOpair(Vector{-1.5, 2, 3}, Vector{});
  const std::string path = dir.file("set.bin");
  set.save(path.c_str(), vadov::BINARY_FILE);
  const std::string bytes = readFile(path);
  ASSERT_EQ(bytes.size(), 16u + 8u * 3u + 8u * 3u);
  const unsigned char head[16] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 2, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), head, 16), 0);
  const double values[] = {0.1, 0.9, 0.9, -1.5, 2, 3};
  for (int i = 0; i < 6; ++i) {
    // Little-endian IEEE 754 by construction of the expected bytes.
    std::uint64_t bits;
    std::memcpy(&bits, &values[i], 8);
    for (int b = 0; b < 8; ++b) {
      // Value i starts at byte 16 + 8 * i, so -1.5, at index 3, starts at byte 40. Shifting by 8 *
      // b picks the bytes from the lowest up.
      EXPECT_EQ(static_cast<unsigned char>(bytes[16 + 8 * i + b]), (bits >> (8 * b)) & 0xFF)
          << "value " << i << " byte " << b;
    }
  }
  const std::string direct = dir.file("direct.bin");
  set.save_binary(direct.c_str());
  EXPECT_EQ(readFile(direct), bytes);
}

// 16 bytes of head and three doubles of 8 bytes make 40.
TEST_F(TrainingSetFileTest, OnePairBinaryIsFortyBytes) {
  const std::string path = dir.file("one.bin");
  set.save_binary(path.c_str());
  EXPECT_EQ(std::filesystem::file_size(path), 40u);
}

// The widths are written as they were given, with no range check, and a set without pairs is the
// head alone.
TEST_F(TrainingSetFileTest, NegativeWidthsInBinary) {
  TrainingSet odd(-2, 0);
  const std::string path = dir.file("odd.bin");
  odd.save_binary(path.c_str());
  const std::string bytes = readFile(path);
  ASSERT_EQ(bytes.size(), 16u);
  const unsigned char widths[8] = {0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data() + 8, widths, 8), 0);
}

// The type has to be checked before the file is opened, or a refused save would leave an empty
// file in the folder.
TEST_F(TrainingSetFileTest, InvalidTypeOpensNothing) {
  for (int type : {2, -1}) {
    const std::string path = dir.file("typed" + std::to_string(type));
    EXPECT_EQ(messageOf([&] { set.save(path.c_str(), type); }),
              "TrainingSet::save() - Invalid file type specified.");
  }
  EXPECT_EQ(dir.entryCount(), 0);
}

// A folder cannot be opened as a file, and the missing parent folder is not created on the way.
TEST_F(TrainingSetFileTest, OpenFailures) {
  const std::string folder = dir.path().string();
  const std::string missing = dir.file("missing/set.txt");
  for (const std::string& target : {folder, missing}) {
    EXPECT_EQ(messageOf([&] { set.save_text(target.c_str()); }),
              "TrainingSet::save_text() - Couldn't open file for writing");
    EXPECT_EQ(messageOf([&] { set.save_binary(target.c_str()); }),
              "TrainingSet::save_binary() - Couldn't open file for writing");
  }
}

// /dev/full can be opened but refuses the data. Output this small may sit in a buffer until the
// flush or close, so the writer has to look at the stream state after that point too.
TEST_F(TrainingSetFileTest, WriteFailureAfterOpen) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(messageOf([&] { set.save("/dev/full", vadov::TEXT_FILE); }),
            "TrainingSet::save_text() - Couldn't write the whole file");
  EXPECT_EQ(messageOf([&] { set.save("/dev/full", vadov::BINARY_FILE); }),
            "TrainingSet::save_binary() - Couldn't write the whole file");
}

}  // namespace
