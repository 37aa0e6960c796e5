#include "cli/page_readers.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "image/page_preparation.h"
#include "reader/reader.h"

namespace quillmark {
namespace cli {

namespace {

// The page's glyphs are encoded first, then evaluated with what `evaluatorOf` gives.
template <typename EvaluatorOf>
PageText readClassic(const CImage& page, const reader::GlyphSink& onGlyph,
                     const EvaluatorOf& evaluatorOf) {
  const reader::ClassicGlyphs glyphs = reader::encodeClassicPage(page, onGlyph);
  const NetworkEvaluator& evaluator = evaluatorOf();
  const int outputCount = evaluator.outputCount();
  std::vector<double> outputs(static_cast<std::size_t>(glyphs.rows) * outputCount);
  if (glyphs.rows > 0) evaluator.evaluate(glyphs.inputs.data(), glyphs.rows, outputs.data());
  reader::ClassicReading reading = reader::readClassicGlyphs(glyphs, outputs.data(), outputCount);
  return PageText{std::move(reading.page), std::move(reading.text)};
}

const NetworkLoading& loaded(const NetworkLoading& network) {
  std::string error;
  if (!network.wait(error)) throw std::runtime_error(error);
  return network;
}

}  // namespace

PageReadFunction classicPageReader(const NetworkEvaluator& evaluator) {
  return [&evaluator](const CImage& page, const reader::GlyphSink& onGlyph) {
    return readClassic(page, onGlyph,
                       [&evaluator]() -> const NetworkEvaluator& { return evaluator; });
  };
}

PageReadFunction classicPageReader(const NetworkLoading& network) {
  return [&network](const CImage& page, const reader::GlyphSink& onGlyph) {
    return readClassic(page, onGlyph, [&network]() -> const NetworkEvaluator& {
      return loaded(network).evaluator();
    });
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

GreyPageReadFunction readingPageReader(const NetworkLoading& network) {
  return [&network](const GreyImage& page, const reader::GlyphSink& onGlyph, GreyImage& asRead) {
    const NetworkLoading& ready = loaded(network);
    if (ready.model() == nullptr) throw std::runtime_error("the network has no glyph model");
    return readingPageReader(ready.evaluator(), *ready.model())(page, onGlyph, asRead);
  };
}

}  // namespace cli
}  // namespace quillmark
