#include "reader/grey_grid_model.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace quillmark {
namespace reader {

namespace {

// Least ink-to-paper contrast the grey levels are stretched over, so that a box of
// nothing but ink (a small dot) or of faint noise is not stretched to full contrast.
constexpr int kLeastContrast = 48;

double clamp(double value, double low, double high) {
  return std::min(high, std::max(low, value));
}

// Fractions of source pixel `p` covered by the cells of a grid laid over [origin,
// origin + span) in `cells` equal parts, written as (cell, weight) pairs.
struct Overlap {
  int cell;
  double weight;
};

void overlaps(int p, double origin, double span, int cells, std::vector<Overlap>& out) {
  out.clear();
  const double step = span / cells;
  const double low = (p - origin) / step;
  const double high = (p + 1 - origin) / step;
  for (int cell = std::max(0, static_cast<int>(low)); cell < cells && cell < high; ++cell) {
    const double covered = std::min<double>(high, cell + 1) - std::max<double>(low, cell);
    if (covered > 0) out.push_back({cell, covered});
  }
}

// Whether the pixel belongs to the glyph: with the glyph's own ink given, its pixels and
// those touching them (the grey edge around the binarised ink); otherwise all of the box.
bool ownsPixel(const GlyphView& glyph, int x, int y) {
  if (glyph.own == nullptr) return true;
  const int ox = x - glyph.box.left;
  const int oy = y - glyph.box.top;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (glyph.own->at(ox + dx, oy + dy) == 0) return true;
    }
  }
  return false;
}

}  // namespace

GreyGridModel::GreyGridModel(int grid) : grid_(grid) {
  if (grid < 4 || grid > 64) throw std::invalid_argument("glyph grid must be 4 to 64 cells");
}

int GreyGridModel::classOf(char32_t character) {
  const long code = static_cast<long>(character);
  if (code < kFirstClass || code >= kFirstClass + kClassCount) return -1;
  return static_cast<int>(code - kFirstClass);
}

std::string GreyGridModel::classText(int index) const {
  if (index < 0 || index >= kClassCount)
    throw std::out_of_range("no glyph class " + std::to_string(index));
  return std::string(1, static_cast<char>(kFirstClass + index));
}

void GreyGridModel::encode(const GlyphView& glyph, double* inputs) const {
  const int cells = grid_ * grid_;
  std::fill(inputs, inputs + inputCount(), 0.0);
  const Box& box = glyph.box;
  if (glyph.grey == nullptr || box.empty()) return;
  const GreyImage& grey = *glyph.grey;

  // Paper is the lightest level around the box, ink the darkest inside it.
  int paper = 0;
  int ink = 255;
  for (int y = box.top - 1; y <= box.bottom; ++y) {
    for (int x = box.left - 1; x <= box.right; ++x) {
      const int level = grey.at(x, y);
      paper = std::max(paper, level);
      if (x >= box.left && x < box.right && y >= box.top && y < box.bottom) {
        ink = std::min(ink, level);
      }
    }
  }
  const double contrast = std::max(paper - ink, kLeastContrast);

  // The box's longer side spans the grid; the shorter one is centred on it.
  const double side = std::max(box.width(), box.height());
  const double originX = box.left + (box.width() - side) / 2.0;
  const double originY = box.top + (box.height() - side) / 2.0;
  std::vector<std::vector<Overlap>> columns(static_cast<std::size_t>(box.width()));
  for (int x = box.left; x < box.right; ++x) {
    overlaps(x, originX, side, grid_, columns[static_cast<std::size_t>(x - box.left)]);
  }
  std::vector<Overlap> rows;
  for (int y = box.top; y < box.bottom; ++y) {
    overlaps(y, originY, side, grid_, rows);
    for (int x = box.left; x < box.right; ++x) {
      if (!ownsPixel(glyph, x, y)) continue;
      const double darkness = clamp((paper - grey.at(x, y)) / contrast, 0.0, 1.0);
      if (darkness == 0.0) continue;
      for (const Overlap& row : rows) {
        for (const Overlap& column : columns[static_cast<std::size_t>(x - box.left)]) {
          inputs[row.cell * grid_ + column.cell] += darkness * row.weight * column.weight;
        }
      }
    }
  }
  // Overlaps are in cell units, so each cell now holds its mean darkness.
  for (int i = 0; i < cells; ++i) inputs[i] = clamp(inputs[i], 0.0, 1.0);

  // Geometry in x-heights; a line too short to know its x-height measures by the box.
  const double xHeight = glyph.xHeight > 0 ? glyph.xHeight : std::max(1, box.height());
  const int baseline = glyph.xHeight > 0 ? glyph.baseline : box.bottom;
  double* geometry = inputs + cells;
  geometry[0] = clamp(box.width() / xHeight, 0.0, 4.0);
  geometry[1] = clamp(box.height() / xHeight, 0.0, 4.0);
  geometry[2] = clamp((baseline - box.top) / xHeight, -2.0, 4.0);
  geometry[3] = clamp((baseline - box.bottom) / xHeight, -2.0, 4.0);
  geometry[4] = clamp(static_cast<double>(box.width()) / box.height(), 0.0, 4.0);
}

bool GreyGridModel::glyphImage(const GlyphView& glyph, CImage& image) const {
  if (glyph.grey == nullptr || glyph.box.empty()) return false;
  std::vector<double> inputs(static_cast<std::size_t>(inputCount()));
  encode(glyph, inputs.data());
  if (!image.Create(grid_, grid_, 24)) return false;
  for (int y = 0; y < grid_; ++y) {
    for (int x = 0; x < grid_; ++x) {
      const double darkness = inputs[static_cast<std::size_t>(y * grid_ + x)];
      const auto level = static_cast<ColorRef>(std::lround(255.0 * (1.0 - darkness)));
      image.SetPixel(x, y, level * 0x010101u);
    }
  }
  return true;
}

}  // namespace reader
}  // namespace quillmark
