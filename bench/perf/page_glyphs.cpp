/*
 * Collects encoded glyphs from the example images and from text rendered in each font and size
 * that can be opened, passing every page through the same segmenter, scaler and encoder. Repeats
 * are then dropped and an even spread of the distinct rows is copied into one flat array. Pages
 * that cannot be loaded or rendered are skipped, so the result may hold fewer glyphs than wanted,
 * or none.
 */
#include "page_glyphs.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "cli/ink_page.h"
#include "cli/text_renderer.h"
#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"
#include "engine/page_segmenter.h"
#include "image/cimage.h"

namespace quillmark {
namespace bench {
namespace {

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
    "/usr/share/fonts/truetype/croscore/Tinos-Regular.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
};
const int kSizes[] = {12, 16, 20, 28};

// Every glyph of a page through the classic segmenter, scaler and encoder, in reading order.
void glyphsOf(const CImage& page, std::vector<std::vector<double>>& out) {
  PageSegmenter segmenter;
  segmenter.image = &page;
  segmenter.segment();
  for (const TextLine& line : segmenter.getLines()) {
    for (const GlyphBox& box : line.boxes) {
      CImage glyph;
      // A box that cannot be scaled adds no row.
      if (scaleGlyph(page, box, glyph)) out.push_back(GlyphEncoder(glyph));
    }
  }
}

}  // namespace

PageGlyphs pageGlyphs(int wanted) {
  std::vector<std::vector<double>> all;
  PageGlyphs result;
  const std::string data = QUILLMARK_DATA_DIR;
  for (const char* name : {"/example.png", "/example-mono.png"}) {
    CImage page;
    if (page.Load((data + name).c_str())) {
      glyphsOf(page, all);
      ++result.pages;
    }
  }
  // If the text cannot be read the string is empty, and the alphabet lines added below still give
  // the fonts something to render.
  std::ifstream in(data + "/example.txt");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines = cli::splitLines(text);
  for (const std::string& line : cli::alphabetLines()) lines.push_back(line);
  for (const char* font : kFonts) {
    for (int size : kSizes) {
      cli::TextRenderer renderer;
      cli::InkPage ink;
      CImage page;
      std::string error;
      if (!renderer.open(font, size, error) || !renderer.render(lines, {}, ink, error) ||
          !cli::inkPageToImage(ink, page)) {
        continue;
      }
      glyphsOf(page, all);
      ++result.pages;
    }
  }
  // Taken before repeats are dropped.
  result.glyphsSeen = static_cast<int>(all.size());
  // The distinct rows, in page order, then every k-th of them.
  std::set<std::vector<double>> seen;
  // Points into all, which must not grow from here on or the pointers would dangle.
  std::vector<const std::vector<double>*> distinct;
  for (const std::vector<double>& glyph : all) {
    // The length is tested first, so a row of another size never enters the set; insert reports
    // true only for a row not met before.
    if (glyph.size() == static_cast<std::size_t>(kGlyphInputs) && seen.insert(glyph).second) {
      distinct.push_back(&glyph);
    }
  }
  const std::size_t take = std::min<std::size_t>(wanted, distinct.size());
  for (std::size_t k = 0; k < take; ++k) {
    // Spreads the picks over the whole list: 4 out of 10 takes rows 0, 2, 5 and 7. With nothing to
    // take the loop never runs, so take is not zero here.
    const std::vector<double>& glyph = *distinct[k * distinct.size() / take];
    result.inputs.insert(result.inputs.end(), glyph.begin(), glyph.end());
  }
  result.count = static_cast<int>(take);
  return result;
}

}  // namespace bench
}  // namespace quillmark
