// Connected components: every ink pixel in exactly one component's mask, at its place,
// and each component's pixel count that of its mask.
#include "image/ink_components.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmark {
namespace {

struct Rect {
  int x, y, w, h;
};

TEST(InkComponents, MasksHoldEveryInkPixelOnceAndCountIt) {
  // Shapes on both sides of Leptonica's 32-pixel words: a bar wider than two words
  // starting inside one, a ring, a single pixel, an L; the page's width not a whole word.
  const struct {
    const char* name;
    int width, height;
    std::vector<Rect> ink;
    std::size_t components;
  } cases[] = {
      {"a wide bar across words", 101, 9, {{13, 2, 75, 3}, {13, 5, 2, 3}}, 1},
      {"a ring and a dot",
       50,
       20,
       {{30, 2, 12, 2}, {30, 12, 12, 2}, {30, 2, 2, 12}, {40, 2, 2, 12}, {3, 3, 1, 1}},
       2},
      {"an L at the right edge", 67, 12, {{60, 1, 2, 10}, {60, 9, 7, 2}}, 1},
      {"apart", 40, 6, {{0, 0, 5, 5}, {31, 1, 2, 2}, {34, 1, 6, 5}}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage page(c.width, c.height);
    for (const Rect& r : c.ink) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) page.set(x, y, 0);
      }
    }
    const std::vector<InkComponent> found = findInkComponents(page);
    ASSERT_EQ(found.size(), c.components);
    std::vector<int> covered(static_cast<std::size_t>(c.width) * c.height, 0);
    for (const InkComponent& component : found) {
      ASSERT_EQ(component.mask.size(),
                static_cast<std::size_t>(component.width) * component.height);
      int set = 0;
      for (int y = 0; y < component.height; ++y) {
        for (int x = 0; x < component.width; ++x) {
          if (!component.mask[static_cast<std::size_t>(y) * component.width + x]) continue;
          ++set;
          ++covered[static_cast<std::size_t>(component.top + y) * c.width + component.left + x];
        }
      }
      EXPECT_EQ(component.pixels, set);
    }
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        ASSERT_EQ(covered[static_cast<std::size_t>(y) * c.width + x], page.at(x, y) < 128 ? 1 : 0)
            << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace quillmark
