#include "reader/classic_glyph_model.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"
#include "neuralnet/two_layer_network.h"
#include "reader/model_for_network.h"
#include "reader/tests/glyph_drawing.h"

namespace quillmark {
namespace reader {
namespace {

// The classic pass's inputs for the box (left, top, width, height) of `page`.
std::vector<double> classicInputs(const GreyImage& page, const Box& box) {
  CImage image;
  EXPECT_TRUE(image.Create(page.width(), page.height(), 24));
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) image.SetPixel(x, y, page.at(x, y) ? 0xFFFFFF : 0);
  }
  GlyphBox glyphBox;
  glyphBox.left = box.left;
  glyphBox.right = box.right;
  glyphBox.top = box.top;
  glyphBox.bottom = box.bottom - 1;
  CImage glyph;
  EXPECT_TRUE(scaleGlyph(image, glyphBox, glyph));
  return GlyphEncoder(glyph);
}

std::vector<double> encoded(const GlyphView& view) {
  std::vector<double> inputs(256, -1.0);
  ClassicGlyphModel().encode(view, inputs.data());
  return inputs;
}

TEST(ClassicGlyphModel, EncodesAGlyphAsTheClassicPassDoes) {
  // An R-like glyph, wider than tall and taller than 16, so both axes are scaled.
  GreyImage page(80, 60);
  testing::frame(page, 20, 10, 30, 22, 4);
  testing::fill(page, 20, 10, 5, 40);
  testing::fill(page, 38, 30, 6, 20);
  const Box box{20, 10, 50, 50};
  const std::vector<double> expected = classicInputs(page, box);

  GlyphView view;
  view.ink = &page;
  view.box = box;
  EXPECT_EQ(encoded(view), expected);

  // Its own ink only: a neighbour reaching into the box is left out.
  GreyImage crowded = page;
  testing::fill(crowded, 28, 40, 6, 10);
  GreyImage own(box.width(), box.height());
  for (int y = 0; y < box.height(); ++y) {
    for (int x = 0; x < box.width(); ++x) own.set(x, y, page.at(box.left + x, box.top + y));
  }
  view.ink = &crowded;
  EXPECT_NE(encoded(view), expected);
  view.own = &own;
  EXPECT_EQ(encoded(view), expected);

  view.box = Box{};
  EXPECT_EQ(encoded(view), std::vector<double>(256, 0.0));
}

// What the stretch loses comes back from the glyph's height against the line's x-height.
TEST(ClassicGlyphModel, ClassesAlikeWhenStretchedAreToldByTheirHeight) {
  const ClassicGlyphModel model;
  GlyphView view;
  view.xHeight = 20;
  view.baseline = 100;
  struct Case {
    int index;
    int height;
    const char* text;
  };
  const Case cases[] = {
      {14, 20, "o"}, {14, 29, "O"}, {40, 20, "o"}, {40, 28, "O"}, {18, 21, "s"},
      {44, 21, "s"}, {0, 29, "a"},  {26, 20, "A"}, {61, 28, "0"}, {61, 20, "o"},
      {69, 6, "."},  {23, 6, "."},  {23, 20, "x"},
  };
  for (const Case& c : cases) {
    view.box = Box{0, 100 - c.height, 10, 100};  // standing on the baseline
    EXPECT_EQ(model.classText(c.index, view), c.text) << c.index << " " << c.height;
  }
  view.box = Box{0, 72, 10, 78};  // a small mark high up is no period
  EXPECT_EQ(model.classText(23, view), "x");
  EXPECT_EQ(model.classText(44), "S");
  EXPECT_THROW(model.classText(80), std::out_of_range);
  EXPECT_THROW(model.classText(-1), std::out_of_range);
}

TEST(ModelForNetwork, TheClassicModelReadsClassicNetworksOnly) {
  std::string error;
  vadov::TwoLayerNetwork classic(256, 2, 80);
  std::unique_ptr<GlyphModel> model = modelForNetwork(classic, error);
  ASSERT_NE(model, nullptr) << error;
  EXPECT_EQ(model->inputCount(), 256);
  EXPECT_EQ(model->classCount(), 80);
  EXPECT_NE(modelForNetwork(vadov::TwoLayerNetwork(256, 2, 81), error), nullptr);

  vadov::TwoLayerNetwork narrow(100, 2, 80);
  EXPECT_EQ(modelForNetwork(narrow, error), nullptr);
  EXPECT_NE(error.find("100 inputs"), std::string::npos) << error;
  vadov::TwoLayerNetwork few(256, 2, 10);
  EXPECT_EQ(modelForNetwork(few, error), nullptr);
  EXPECT_NE(error.find("10 outputs"), std::string::npos) << error;
}

}  // namespace
}  // namespace reader
}  // namespace quillmark
