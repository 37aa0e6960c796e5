#include "cli/job_threads.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {
namespace cli {
namespace {

TEST(JobThreadsTest, NeverMoreThreadsAtOnceThanAskedFor) {
  struct Case {
    int threads;
    std::size_t pages;
    int cores;
    int pagesAtOnce;
    int threadsAPage;
    int networkReaders;
    bool holdOnePage;
  };
  const Case cases[] = {
      // One thread: the page waits while the same share of the machine reads the network.
      {1, 1, 15, 1, 1, 1, true},
      {1, 100, 15, 1, 1, 1, true},
      // One page: its helpers read the network while it decodes, four at most.
      {2, 1, 15, 1, 2, 1, false},
      {4, 1, 15, 1, 4, 3, false},
      {15, 1, 15, 1, 15, 4, false},
      // As many pages as threads, or more: one page's thread reads the network first.
      {4, 4, 15, 4, 1, 1, true},
      {4, 100, 15, 4, 1, 1, true},
      // Fewer pages than threads: each gets a share, the rest read.
      {8, 3, 15, 3, 2, 4, false},
      {5, 2, 15, 2, 2, 3, false},
      // A page never gets more threads than the process has cores.
      {16, 1, 4, 1, 4, 4, false},
      {3, 1, 1, 1, 1, 2, false},
  };
  for (const Case& c : cases) {
    const std::string what = "-j " + std::to_string(c.threads) + ", " + std::to_string(c.pages) +
                             " pages, " + std::to_string(c.cores) + " cores";
    const JobThreads share = shareJobThreads(c.threads, c.pages, c.cores);
    EXPECT_EQ(share.pagesAtOnce, c.pagesAtOnce) << what;
    EXPECT_EQ(share.threadsAPage, c.threadsAPage) << what;
    EXPECT_EQ(share.networkReaders, c.networkReaders) << what;
    EXPECT_EQ(share.holdOnePage, c.holdOnePage) << what;
    // Reading the pages, and while the network is read beside the first ones.
    EXPECT_LE(share.pagesAtOnce * share.threadsAPage, c.threads) << what;
    EXPECT_LE(share.pagesAtOnce - (share.holdOnePage ? 1 : 0) + share.networkReaders, c.threads)
        << what;
  }
}

TEST(JobThreadsTest, OddCountsStillGiveOneThreadForEachPart) {
  for (const int threads : {0, -3}) {
    for (const std::size_t pages : {std::size_t{0}, std::size_t{1}}) {
      const JobThreads share = shareJobThreads(threads, pages, 0);
      EXPECT_EQ(share.pagesAtOnce, 1);
      EXPECT_EQ(share.threadsAPage, 1);
      EXPECT_EQ(share.networkReaders, 1);
    }
  }
}

}  // namespace
}  // namespace cli
}  // namespace quillmark
