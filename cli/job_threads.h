// How `quillmark ocr -j N` shares its N threads: N in all work at once. N pages are read at a
// time; fewer pages share the N among their glyphs; the network file is read by the threads
// the first pages leave free, or, when they leave none, by one thread in the place of a
// page's, which waits for the network before it takes a page. Pure arithmetic; thread-safe.
#ifndef QUILLMARK_CLI_JOB_THREADS_H_
#define QUILLMARK_CLI_JOB_THREADS_H_

#include <cstddef>

namespace quillmark {
namespace cli {

struct JobThreads {
  int pagesAtOnce = 1;       // pages read at once, a thread each
  int threadsAPage = 1;      // threads working on one page's glyphs, its own among them
  int networkReaders = 1;    // threads reading the network file, beside the pages' threads
  bool holdOnePage = false;  // one page's thread waits while the network is read
};

// The share of `threads` (at least 1) for `pages` page arguments on a process that may run
// on `cores` cores: a page never gets more threads than there are cores.
JobThreads shareJobThreads(int threads, std::size_t pages, int cores);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_JOB_THREADS_H_
