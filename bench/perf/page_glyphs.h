// Real glyphs for the evaluation benchmarks: pages of prose typeset in several fonts and sizes
// by the text renderer, plus the example pages read from their files, cut into glyphs by the
// classic segmenter and encoded as the classic pass encodes them (16 x 16, 1 for a light
// pixel). Only fonts present on the machine are used.
#ifndef QUILLMARK_BENCH_PERF_PAGE_GLYPHS_H_
#define QUILLMARK_BENCH_PERF_PAGE_GLYPHS_H_

#include <string>
#include <vector>

namespace quillmark {
namespace bench {

struct PageGlyphs {
  std::vector<double> inputs;  // `count` rows of 256 inputs
  int count = 0;
  int glyphsSeen = 0;  // glyphs on all the pages, repeats included
  int pages = 0;
};

// Up to `wanted` glyphs, all of different inputs, taken evenly from every page's distinct ones.
PageGlyphs pageGlyphs(int wanted);

}  // namespace bench
}  // namespace quillmark

#endif  // QUILLMARK_BENCH_PERF_PAGE_GLYPHS_H_
