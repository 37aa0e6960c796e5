#include "cli/page_readers.h"

namespace quillmark {
namespace cli {

PageReadFunction classicPageReader(const NetworkEvaluator& evaluator) {
  return [&evaluator](const CImage& page, const reader::GlyphSink& onGlyph) {
    reader::ClassicReading reading = reader::readClassicPage(
        page, evaluator.outputCount(),
        [&evaluator](const double* inputs, int rows, double* outputs) {
          evaluator.evaluate(inputs, rows, outputs);
        },
        onGlyph);
    return PageText{std::move(reading.page), std::move(reading.text)};
  };
}

}  // namespace cli
}  // namespace quillmark
