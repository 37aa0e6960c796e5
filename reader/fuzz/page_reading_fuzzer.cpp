// Reads the input as a page image file through the whole reading path (preparation,
// layout, touching splits, word gaps) with a stand-in network, and checks the result's
// shape: every box inside its page and its parent, confidences and margins in [0, 1],
// every glyph a character, and every input the model gives the network finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/image_header.h"
#include "reader/grey_grid_model.h"
#include "reader/reader.h"
#include "tests/support/fuzz_input_file.h"

namespace {

using quillmark::reader::Box;

bool inside(const Box& inner, const Box& outer) {
  return !inner.empty() && inner.left >= outer.left && inner.top >= outer.top &&
         inner.right <= outer.right && inner.bottom <= outer.bottom;
}

// Outputs that follow the inputs, so the split search and the mark rules see confidences
// that differ from glyph to glyph; aborts on an input that is not finite.
void standInNetwork(const double* inputs, int rows, double* outputs, int inputCount,
                    int outputCount) {
  for (int r = 0; r < rows; ++r) {
    double sum = 0.0;
    for (int i = 0; i < inputCount; ++i) {
      const double x = inputs[r * inputCount + i];
      if (!std::isfinite(x)) std::abort();
      sum += x * (1 + i % 7);
    }
    for (int k = 0; k < outputCount; ++k) {
      const double phase = sum * 0.618 + k * 0.377;
      outputs[r * outputCount + k] = phase - std::floor(phase);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Large pages are the loader's tests' business; here they would only slow the search.
  const quillmark::ImageProbe probe = quillmark::probeImage(data, size);
  if (probe.ok() && static_cast<std::int64_t>(probe.width) * probe.height > (1 << 20)) return 0;
  const std::string path = quillmark::testing_support::writeFuzzInput(data, size, "page");

  static const quillmark::reader::GreyGridModel model;
  const int inputCount = model.inputCount();
  const int outputCount = model.classCount();
  const quillmark::reader::Reader reader(
      model, outputCount, [&](const double* inputs, int rows, double* outputs) {
        standInNetwork(inputs, rows, outputs, inputCount, outputCount);
      });
  std::vector<quillmark::reader::PageResult> pages;
  if (!reader.readFile(path, pages)) return 0;

  for (const quillmark::reader::PageResult& page : pages) {
    const Box whole{0, 0, page.width, page.height};
    for (const quillmark::reader::Line& line : page.lines) {
      if (!inside(line.box, whole) || line.words.empty() || line.xHeight < 0) std::abort();
      for (const quillmark::reader::Word& word : line.words) {
        if (!inside(word.box, line.box) || word.glyphs.empty()) std::abort();
        for (const quillmark::reader::Glyph& glyph : word.glyphs) {
          if (!inside(glyph.box, word.box) || glyph.text.empty()) std::abort();
          if (!(glyph.confidence >= 0.0 && glyph.confidence <= 1.0)) std::abort();
          if (!(glyph.margin >= 0.0 && glyph.margin <= 1.0)) std::abort();
        }
      }
    }
  }
  return 0;
}
