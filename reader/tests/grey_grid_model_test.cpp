#include "reader/grey_grid_model.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <vector>

namespace quillmark {
namespace reader {
namespace {

// A white page with the rectangle `ink` filled at `level`.
GreyImage pageWith(const Box& ink, std::uint8_t level) {
  GreyImage page(40, 40);
  for (int y = ink.top; y < ink.bottom; ++y) {
    for (int x = ink.left; x < ink.right; ++x) page.set(x, y, level);
  }
  return page;
}

std::vector<double> encode(const GreyGridModel& model, const GlyphView& view) {
  std::vector<double> inputs(static_cast<std::size_t>(model.inputCount()), -7.0);
  model.encode(view, inputs.data());
  return inputs;
}

double cell(const std::vector<double>& inputs, int grid, int row, int column) {
  return inputs[static_cast<std::size_t>(row * grid + column)];
}

TEST(GreyGridModel, SizesAndClasses) {
  const GreyGridModel model(16);
  EXPECT_EQ(model.inputCount(), 16 * 16 + GreyGridModel::kFeatureCount);
  EXPECT_EQ(model.classCount(), 94);
  EXPECT_EQ(model.classText(0), "!");
  EXPECT_EQ(model.classText(93), "~");
  EXPECT_EQ(model.classText(GreyGridModel::classOf(U',')), ",");
  EXPECT_THROW(model.classText(94), std::out_of_range);
  EXPECT_THROW(model.classText(-1), std::out_of_range);
  for (char32_t none : {U' ', U'\t', U'\x7f', U'\u00e9'})
    EXPECT_EQ(GreyGridModel::classOf(none), -1);
  EXPECT_THROW(GreyGridModel(3), std::invalid_argument);
  EXPECT_THROW(GreyGridModel(65), std::invalid_argument);
}

// The box keeps its aspect: a wide bar fills the middle rows, a tall one the middle
// columns, and nothing is drawn where the box is not.
TEST(GreyGridModel, KeepsTheAspectAndCentres) {
  const GreyGridModel model(8);
  struct Case {
    Box box;
    bool wide;
  } cases[] = {{{4, 10, 36, 18}, true}, {{10, 4, 18, 36}, false}};
  for (const Case& c : cases) {
    const GreyImage page = pageWith(c.box, 0);
    GlyphView view;
    view.grey = &page;
    view.box = c.box;
    const std::vector<double> in = encode(model, view);
    // 32 x 8 pixels over 8 cells: two cells of ink across the middle, centred.
    for (int i = 0; i < 8; ++i) {
      for (int j = 0; j < 8; ++j) {
        const int across = c.wide ? i : j;
        const double expected = across == 3 || across == 4 ? 1.0 : 0.0;
        EXPECT_DOUBLE_EQ(cell(in, 8, i, j), expected) << i << "," << j;
      }
    }
  }
}

// Grey levels are kept relative to the paper and the darkest ink: a box half black, half
// mid-grey gives cells of 1 and about 0.5.
TEST(GreyGridModel, KeepsGreyLevels) {
  GreyImage page = pageWith({8, 8, 24, 24}, 0);
  for (int y = 16; y < 24; ++y) {
    for (int x = 8; x < 24; ++x) page.set(x, y, 128);
  }
  const GreyGridModel model(4);
  GlyphView view;
  view.grey = &page;
  view.box = {8, 8, 24, 24};
  const std::vector<double> in = encode(model, view);
  EXPECT_DOUBLE_EQ(cell(in, 4, 0, 0), 1.0);
  EXPECT_NEAR(cell(in, 4, 3, 3), 127.0 / 255.0, 1e-9);
  for (int i = 0; i < 16; ++i) {
    EXPECT_GE(in[static_cast<std::size_t>(i)], 0.0);
    EXPECT_LE(in[static_cast<std::size_t>(i)], 1.0);
  }
}

// What tells look-alikes apart once scaled: the box against the line's baseline and
// x-height (here x-height 10, baseline at row 30).
TEST(GreyGridModel, GeometryFromTheLine) {
  const GreyGridModel model(4);
  struct Case {
    const char* what;
    Box box;
    double width, height, top, bottom;
  } cases[] = {
      {"x", {0, 20, 8, 30}, 0.8, 1.0, 1.0, 0.0}, {"l", {0, 16, 2, 30}, 0.2, 1.4, 1.4, 0.0},
      {".", {0, 28, 2, 30}, 0.2, 0.2, 0.2, 0.0}, {",", {0, 28, 2, 33}, 0.2, 0.5, 0.2, -0.3},
      {"'", {0, 16, 2, 20}, 0.2, 0.4, 1.4, 1.0}, {"p", {0, 20, 8, 34}, 0.8, 1.4, 1.0, -0.4},
  };
  for (const Case& c : cases) {
    const GreyImage page = pageWith(c.box, 0);
    GlyphView view;
    view.grey = &page;
    view.box = c.box;
    view.baseline = 30;
    view.xHeight = 10;
    const std::vector<double> in = encode(model, view);
    const double* g = in.data() + 16;
    EXPECT_NEAR(g[0], c.width, 1e-9) << c.what;
    EXPECT_NEAR(g[1], c.height, 1e-9) << c.what;
    EXPECT_NEAR(g[2], c.top, 1e-9) << c.what;
    EXPECT_NEAR(g[3], c.bottom, 1e-9) << c.what;
    EXPECT_NEAR(g[4], static_cast<double>(c.box.width()) / c.box.height(), 1e-9) << c.what;
  }
}

// With the glyph's own ink given, a neighbour's ink inside the box is not read; the grey
// edge next to the glyph's own ink is.
TEST(GreyGridModel, ReadsOnlyTheGlyphsOwnInk) {
  GreyImage page = pageWith({4, 4, 8, 12}, 0);       // the glyph: the left half of the box
  for (int y = 4; y < 12; ++y) page.set(11, y, 0);   // a neighbour reaching in at the right
  for (int y = 4; y < 12; ++y) page.set(8, y, 128);  // the glyph's grey edge
  GreyImage own(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) own.set(x, y, 0);
  }
  const GreyGridModel model(8);
  GlyphView view;
  view.grey = &page;
  view.box = {4, 4, 12, 12};
  const std::vector<double> all = encode(model, view);
  view.own = &own;
  const std::vector<double> mine = encode(model, view);
  for (int i = 0; i < 8; ++i) {
    EXPECT_DOUBLE_EQ(cell(all, 8, i, 7), 1.0);
    EXPECT_DOUBLE_EQ(cell(mine, 8, i, 7), 0.0);
    EXPECT_DOUBLE_EQ(cell(mine, 8, i, 0), 1.0);
    EXPECT_NEAR(cell(mine, 8, i, 4), 127.0 / 255.0, 1e-9);
  }
}

// On a page read enlarged the grey edge the glyph keeps is a page pixel wide, as many
// enlarged pixels: a faint hairline the threshold left out of the ink (the bar of a
// small e) is read up to that far from the ink, a neighbour beyond it is not.
TEST(GreyGridModel, EnlargedPagesKeepAPagePixelAroundTheInk) {
  GreyImage page = pageWith({4, 4, 8, 12}, 0);  // the glyph's own ink: box columns 0-3
  for (int y = 4; y < 12; ++y) {
    for (int x = 8; x < 11; ++x) page.set(x, y, 128);  // a faint hairline: columns 4-6
    page.set(15, y, 0);                                // a neighbour: column 11
  }
  GreyImage own(12, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) own.set(x, y, 0);
  }
  const GreyGridModel model(12);  // a cell a pixel wide
  const double grey = 127.0 / 255.0;
  struct Case {
    int enlargement;
    double hairline[3];  // columns 4, 5 and 6
  } cases[] = {{1, {grey, 0.0, 0.0}}, {2, {grey, grey, 0.0}}, {3, {grey, grey, grey}}};
  for (const Case& c : cases) {
    GlyphView view;
    view.grey = &page;
    view.own = &own;
    view.box = {4, 4, 16, 12};
    view.enlargement = c.enlargement;
    const std::vector<double> in = encode(model, view);
    for (int row = 2; row < 10; ++row) {  // the 8 rows of ink, centred in 12
      EXPECT_DOUBLE_EQ(cell(in, 12, row, 0), 1.0) << c.enlargement;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(cell(in, 12, row, 4 + k), c.hairline[k], 1e-9) << c.enlargement << " " << k;
      }
      EXPECT_DOUBLE_EQ(cell(in, 12, row, 11), 0.0) << c.enlargement;
    }
  }
}

