// Probes the input as an image file, from memory and from a file: both must agree, and
// an accepted size must be inside the cap.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "image/codec.h"
#include "image/image_header.h"
#include "tests/support/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const quillmark::ImageProbe memory = quillmark::probeImage(data, size);
  const std::string path = quillmark::testing_support::writeFuzzInput(data, size, "input.img");
  const quillmark::ImageProbe file = quillmark::probeImageFile(path.c_str());
  if (memory.format != file.format || memory.error != file.error || memory.width != file.width ||
      memory.height != file.height || memory.pages != file.pages) {
    std::abort();
  }
  if (memory.ok() &&
      (!quillmark::detail::imageSizeAllowed(memory.width, memory.height) || memory.pages < 1)) {
    std::abort();
  }
  return 0;
}
