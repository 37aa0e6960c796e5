/*
 * Keeps input/output pairs in two parallel vectors read through one shared cursor, and writes them
 * out as text or as binary. Adding a pair parks the cursor at the end, so callers add pairs, call
 * initialize(), then take pairs until epochOver() turns true. Saving ignores the cursor and can
 * happen in mid-epoch. The text file is a short header followed by what operator<< prints, while
 * the binary file is built from little-endian helpers.
 */
#include "neuralnet/training_set.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <locale>
#include <string>
#include <utility>

#include "neuralnet/exception.h"
#include "neuralnet/file_name.h"

namespace vadov {
namespace {

const char kRule[] = "# -------------------------------------------------------- ";

// Little-endian whatever the host.
void putBytes(std::ostream& out, std::uint64_t bits, int count) {
  char bytes[8];
  // Shifting the value, not reading its memory, fixes the order: 258 with count 4 gives the bytes
  // 2, 1, 0, 0. The buffer limits count to 8.
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  out.write(bytes, count);
}

void putDouble(std::ostream& out, double value) {
  std::uint64_t bits;
  // Copies the bit pattern; reading the double through an integer pointer would break the aliasing
  // rules.
  std::memcpy(&bits, &value, sizeof bits);
  putBytes(out, bits, 8);
}

void putInt(std::ostream& out, int value) {
  putBytes(out, static_cast<std::uint32_t>(value), 4);
}

void writeValues(std::ostream& out, const Vector& values) {
  for (double value : values) out << value << '\n';
}

}  // namespace

TrainingSet::TrainingSet(int inputSize, int outputSize)
    : inputSize_(inputSize), outputSize_(outputSize) {}

TrainingSet::~TrainingSet() = default;

void TrainingSet::addIOpair(Vector input, Vector output) {
  inputs_.push_back(std::move(input));
  outputs_.push_back(std::move(output));
  cursor_ = inputs_.size();  // reading starts again with initialize()
}

void TrainingSet::initialize() {
  cursor_ = 0;
}

bool TrainingSet::epochOver() const {
  // An empty set is over at once, even after initialize().
  return cursor_ >= inputs_.size();
}

int TrainingSet::getSize() const {
  return static_cast<int>(inputs_.size());
}

int TrainingSet::getInputSize() const {
  return inputSize_;
}

int TrainingSet::getOutputSize() const {
  return outputSize_;
}

void TrainingSet::getNextPair(Vector& input, Vector& output) {
  // Checked before anything is copied, so a throw leaves both arguments and the cursor as they
  // were.
  if (cursor_ >= inputs_.size()) {
    throw Exception(std::string(getClassName()) +
                    "::getNextPair() - Passed the last I/O pair already. No more left.");
  }
  input = inputs_[cursor_];
  output = outputs_[cursor_];
  ++cursor_;
}

void TrainingSet::save(const char* fileName, int fileType) const {
  if (fileType == TEXT_FILE) {
    save_text(fileName);
  } else if (fileType == BINARY_FILE) {
    save_binary(fileName);
  } else {
    throw Exception(std::string(getClassName()) + "::save() - Invalid file type specified.");
  }
}

const char* TrainingSet::getClassName() const {
  return "TrainingSet";
}

void TrainingSet::save_text(const char* fileName) const {
  std::ofstream out(pathFromFileName(fileName));
  if (!out) throw Exception("TrainingSet::save_text() - Couldn't open file for writing");
  // Must precede the first output: a global locale could otherwise write a decimal comma or group
  // digits.
  out.imbue(std::locale::classic());
  out << "VADOV_FILE "
      << "1.0" << '\n'
      << "# Training Set information - the file integrity is\n"
      << "# not checked when the file is loaded, so please do\n"
      << "# not mess around with the file format as it may cause\n"
      << "# errors that will be hard to trace\n";
  out << *this;
  // Closing flushes the buffer, so a failure such as a full disk may show only in the test after
  // it.
  out.close();
  if (!out) throw Exception("TrainingSet::save_text() - Couldn't write the whole file");
}

void TrainingSet::save_binary(const char* fileName) const {
  std::ofstream out(pathFromFileName(fileName), std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out) throw Exception("TrainingSet::save_binary() - Couldn't open file for writing");
  // No pair count is stored. The header takes 8 + 4 + 4 = 16 bytes; with widths 2 and 1 a pair
  // takes 24, so three pairs make 88 bytes.
  putDouble(out, 1.0);
  putInt(out, inputSize_);
  putInt(out, outputSize_);
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    for (double value : inputs_[i]) putDouble(out, value);
    for (double value : outputs_[i]) putDouble(out, value);
  }
  out.close();
  if (!out) throw Exception("TrainingSet::save_binary() - Couldn't write the whole file");
}

std::ostream& operator<<(std::ostream& out, const TrainingSet& set) {
  // Comments only go to files, not to the console.
  const bool comments = &out != &std::cout && &out != &std::cerr;
  // A virtual call, so a derived class that overrides it puts its own name here.
  out << set.getClassName() << '\n';
  if (comments) out << "# TrainingSet information\n";
  out << "INPUTS " << set.inputSize_ << '\n';
  out << "OUTPUTS " << set.outputSize_ << '\n';
  if (comments) out << kRule << '\n';
  out << "IO_PAIRS\n";
  if (comments) {
    out << kRule << '\n'
        << "# Below follow lots of lines for each IO pair - a list of inputs\n"
        << "# followed by a list of outputs\n"
        << "# The first line will contain a vector with size INPUTS and\n"
        << "# the next a vector of size OUTPUTS \n";
  }
  // One blank line parts inputs from outputs, and two follow each pair.
  for (std::size_t i = 0; i < set.inputs_.size(); ++i) {
    writeValues(out, set.inputs_[i]);
    out << '\n';
    writeValues(out, set.outputs_[i]);
    out << "\n\n";
  }
  return out;
}

}  // namespace vadov
