#include "cli/job_threads.h"

#include <algorithm>

namespace quillmark {
namespace cli {

namespace {

// A 256-320-80 network file is 2 MB of text: more threads than this barely shorten its read.
constexpr int kMostNetworkReaders = 4;

}  // namespace

JobThreads shareJobThreads(int threads, std::size_t pages, int cores) {
  threads = std::max(1, threads);
  JobThreads share;
  share.pagesAtOnce =
      static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(threads, pages)));
  share.threadsAPage = std::max(1, std::min(threads / share.pagesAtOnce, std::max(1, cores)));
  // A page's helpers have nothing to do before its glyphs are cut, which is about when the
  // network is read: they may read it meanwhile.
  const int spare = threads - share.pagesAtOnce;
  share.holdOnePage = spare == 0;
  share.networkReaders = share.holdOnePage ? 1 : std::min(spare, kMostNetworkReaders);
  return share;
}

}  // namespace cli
}  // namespace quillmark
