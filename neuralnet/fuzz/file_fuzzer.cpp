// Reads the input as a library text file with a sequence of reads chosen from the input
// itself, and checks the reader's contract: once exhausted, every read is empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "neuralnet/vadov.h"
#include "tests/support/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = quillmark::testing_support::writeFuzzInput(data, size, "input.txt");
  vadov::File file;
  try {
    file.open(path.c_str());
  } catch (const vadov::Exception&) {
    return 0;
  }
  // The read order comes from the input's bytes, so mutations explore it too.
  std::uint32_t choice = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) choice = (choice ^ data[i]) * 16777619u;
  for (int step = 0; step < 100000 && !file.eof(); ++step) {
    switch ((choice >> ((step % 10) * 3)) & 7) {
      case 0:
        file.readWord();
        break;
      case 1:
        file.readInt();
        break;
      case 2:
        file.readDouble();
        break;
      case 3:
        file.readChar();
        break;
      case 4:
        file.readLine();
        break;
      case 5:
        file.skipComments();
        break;
      default:
        file.readWord();
        file.readDouble();
        break;
    }
  }
  if (file.eof()) {
    if (!file.readWord().empty() || file.readInt() != 0 || file.readDouble() != 0.0 ||
        !file.readLine().empty()) {
      std::abort();
    }
  }
  file.close();
  return 0;
}
