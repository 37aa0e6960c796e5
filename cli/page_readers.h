// The ways the tool reads a page image, as the page loop and eval call them.
#ifndef QUILLMARK_CLI_PAGE_READERS_H_
#define QUILLMARK_CLI_PAGE_READERS_H_

#include <memory>

#include "cli/network_evaluator.h"
#include "cli/network_loading.h"
#include "cli/ocr_pages.h"
#include "cli/work_crew.h"
#include "reader/glyph_model.h"

namespace quillmark {
namespace cli {

// The classic pass with `evaluator` (which must outlive the function): its exact text,
// boxes from its segmenter, confidences from the network outputs. Thread-safe.
PageReadFunction classicPageReader(const NetworkEvaluator& evaluator);

// The same with a network still loading (which must outlive the function): each page is
// cut and its glyphs encoded (on up to `threads` threads) before it waits for the network.
// A page read with a network that failed to load throws std::runtime_error with the reason.
// With a `crew` (which the function's copies share, and which pages read at once share), a
// page's share of lines is encoded and then evaluated by one task, on threads running
// already; the outputs are the same.
PageReadFunction classicPageReader(const NetworkLoading& network, int threads = 1,
                                   std::shared_ptr<WorkCrew> crew = nullptr);

// The reading path with `evaluator` and `model` (both must outlive the function): the page
// prepared, cut into glyphs by components and read through the model. Thread-safe.
GreyPageReadFunction readingPageReader(const NetworkEvaluator& evaluator,
                                       const reader::GlyphModel& model);

// The same with a network still loading: each page is prepared and cut before it waits
// for the network; throws as above.
GreyPageReadFunction readingPageReader(const NetworkLoading& network);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_PAGE_READERS_H_
