// The classic pass as the tool reads a page: the same text, boxes and confidences however
// many threads share the page's glyphs, and as the classic reading gives them.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/network_loading.h"
#include "cli/page_formats.h"
#include "cli/page_readers.h"
#include "cli/tests/render_fixture.h"
#include "cli/tests/temp_folder.h"
#include "neuralnet/vadov.h"
#include "reader/classic_reading.h"

namespace quillmark {
namespace cli {
namespace {

TEST(ClassicPageReaderTest, EveryThreadCountReadsThePageAsTheClassicReadingDoes) {
  TempFolder folder;
  const std::string net = folder / "random.net";
  vadov::setRandomSeed(5);
  vadov::TwoLayerNetwork random(256, 30, 80);
  random.connectAll();
  random.save(net.c_str());

  // Lines of unequal length, so that the runs of lines hold unequal numbers of glyphs.
  std::vector<std::string> lines;
  for (int i = 0; i < 24; ++i) {
    lines.push_back(
        std::string(static_cast<std::size_t>(16 + 6 * (i % 4)), static_cast<char>('a' + i)) +
        " xy");
  }
  CImage page;
  renderToImage("DejaVuSans.ttf", 14, lines, page);

  const NetworkLoading loading(net, RecognitionPass::kClassic, 1);
  std::string error;
  ASSERT_TRUE(loading.wait(error)) << error;
  const reader::ClassicReading expected =
      reader::readClassicPage(page, 80, [&](const double* inputs, int rows, double* outputs) {
        loading.evaluator().evaluate(inputs, rows, outputs);
      });
  ASSERT_GT(expected.page.lines.size(), 20u);  // over 600 glyphs: up to 5 runs
  for (const int threads : {1, 2, 3, 8}) {
    // Without a crew, with one helper for several shares, and with helpers to spare.
    for (const int helpers : {0, 1, 7}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, a crew of " + std::to_string(helpers));
      const auto crew = std::make_shared<WorkCrew>(helpers);
      const PageText read = classicPageReader(loading, threads, crew)(page, {});
      EXPECT_EQ(read.text, expected.text);
      EXPECT_EQ(tsvPage(read.result, 1), tsvPage(expected.page, 1));
      // The network still loading as the page is cut: every share waits for it.
      const NetworkLoading late(net, RecognitionPass::kClassic, 1);
      const PageText readLate = classicPageReader(late, threads, crew)(page, {});
      EXPECT_EQ(readLate.text, expected.text);
    }
  }
  // A network that does not load fails the page with its message, on the crew too.
  const std::string missing = folder / "missing.net";
  const NetworkLoading failed(missing, RecognitionPass::kClassic, 1);
  std::string message;
  ASSERT_FALSE(failed.wait(message));
  for (const int helpers : {0, 3}) {
    try {
      classicPageReader(failed, 4, std::make_shared<WorkCrew>(helpers))(page, {});
      ADD_FAILURE() << "read with a crew of " << helpers;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), message) << helpers;
    }
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
