#include "reader/grey_grid_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// Fractions of source pixels covered by the cells of a grid laid over [origin, origin +
// span) in `cells` equal parts: pixel `first + i` covers the (cell, weight) pairs
// [start[i], start[i + 1]).
struct Overlaps {
  std::vector<int> start;
  std::vector<int> cell;
  std::vector<double> weight;

  void measure(int first, int count, double origin, double span, int cells) {
    start.assign(1, 0);
    cell.clear();
    weight.clear();
    const double step = span / cells;
    for (int p = first; p < first + count; ++p) {
      const double low = (p - origin) / step;
      const double high = (p + 1 - origin) / step;
      for (int c = std::max(0, static_cast<int>(low)); c < cells && c < high; ++c) {
        const double covered = std::min<double>(high, c + 1) - std::max<double>(low, c);
        if (covered > 0) {
          cell.push_back(c);
          weight.push_back(covered);
        }
      }
      start.push_back(static_cast<int>(cell.size()));
    }
  }
};

// Which pixels of the box belong to the glyph, row by row: with the glyph's own ink given,
// its pixels and those within a page pixel of them (the grey edge around the binarised
// ink; on a page read enlarged, as many enlarged pixels, or the faint hairlines the
// threshold dropped between pieces of ink go too: a small e whose bar was lost reads as
// c); otherwise all of the box. `ink` and `across` are scratch space.
void ownedPixels(const GlyphView& glyph, std::vector<unsigned char>& owned,
                 std::vector<unsigned char>& ink, std::vector<unsigned char>& across) {
  const int width = glyph.box.width();
  const int height = glyph.box.height();
  owned.assign(static_cast<std::size_t>(width) * height, 1);
  if (glyph.own == nullptr) return;
  // The own ink with a blank border, then spread `reach` pixels across and down.
  const int reach = std::max(1, glyph.enlargement);
  const int padded = width + 2 * reach;
  const int tall = height + 2 * reach;
  const GreyImage& own = *glyph.own;
  if (own.width() == width && own.height() == height) {
    // Box-sized, as cutInk makes it: its rows copied inside a blank border.
    ink.assign(static_cast<std::size_t>(padded) * tall, 0);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* src = own.data() + static_cast<std::size_t>(y) * width;
      unsigned char* dst = &ink[static_cast<std::size_t>(y + reach) * padded + reach];
      for (int x = 0; x < width; ++x) dst[x] = src[x] == 0;
    }
  } else {
    ink.resize(static_cast<std::size_t>(padded) * tall);
    for (int y = -reach; y < height + reach; ++y) {
      for (int x = -reach; x < width + reach; ++x) {
        ink[static_cast<std::size_t>(y + reach) * padded + (x + reach)] = own.at(x, y) == 0;
      }
    }
  }
  across.resize(static_cast<std::size_t>(width) * tall);
  for (int y = 0; y < tall; ++y) {
    const unsigned char* row = &ink[static_cast<std::size_t>(y) * padded];
    unsigned char* out = &across[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      unsigned char near = 0;
      for (int d = 0; d <= 2 * reach; ++d) near |= row[x + d];
      out[x] = near;
    }
  }
  for (int y = 0; y < height; ++y) {
    const unsigned char* above = &across[static_cast<std::size_t>(y) * width];
    unsigned char* out = &owned[static_cast<std::size_t>(y) * width];
    for (int x = 0; x < width; ++x) {
      unsigned char near = 0;
      for (int d = 0; d <= 2 * reach; ++d) near |= above[x + static_cast<std::size_t>(d) * width];
      out[x] = near;
    }
  }
}

// Scratch space of one thread's encodings, kept between glyphs.
struct Scratch {
  Overlaps columns, rows;
  std::vector<unsigned char> owned, ink, across;
};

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
  const bool framed =
      box.left >= 1 && box.top >= 1 && box.right < grey.width() && box.bottom < grey.height();
  for (int y = box.top - 1; y <= box.bottom; ++y) {
    const bool inside = y >= box.top && y < box.bottom;
    if (framed) {
      const std::uint8_t* row = grey.data() + static_cast<std::size_t>(y) * grey.width();
      paper = std::max({paper, int{row[box.left - 1]}, int{row[box.right]}});
      for (int x = box.left; x < box.right; ++x) {
        paper = std::max(paper, int{row[x]});
        if (inside) ink = std::min(ink, int{row[x]});
      }
      continue;
    }
    for (int x = box.left - 1; x <= box.right; ++x) {
      const int level = grey.at(x, y);
      paper = std::max(paper, level);
      if (x >= box.left && x < box.right && inside) ink = std::min(ink, level);
    }
  }
  const double contrast = std::max(paper - ink, kLeastContrast);

  // The box's longer side spans the grid; the shorter one is centred on it.
  const double side = std::max(box.width(), box.height());
  const double originX = box.left + (box.width() - side) / 2.0;
  const double originY = box.top + (box.height() - side) / 2.0;
  thread_local Scratch scratch;
  Overlaps& columns = scratch.columns;
  Overlaps& rows = scratch.rows;
  columns.measure(box.left, box.width(), originX, side, grid_);
  rows.measure(box.top, box.height(), originY, side, grid_);
  ownedPixels(glyph, scratch.owned, scratch.ink, scratch.across);
  const std::vector<unsigned char>& owned = scratch.owned;
  double darknessOf[256];
  unsigned char known[256] = {};
  const int width = box.width();
  for (int y = box.top; y < box.bottom; ++y) {
    const int r = y - box.top;
    const unsigned char* ownedRow = &owned[static_cast<std::size_t>(r) * width];
    const std::uint8_t* greyRow =
        framed ? grey.data() + static_cast<std::size_t>(y) * grey.width() : nullptr;
    for (int x = box.left; x < box.right; ++x) {
      const int c = x - box.left;
      if (!ownedRow[c]) continue;
      // Paper and anything lighter add nothing; each level's darkness is worked out once.
      const int level = greyRow != nullptr ? greyRow[x] : grey.at(x, y);
      if (level >= paper) continue;
      if (!known[level]) {
        darknessOf[level] = clamp((paper - level) / contrast, 0.0, 1.0);
        known[level] = 1;
      }
      const double darkness = darknessOf[level];
      for (int i = rows.start[r]; i < rows.start[r + 1]; ++i) {
        double* gridRow = inputs + rows.cell[i] * grid_;
        const double rowWeight = rows.weight[i];
        for (int j = columns.start[c]; j < columns.start[c + 1]; ++j) {
          gridRow[columns.cell[j]] += darkness * rowWeight * columns.weight[j];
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
