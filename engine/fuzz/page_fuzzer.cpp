// Loads the input as a page image file and segments it as the classic pass does; every
// box must lie inside the page.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/page_segmenter.h"
#include "image/cimage.h"
#include "image/image_header.h"
#include "tests/support/fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Large pages are the loader's tests' business; here they would only slow the search.
  const quillmark::ImageProbe probe = quillmark::probeImage(data, size);
  if (probe.ok() && static_cast<std::int64_t>(probe.width) * probe.height > (1 << 20)) return 0;
  const std::string path = quillmark::testing_support::writeFuzzInput(data, size, "page");
  quillmark::CImage page;
  if (!page.Load(path.c_str())) return 0;
  quillmark::PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  for (const quillmark::TextLine& line : segmenter.lines) {
    if (line.top < 0 || line.top >= line.bottom || line.bottom > page.GetHeight()) std::abort();
    for (const quillmark::GlyphBox& box : line.boxes) {
      // A box's rows may reach past its line's band (ink in its columns), not the page.
      if (box.left < 0 || box.left >= box.right || box.right > page.GetWidth() || box.top < 0 ||
          box.top > box.bottom || box.bottom >= page.GetHeight()) {
        std::abort();
      }
    }
  }
  return 0;
}
