// The classic pass as the tool reads a page: the same text, boxes and confidences however
// many threads share the page's glyphs, and as the classic reading gives them.
#include <gtest/gtest.h>

#include <memory>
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
    const PageText read = classicPageReader(loading, threads)(page, {});
    EXPECT_EQ(read.text, expected.text) << threads << " threads";
    EXPECT_EQ(tsvPage(read.result, 1), tsvPage(expected.page, 1)) << threads << " threads";
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
