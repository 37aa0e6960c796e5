#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "neuralnet/exception.h"
#include "neuralnet/file_name.h"
#include "neuralnet/layer.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/neuron.h"
#include "neuralnet/simple_neuron.h"

namespace fs = std::filesystem;

namespace vadov {
namespace {

void appendInt(std::string& text, int value) {
  char digits[16];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  text.append(digits, result.ptr);
}

// The output stream's default form: %g with 6 significant digits ("inf", "-nan", "-0" too),
// written at `at`, which has room for kDoubleRoom characters; returns the end.
constexpr int kDoubleRoom = 32;
#if !defined(_WIN32)
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The six digits of a finite value from one multiplication or division by an exact power of
// ten, which is within half an ulp of the exact product. Values beyond those powers, and
// those whose seventh digit is too near a tie to tell from that product, are left to
// to_chars (nullptr).
char* putSixDigits(char* at, double value) {
  const double v = std::fabs(value);
  if (!(v >= 1e-17 && v < 1e27)) return nullptr;
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int binary = static_cast<int>(bits >> 52) - 1023;  // v in [2^binary, 2^(binary+1))
  int e = (binary * 78913) >> 18;  // about floor(binary * log10(2)); corrected below
  double scaled = 0.0;
  for (int attempt = 0;; ++attempt) {
    const int k = 5 - e;
    if (attempt == 3 || k < -22 || k > 22) return nullptr;
    scaled = k >= 0 ? v * kPowersOfTen[k] : v / kPowersOfTen[-k];
    if (scaled < 1e5) {
      --e;
    } else if (scaled >= 1e6) {
      ++e;
    } else {
      break;
    }
  }
  const std::int32_t whole = static_cast<std::int32_t>(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 1e-7) return nullptr;
  std::int32_t rounded = whole + (fraction > 0.5 ? 1 : 0);
  if (rounded == 1000000) {
    rounded = 100000;
    ++e;
  }
  char digit[6];
  for (int i = 5; i >= 0; --i, rounded /= 10) digit[i] = static_cast<char>('0' + rounded % 10);
  int last = 5;  // trailing zeros are not written
  while (last > 0 && digit[last] == '0') --last;

  if (value < 0) *at++ = '-';
  if (e >= -4 && e < 6) {  // fixed notation
    if (e >= 0) {
      for (int i = 0; i <= e; ++i) *at++ = digit[i];
      if (last > e) *at++ = '.';
      for (int i = e + 1; i <= last; ++i) *at++ = digit[i];
    } else {
      *at++ = '0';
      *at++ = '.';
      for (int i = 0; i < -e - 1; ++i) *at++ = '0';
      for (int i = 0; i <= last; ++i) *at++ = digit[i];
    }
    return at;
  }
  *at++ = digit[0];
  if (last > 0) *at++ = '.';
  for (int i = 1; i <= last; ++i) *at++ = digit[i];
  *at++ = 'e';
  *at++ = e < 0 ? '-' : '+';
  const int exponent = e < 0 ? -e : e;
  *at++ = static_cast<char>('0' + exponent / 10);  // |e| <= 27 here: two digits
  *at++ = static_cast<char>('0' + exponent % 10);
  return at;
}

char* putDouble(char* at, double value) {
  if (char* end = putSixDigits(at, value)) return end;
  return std::to_chars(at, at + kDoubleRoom, value, std::chars_format::general, 6).ptr;
}
#else
// The Windows runtime's own form (its number of exponent digits), as the stream writes it.
char* putDouble(char* at, double value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  const std::string digits = out.str().substr(0, kDoubleRoom);
  std::memcpy(at, digits.data(), digits.size());
  return at + digits.size();
}
#endif

void appendDouble(std::string& text, double value) {
  char digits[kDoubleRoom];
  text.append(digits, putDouble(digits, value));
}

// The whole file as text, one pass, then written at once.
void writeNetwork(std::ostream& out, const MultiLayerNetwork& net) {
  std::string text;
  const int layers = net.getLayerCount();
  std::size_t links = 0;
  for (int l = 1; l <= layers; ++l) {
    links += static_cast<std::size_t>(net.getLayer(l)->getSize()) * net.getLayer(l - 1)->getSize();
  }
  text.reserve(4096 + net.getMetaData().size() + links * 24);
  text += "VADOV_FILE ";
  text += "1.0";
  text +=
      "\n"
      "# Network information, the next line identifies the type of network\n"
      "# Constructing a network from a file which doesn't have the following identifier\n"
      "# should result in an error \n"
      "# DO NOT MAKE FORMAT CHANGES TO THIS FILE\n"
      "MultiLayerNetwork\n"
      "MAX_LAYER_SIZE ";
  appendInt(text, MAX_LAYER_SIZE);
  text += " # There cannot be more than these many neurons in a layer\nINPUTS ";
  appendInt(text, net.getInputCount());
  text += "\nOUTPUTS ";
  appendInt(text, net.getOutputCount());
  text += "\n\nBEGIN_META_DATA\n";
  const std::string metaData = net.getMetaData();
  if (!metaData.empty()) {
    text += metaData;
    text += '\n';
  }
  text +=
      "END_META_DATA\n"
      "\n"
      "# Below follow layer sizes, the last one is the same as OUTPUTS\n"
      "# ";
  text.append(73, '-');
  text += '\n';
  for (int k = 0; k < layers; ++k) {
    text += "SIZE ";
    appendInt(text, net.getLayer(k + 1)->getSize());
    text += " # of layer ";
    appendInt(text, k);
    text += '\n';
  }
  text +=
      "# Now follows information on the neural connections\n"
      "# Basically, MAX_LAYER_SIZE puts an upper bound on the number of neurons in a layer\n"
      "# so connections are specified as (label 1),(label 2),(weight) where \n"
      "# there is a connection from (label 1) --> (label 2) of weight (weight)\n"
      "# The label of neurons is MAX_LAYER_SIZE*L+N where L is the layer number and N is the\n"
      "# neuron number in that layer\n"
      "# Label of input layer is 0, layer below it is 1 and so on\n"
      "Biases\n";
  for (int k = 0; k < layers; ++k) {
    const Layer* layer = net.getLayer(k + 1);
    text += "# Layer ";
    appendInt(text, k);
    text += ", ";
    appendInt(text, layer->getSize());
    text += " lines follow\n";
    for (int n = 0; n < layer->getSize(); ++n) {
      appendDouble(text, static_cast<const SimpleNeuron*>(layer->getNeuron(n))->getBias());
      text += '\n';
    }
  }
  text += "Connections\n";
  // Each line into room made for it beforehand: two labels, two commas, a number, a newline.
  constexpr std::size_t kLineRoom = 12 + 1 + 12 + 1 + kDoubleRoom + 1;
  std::vector<int> labels;
  std::vector<double> weights;
  for (int l = 0; l <= layers; ++l) {
    const Layer* layer = net.getLayer(l);
    for (int n = 0; n < layer->getSize(); ++n) {
      const Neuron* neuron = layer->getNeuron(n);
      const int count = neuron->getWeights(labels, weights);
      char label[12];
      const char* labelEnd = std::to_chars(label, label + sizeof label, neuron->getLabel()).ptr;
      const std::size_t labelSize = static_cast<std::size_t>(labelEnd - label);
      const std::size_t used = text.size();
      text.resize(used + kLineRoom * static_cast<std::size_t>(count));
      char* at = &text[used];
      for (int i = 0; i < count; ++i) {
        at = std::to_chars(at, at + 12, labels[i]).ptr;
        *at++ = ',';
        std::memcpy(at, label, labelSize);
        at += labelSize;
        *at++ = ',';
        at = putDouble(at, weights[i]);
        *at++ = '\n';
      }
      text.resize(static_cast<std::size_t>(at - text.data()));
    }
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A name beside the target that no file has yet.
fs::path temporaryPathFor(const fs::path& target) {
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0;; ++attempt) {
    fs::path candidate = target;
    candidate += ".tmp" + std::to_string(stamp) + "-" + std::to_string(attempt);
    std::error_code error;
    if (!fs::exists(candidate, error) && !error) return candidate;
    if (attempt > 100) return candidate;  // let the open fail rather than loop forever
  }
}

}  // namespace

void MultiLayerNetwork::save(const char* fileName) const {
  const std::string cannotOpen =
      std::string(getClassName()) + "::save() - Could not open file for writing.";
  const std::string cannotWrite =
      std::string(getClassName()) + "::save() - Could not write the whole file.";
  // An empty name would make the temporary a file of the working folder.
  if (!fileName || !*fileName) throw Exception(cannotOpen);
  const fs::path target = pathFromFileName(fileName);

  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::is_directory(status)) throw Exception(cannotOpen);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    // A device or pipe cannot be replaced by a rename: write to it directly.
    std::ofstream out(target);
    if (!out) throw Exception(cannotOpen);
    out.imbue(std::locale::classic());
    writeNetwork(out, *this);
    out.close();
    if (!out) throw Exception(cannotWrite);
    return;
  }
  if (fs::exists(status)) {
    // A target we could not open ourselves is refused before anything is written.
    std::ofstream probe(target, std::ios::out | std::ios::app);
    if (!probe) throw Exception(cannotOpen);
  }

  // The old file stays until the new one is complete.
  const fs::path temporary = temporaryPathFor(target);
  std::ofstream out(temporary);
  if (!out) throw Exception(cannotOpen);
  try {
    out.imbue(std::locale::classic());
    writeNetwork(out, *this);
    out.close();
  } catch (...) {
    out.close();
    fs::remove(temporary, error);
    throw;
  }
  if (!out) {
    fs::remove(temporary, error);
    throw Exception(cannotWrite);
  }
  fs::rename(temporary, target, error);
  if (error) {
    fs::remove(temporary, error);
    throw Exception(cannotWrite);
  }
}

}  // namespace vadov
