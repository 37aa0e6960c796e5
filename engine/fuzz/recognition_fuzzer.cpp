// Recognises a small page with the classic pass and a small fixed network. The input is
// the page: its width and height (1 to 64 each), then one byte per pixel (grey level,
// row by row; missing pixels are white). One output line per text line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/page_segmenter.h"
#include "engine/recognition_pass.h"
#include "image/cimage.h"
#include "neuralnet/vadov.h"

namespace {

vadov::TwoLayerNetwork& smallNetwork() {
  static vadov::TwoLayerNetwork* net = [] {
    auto* n = new vadov::TwoLayerNetwork(256, 6, 80);
    int k = 0;
    for (int i = 0; i < 256; ++i)
      for (int j = 0; j < 6; ++j) n->connect(0, i, j, ((k++ * 37) % 101 - 50) / 100.0);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 80; ++j) n->connect(1, i, j, ((k++ * 53) % 97 - 48) / 50.0);
    return n;
  }();
  return *net;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int width = 1 + data[0] % 64;
  const int height = 1 + data[1] % 64;
  quillmark::CImage page;
  if (!page.Create(width, height, 24)) std::abort();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = 2 + static_cast<std::size_t>(y) * width + x;
      const std::uint32_t grey = at < size ? data[at] : 255;
      page.SetPixel(x, y, grey * 0x010101u);
    }
  }
  quillmark::PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  std::ostringstream text;
  quillmark::recognizeSegmentedPage(segmenter, smallNetwork(), text, "");
  const std::string out = text.str();
  if (static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')) != segmenter.lines.size())
    std::abort();
  return 0;
}
