// A text-like test page: rows of hollow boxes standing in for glyphs, drawn at any
// grey levels and rotated by any angle, with the ideal ink known.
#ifndef QUILLMARK_IMAGE_TESTS_PAGE_FIXTURE_H_
#define QUILLMARK_IMAGE_TESTS_PAGE_FIXTURE_H_

#include <cmath>
#include <cstdint>
#include <functional>

#include "image/grey_image.h"

namespace quillmark {
namespace testing_support {

struct BoxRows {
  int lines = 6;
  int glyphs = 24;
  int glyphWidth = 12;
  int glyphHeight = 16;
  int stroke = 3;
  int gap = 6;     // between glyphs
  int pitch = 32;  // line to line
  int margin = 30;

  int width() const { return 2 * margin + glyphs * (glyphWidth + gap); }
  int height() const { return 2 * margin + lines * pitch; }

  // Whether (x, y) of the upright page is ink.
  bool ink(double x, double y) const {
    const double gx = x - margin, gy = y - margin;
    if (gx < 0 || gy < 0) return false;
    const int line = static_cast<int>(gy / pitch),
              glyph = static_cast<int>(gx / (glyphWidth + gap));
    if (line >= lines || glyph >= glyphs) return false;
    const double lx = gx - glyph * (glyphWidth + gap), ly = gy - line * pitch;
    if (lx >= glyphWidth || ly >= glyphHeight) return false;
    return lx < stroke || ly < stroke || lx >= glyphWidth - stroke || ly >= glyphHeight - stroke;
  }

  // The page rotated by `degrees` about its centre (counter-clockwise as seen), ink at
  // `inkLevel` on `paper(x, y)`.
  GreyImage draw(double degrees, int inkLevel, const std::function<int(int, int)>& paper) const {
    GreyImage page(width(), height());
    const double a = degrees * 3.14159265358979 / 180.0;
    const double cx = width() / 2.0, cy = height() / 2.0;
    for (int y = 0; y < page.height(); ++y) {
      for (int x = 0; x < page.width(); ++x) {
        const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
        const double ux = cx + dx * std::cos(a) - dy * std::sin(a);
        const double uy = cy + dx * std::sin(a) + dy * std::cos(a);
        page.set(x, y, static_cast<std::uint8_t>(ink(ux, uy) ? inkLevel : paper(x, y)));
      }
    }
    return page;
  }
};

}  // namespace testing_support
}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_TESTS_PAGE_FIXTURE_H_
