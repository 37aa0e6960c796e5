#include "cli/page_readers.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/signal_cleanup.h"
#include "cli/work_crew.h"

#include "engine/glyph_scaler.h"
#include "image/page_preparation.h"
#include "reader/reader.h"

namespace quillmark {
namespace cli {

namespace {

// Below this many glyphs a share of a page is not worth a thread (a glyph is scaled and
// encoded in microseconds, a thread started in tens of them).
constexpr int kGlyphsPerThread = 128;
// A crew's threads are running already: a share needs only be worth waking one and
// bringing the network's weights to its core.
constexpr int kGlyphsPerTask = 64;

// The page segmented and its glyphs encoded, the lines shared among up to `threads`
// threads (this one among them) in runs of about as many glyphs each. Glyph dumps are
// made in order, on this thread.
reader::ClassicGlyphs encodeOnThreads(const CImage& page, const reader::GlyphSink& onGlyph,
                                      int threads) {
  reader::ClassicGlyphs glyphs = reader::segmentClassicPage(page);
  const int shares = onGlyph ? 1 : std::min(threads, glyphs.rows / kGlyphsPerThread);
  if (shares <= 1) {
    reader::encodeClassicLines(page, 0, glyphs.lines.size(), glyphs, onGlyph);
    return glyphs;
  }
  // Run k ends at the first line whose glyphs reach k + 1 shares of the page's.
  std::vector<std::size_t> ends;
  std::size_t done = 0;
  for (std::size_t l = 0; l < glyphs.lines.size(); ++l) {
    done += glyphs.lines[l].boxes.size();
    if (done * shares >= (ends.size() + 1) * static_cast<std::size_t>(glyphs.rows)) {
      ends.push_back(l + 1);
    }
  }
  std::vector<std::exception_ptr> failures(ends.size());
  const auto run = [&](std::size_t k) {
    const SignalBlock toTheMainThread;
    try {
      reader::encodeClassicLines(page, k == 0 ? 0 : ends[k - 1], ends[k], glyphs);
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  std::size_t k = 1;
  try {
    for (; k < ends.size(); ++k) helpers.emplace_back(run, k);
  } catch (const std::system_error&) {
    // No more threads to be had: this thread takes the runs that found none.
  }
  for (std::size_t rest = k; rest < ends.size(); ++rest) run(rest);
  run(0);
  for (std::thread& helper : helpers) helper.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return glyphs;
}

// Every glyph of the page encoded already, evaluated and read.
PageText evaluateAndRead(const reader::ClassicGlyphs& glyphs, const NetworkEvaluator& evaluator) {
  const int outputCount = evaluator.outputCount();
  std::vector<double> outputs(static_cast<std::size_t>(glyphs.rows) * outputCount);
  if (glyphs.rows > 0) evaluator.evaluate(glyphs.inputs.data(), glyphs.rows, outputs.data());
  reader::ClassicReading reading = reader::readClassicGlyphs(glyphs, outputs.data(), outputCount);
  return PageText{std::move(reading.page), std::move(reading.text)};
}

// The page's glyphs are encoded first, then evaluated with what `evaluatorOf` gives.
template <typename EvaluatorOf>
PageText readClassic(const CImage& page, const reader::GlyphSink& onGlyph, int threads,
                     const EvaluatorOf& evaluatorOf) {
  const reader::ClassicGlyphs glyphs = encodeOnThreads(page, onGlyph, threads);
  return evaluateAndRead(glyphs, evaluatorOf());
}

// The same with the lines shared among up to `threads` tasks of `crew`, each of which encodes
// its run of lines and then evaluates their glyphs, as soon as the network is there: one
// handing out of the work a page, to threads already running.
template <typename EvaluatorOf>
PageText readClassicOnCrew(const CImage& page, int threads, WorkCrew& crew,
                           const EvaluatorOf& evaluatorOf) {
  reader::ClassicGlyphs glyphs = reader::segmentClassicPage(page);
  const int shares = std::min(threads, glyphs.rows / kGlyphsPerTask);
  if (shares <= 1) {
    reader::encodeClassicLines(page, 0, glyphs.lines.size(), glyphs);
    return evaluateAndRead(glyphs, evaluatorOf());
  }
  // Run k ends at the first line whose glyphs reach k + 1 shares of the page's.
  std::vector<std::size_t> ends;
  std::vector<int> firstRows{0};
  std::size_t done = 0;
  for (std::size_t l = 0; l < glyphs.lines.size(); ++l) {
    done += glyphs.lines[l].boxes.size();
    if (done * shares >= (ends.size() + 1) * static_cast<std::size_t>(glyphs.rows)) {
      ends.push_back(l + 1);
      firstRows.push_back(static_cast<int>(done));
    }
  }
  std::vector<double> outputs;
  int outputCount = 0;
  std::once_flag sized;
  const std::function<void(int)> share = [&](int k) {
    const SignalBlock toTheMainThread;
    reader::encodeClassicLines(page, k == 0 ? 0 : ends[k - 1], ends[k], glyphs);
    const NetworkEvaluator& evaluator = evaluatorOf();
    std::call_once(sized, [&] {
      outputCount = evaluator.outputCount();
      outputs.resize(static_cast<std::size_t>(glyphs.rows) * outputCount);
    });
    const int first = firstRows[k];
    evaluator.evaluateHere(glyphs.inputs.data() + static_cast<std::size_t>(first) * kGlyphInputs,
                           firstRows[k + 1] - first,
                           outputs.data() + static_cast<std::size_t>(first) * outputCount);
  };
  crew.run(static_cast<int>(ends.size()), share);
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
    return readClassic(page, onGlyph, 1,
                       [&evaluator]() -> const NetworkEvaluator& { return evaluator; });
  };
}

PageReadFunction classicPageReader(const NetworkLoading& network, int threads,
                                   std::shared_ptr<WorkCrew> crew) {
  if (threads <= 1) crew.reset();
  return [&network, threads, crew](const CImage& page, const reader::GlyphSink& onGlyph) {
    const auto evaluatorOf = [&network]() -> const NetworkEvaluator& {
      return loaded(network).evaluator();
    };
    // Glyph dumps are made in order, on this thread.
    if (crew && !onGlyph) return readClassicOnCrew(page, threads, *crew, evaluatorOf);
    return readClassic(page, onGlyph, threads, evaluatorOf);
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

namespace {

// The page read with the evaluator and model, from the page cut already.
PageText readCut(reader::CutPage cut, const NetworkEvaluator& evaluator,
                 const reader::GlyphModel& model, const reader::GlyphSink& onGlyph,
                 GreyImage& asRead) {
  const reader::Reader pageReader(model, evaluator.outputCount(),
                                  [&evaluator](const double* inputs, int rows, double* outputs) {
                                    evaluator.evaluate(inputs, rows, outputs);
                                  });
  PreparedPage prepared;
  reader::PageResult result = pageReader.read(std::move(cut), 0, onGlyph, &prepared);
  asRead = std::move(prepared.grey);
  std::string text = result.text();
  return PageText{std::move(result), std::move(text)};
}

}  // namespace

GreyPageReadFunction readingPageReader(const NetworkLoading& network) {
  return [&network](const GreyImage& page, const reader::GlyphSink& onGlyph, GreyImage& asRead) {
    // Preparing and cutting the page needs no network: done while it loads.
    reader::CutPage cut = reader::cutPage(page);
    const NetworkLoading& ready = loaded(network);
    if (ready.model() == nullptr) throw std::runtime_error("the network has no glyph model");
    return readCut(std::move(cut), ready.evaluator(), *ready.model(), onGlyph, asRead);
  };
}

}  // namespace cli
}  // namespace quillmark
