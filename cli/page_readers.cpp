#include "cli/page_readers.h"

#include "image/page_preparation.h"
#include "reader/reader.h"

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

GreyPageReadFunction readingPageReader(const NetworkEvaluator& evaluator,
                                       const reader::GlyphModel& model) {
  const reader::Reader pageReader(model, evaluator.outputCount(),
                                  [&evaluator](const double* inputs, int rows, double* outputs) {
                                    evaluator.evaluate(inputs, rows, outputs);
                                  });
  return [pageReader](const GreyImage& page, const reader::GlyphSink& onGlyph, GreyImage& asRead) {
    PreparedPage prepared;
    reader::PageResult result = pageReader.read(page, 0, onGlyph, &prepared);
    asRead = std::move(prepared.grey);
    std::string text = result.text();
    return PageText{std::move(result), std::move(text)};
  };
}

}  // namespace cli
}  // namespace quillmark