// Nothing to read (no page, an empty box) gives all zeros; a line without an x-height
// measures the glyph by its own box, standing on its bottom.
TEST(GreyGridModel, EdgeCases) {
  const GreyGridModel model(4);
  GlyphView view;
  std::vector<double> in = encode(model, view);
  EXPECT_EQ(std::accumulate(in.begin(), in.end(), 0.0), 0.0);
  const GreyImage page = pageWith({5, 5, 9, 13}, 0);
  view.grey = &page;
  view.box = {5, 5, 5, 13};
  in = encode(model, view);
  EXPECT_EQ(std::accumulate(in.begin(), in.end(), 0.0), 0.0);
  view.box = {5, 5, 9, 13};
  view.baseline = 0;
  view.xHeight = 0;
  in = encode(model, view);
  EXPECT_NEAR(in[16 + 1], 1.0, 1e-9);
  EXPECT_NEAR(in[16 + 2], 1.0, 1e-9);
  EXPECT_NEAR(in[16 + 3], 0.0, 1e-9);
}

// The dumped picture is the grid the network reads, ink dark: cell by cell the grey level
// of its darkness; nothing to read gives no picture.
TEST(GreyGridModel, GlyphImageShowsTheGrid) {
  GreyImage page = pageWith({8, 8, 24, 24}, 0);
  for (int y = 16; y < 24; ++y) {
    for (int x = 8; x < 24; ++x) page.set(x, y, 128);
  }
  const GreyGridModel model(4);
  GlyphView view;
  view.grey = &page;
  view.box = {8, 8, 24, 24};
  const std::vector<double> in = encode(model, view);
  CImage picture;
  ASSERT_TRUE(model.glyphImage(view, picture));
  ASSERT_EQ(picture.GetWidth(), 4);
  ASSERT_EQ(picture.GetHeight(), 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const ColorRef color = picture.GetPixel(x, y);
      const int level = static_cast<int>(color & 0xFF);
      EXPECT_EQ(color, static_cast<ColorRef>(level) * 0x010101u) << x << "," << y;
      EXPECT_NEAR(level, 255.0 * (1.0 - cell(in, 4, y, x)), 0.5) << x << "," << y;
    }
  }
  EXPECT_EQ(picture.GetPixel(0, 0), 0x000000u);
  EXPECT_GT(picture.GetPixel(0, 3) & 0xFF, 100u);

  view.box = {8, 8, 8, 24};
  EXPECT_FALSE(model.glyphImage(view, picture));
  view.box = {8, 8, 24, 24};
  view.grey = nullptr;
  EXPECT_FALSE(model.glyphImage(view, picture));
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
