/*
 * Checks which ink boxes isSingleTick accepts as one tick, given their width, component count and
 * the page's enlargement.
 */
#include "reader/small_quotes.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace reader {
namespace {

TEST(IsSingleTick, OneComponentTwoPagePixelsWideOnAnEnlargedPage) {
  // The widest accepted box is 2 * enlargement: 6 passes and 7 fails at three times, 4 passes and
  // 5 fails at twice. At enlargement 1 even a width of 2 is refused.
  const struct {
    const char* name;
    int width;  // of the ink box, in the enlarged page's pixels
    int components;
    int enlargement;
    bool single;
  } cases[] = {
      {"10 px apostrophe, three times enlarged", 6, 1, 3, true},
      {"narrower still", 4, 1, 3, true},
      {"two ticks run together, three page pixels", 7, 1, 3, false},
      {"two ticks apart", 6, 2, 3, false},
      {"twice enlarged, two page pixels", 4, 1, 2, true},
      {"twice enlarged, wider", 5, 1, 2, false},
      {"a page read at its own size", 2, 1, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Box box{100, 40, 100 + c.width, 46};
    EXPECT_EQ(isSingleTick(box, c.components, c.enlargement), c.single);
  }
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
