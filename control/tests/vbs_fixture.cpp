// Writes what the VBScript client needs inside the Wine prefix: four font samples in
// C:\fontfiles\ (harvested from a page exactly as recognition scales glyphs), that page
// as C:\Quillmark\page.bmp, and the text recognition must give for it.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/character_table.h"
#include "engine/glyph_scaler.h"
#include "engine/page_segmenter.h"
#include "image/cimage.h"

namespace {

constexpr int kGlyphWidth = 10;
constexpr int kGlyphHeight = 14;
constexpr int kGap = 4;       // blank columns between glyphs: less than the median width
constexpr int kWideGap = 16;  // one space: (16 - 1) / 10 = 1
constexpr quillmark::ColorRef kInk = 0x000000;
constexpr quillmark::ColorRef kPaper = 0xFFFFFF;

// Four shapes that stay apart after stretching to 15 x 15; every column holds ink, so
// each is one glyph box.
bool Ink(int shape, int x, int y) {
  const bool topOrBottom = y < 2 || y >= kGlyphHeight - 2;
  switch (shape) {
    case 0:  // solid block
      return true;
    case 1:  // frame
      return topOrBottom || x < 2 || x >= kGlyphWidth - 2;
    case 2:  // left bar with top and bottom arms
      return topOrBottom || x < 3;
    default:  // three horizontal bars
      return topOrBottom || (y >= 6 && y < 8);
  }
}

void DrawGlyph(quillmark::CImage& page, int shape, int left, int top) {
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      if (Ink(shape, x, y)) page.SetPixel(left + x, top + y, kInk);
}

// One page line: shapes, and before each one the gap from the previous glyph.
struct Placed {
  int shape;
  int gapBefore;
};

}  // namespace

int main() {
  const std::vector<std::vector<Placed>> lines = {
      {{0, 0}, {1, kGap}, {2, kGap}, {3, kGap}},
      {{3, 0}, {2, kGap}, {1, kWideGap}, {0, kGap}},
  };
  const int lineTops[] = {10, 34};

  quillmark::CImage page;
  if (!page.Create(100, 60, 24)) return 1;
  for (int y = 0; y < page.GetHeight(); ++y)
    for (int x = 0; x < page.GetWidth(); ++x) page.SetPixel(x, y, kPaper);

  std::string expected;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    int x = 8;
    for (std::size_t g = 0; g < lines[l].size(); ++g) {
      const Placed& placed = lines[l][g];
      if (g > 0) {
        x += placed.gapBefore;
        for (int gap = placed.gapBefore; gap > kGlyphWidth; gap -= kGlyphWidth) expected += ' ';
      }
      DrawGlyph(page, placed.shape, x, lineTops[l]);
      expected += quillmark::CharacterTable(placed.shape);  // shape i is class i
      x += kGlyphWidth;
    }
    expected += "\r\n";
  }

  std::filesystem::create_directories("C:\\fontfiles\\output");
  std::filesystem::create_directories("C:\\Quillmark");
  if (!page.Save("C:\\Quillmark\\page.bmp")) return 2;

  // The samples are the first line's glyphs as the recognition pass scales them.
  quillmark::PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  std::vector<quillmark::TextLine> found = segmenter.getLines();
  if (found.size() != lines.size() || found[0].boxes.size() != lines[0].size()) return 3;
  for (std::size_t g = 0; g < found[0].boxes.size(); ++g) {
    quillmark::CImage glyph;
    if (!quillmark::scaleGlyph(page, found[0].boxes[g], glyph)) return 4;
    const std::string name = "C:\\fontfiles\\" + std::to_string(lines[0][g].shape) + ".bmp";
    if (!glyph.Save(name.c_str())) return 5;
  }

  std::ofstream text("C:\\Quillmark\\expected.txt", std::ios::binary);
  text << expected;
  return text ? 0 : 6;
}
