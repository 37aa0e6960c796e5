// Reads a class index from a sample name: the input is the path, a NUL, then the folder.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/sample_label.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string path = input.substr(0, split);
  const std::string folder = split == std::string::npos ? std::string() : input.substr(split + 1);
  int label = -1;
  if (quillmark::sampleLabel(path, folder, label) && (label < 0 || label > 79)) std::abort();
  return 0;
}
