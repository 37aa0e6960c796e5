#include "cli/ocr_pages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "cli/tests/temp_folder.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {
namespace {

// A run whose start takes a while: the pages its threads read meanwhile are counted.
struct StartRun {
  int pagesReadBeforeStartEnded = 0;
  int pagesRead = 0;
  std::string out;
  int status = -1;
};

// The start waits up to `wait` for a page to be read.
StartRun runWithSlowStart(const std::string& page, int pages, int threads, int held,
                          std::chrono::milliseconds wait) {
  OcrPagesPlan plan;
  plan.pages.assign(static_cast<std::size_t>(pages), page);
  plan.threads = threads;
  plan.threadsHeldForStart = held;
  std::atomic<int> read{0};
  plan.read = [&read](const CImage& image, const reader::GlyphSink&) {
    ++read;
    return PageText{reader::PageResult(), std::to_string(image.GetWidth())};
  };
  StartRun run;
  plan.start = [&](std::string&) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (read == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run.pagesReadBeforeStartEnded = read;
    return true;
  };
  std::ostringstream out, err;
  PrivateTempDir scratch;
  run.status = runOcrPages(
      plan,
      [&out](const std::string& bytes, std::string&) {
        out << bytes;
        return true;
      },
      scratch, err);
  run.pagesRead = read;
  run.out = out.str();
  return run;
}

TEST(OcrPagesTest, ThreadsHeldForTheStartTakeNoPageBeforeIt) {
  TempFolder folder;
  CImage image;
  ASSERT_TRUE(image.Create(4, 3, 24));
  const std::string page = folder / "page.bmp";
  ASSERT_TRUE(image.Save(page.c_str()));
  struct Case {
    int pages;
    int threads;
    int held;
    bool readDuringStart;
  };
  const Case cases[] = {
      {1, 1, 1, false},  // -j 1: the one thread waits for the network
      {3, 1, 1, false},
      {1, 1, 0, true},  // a page decoded while the network loads
      {3, 2, 1, true},  // one thread waits, the other reads on
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.pages) + " pages, " + std::to_string(c.threads) +
                             " threads, " + std::to_string(c.held) + " held";
    // A free thread reads a 4 x 3 page in far less than the longer wait; the shorter one is
    // time enough for a held thread that was not held to be seen.
    const StartRun run =
        runWithSlowStart(page, c.pages, c.threads, c.held,
                         std::chrono::milliseconds(c.readDuringStart ? 10000 : 100));
    EXPECT_EQ(run.status, 0) << what;
    EXPECT_EQ(run.pagesRead, c.pages) << what;
    std::string expected;
    for (int p = 0; p < c.pages; ++p) expected += "4\f";
    EXPECT_EQ(run.out, expected) << what;
    if (c.readDuringStart) {
      EXPECT_GT(run.pagesReadBeforeStartEnded, 0) << what;
    } else {
      EXPECT_EQ(run.pagesReadBeforeStartEnded, 0) << what;
    }
  }
}

TEST(OcrPagesTest, AFailedStartReleasesTheHeldThreadsAndReadsNothing) {
  TempFolder folder;
  CImage image;
  ASSERT_TRUE(image.Create(4, 3, 24));
  const std::string page = folder / "page.bmp";
  ASSERT_TRUE(image.Save(page.c_str()));
  for (const int threads : {1, 3}) {
    OcrPagesPlan plan;
    plan.pages.assign(3, page);
    plan.threads = threads;
    plan.threadsHeldForStart = threads;
    std::atomic<int> read{0};
    plan.read = [&read](const CImage&, const reader::GlyphSink&) {
      ++read;
      return PageText{};
    };
    plan.start = [](std::string& error) {
      error = "no network";
      return false;
    };
    std::ostringstream out, err;
    PrivateTempDir scratch;
    const int status = runOcrPages(
        plan,
        [&out](const std::string& bytes, std::string&) {
          out << bytes;
          return true;
        },
        scratch, err);
    EXPECT_EQ(status, 1) << threads;
    EXPECT_EQ(read, 0) << threads;
    EXPECT_EQ(out.str(), "") << threads;
    EXPECT_EQ(err.str(), "quillmark ocr: no network\n") << threads;
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
