// Reads the input as a network file with both network classes. A network that loads is
// evaluated, saved and read back: the library must read every file it writes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "neuralnet/vadov.h"
#include "tests/support/fuzz_input_file.h"

namespace {

template <typename Net>
void readAndRoundTrip(const std::string& path, const std::string& copy) {
  try {
    Net net(path.c_str());
    if (net.getInputCount() <= vadov::MAX_LAYER_SIZE) {
      net.getOutput(vadov::Vector(static_cast<std::size_t>(net.getInputCount()), 0.5));
    }
    net.save(copy.c_str());
  } catch (const vadov::Exception&) {
    return;  // refused, with a message: fine
  }
  try {
    Net again(copy.c_str());
  } catch (const vadov::Exception&) {
    std::abort();  // a file the library wrote itself
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using quillmark::testing_support::fuzzFolder;
  const std::string path = quillmark::testing_support::writeFuzzInput(data, size, "input.net");
  const std::string copy = fuzzFolder().file("copy.net");
  readAndRoundTrip<vadov::MultiLayerNetwork>(path, copy);
  readAndRoundTrip<vadov::TwoLayerNetwork>(path, copy);
  return 0;
}
