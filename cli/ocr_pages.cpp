/*
 * Reads pages on several threads and writes them in argument order from the calling thread.
 * Workers draw argument numbers from an atomic counter and fill one Outcome each; the caller waits
 * for the outcomes in turn, writes them and moves a window on that lets the workers go further.
 * One mutex guards the outcomes, the written count and the two run flags, with `finished` waking
 * the writer and `advanced` the workers. Workers start before plan.start is called, but nothing
 * they read is written until it has succeeded. Errors travel inside the outcome, so they are
 * reported in page order too.
 */
#include "cli/ocr_pages.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "cli/box_overlay.h"
#include "cli/commands.h"
#include "cli/image_output.h"
#include "cli/output_file.h"
#include "cli/page_input.h"
#include "cli/signal_cleanup.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

// What became of one page argument.
struct Outcome {
  // Set together with the final contents, and under the mutex once workers run. The writer takes
  // nothing from a slot before it is true.
  bool done = false;
  std::vector<PageText> pages;                    // one per image of the argument
  // Holds a null where drawing failed, so that a picture keeps the same position as its page.
  std::vector<std::unique_ptr<CImage>> pictures;  // with --boxes, one per page
  std::vector<std::string> dumps;                 // staged glyph files, by name
  std::vector<std::string> errors;                // any error fails the argument
};

// `frame` counts from 0 and the name from 1: frame 1 of 3 gives "frame2-", while a file with a
// single image gets no tag.
std::string frameTag(std::size_t frame, std::size_t frames) {
  return frames == 1 ? "" : "frame" + std::to_string(frame + 1) + "-";
}

// Loads and reads argument `index` from `path`. Runs on a worker thread: it touches no
// output and no private-folder bookkeeping, only the staged dump folder's files.
void readArgument(const OcrPagesPlan& plan, std::size_t index, const std::string& path,
                  const std::string& dumpStaging, Outcome& outcome) {
  const std::string& argument = plan.pages[index];
  const int pageNumber = static_cast<int>(index) + 1;
  const int pageCount = static_cast<int>(plan.pages.size());
  std::vector<std::unique_ptr<CImage>> images;
  std::vector<GreyImage> greyPages;
  std::string error;
  // readGrey decides both the loader here and the reader below, so just one of the two vectors is
  // filled.
  const bool loaded = plan.readGrey ? loadGreyPages(argument, path, greyPages, error)
                                    : loadPageImages(argument, path, images, error);
  // An argument that cannot be loaded yields one error and no pages.
  if (!loaded) {
    outcome.errors.push_back(error);
    return;
  }
  const std::size_t frames = plan.readGrey ? greyPages.size() : images.size();
  for (std::size_t frame = 0; frame < frames; ++frame) {
    const std::string tag = frameTag(frame, frames);
    reader::GlyphSink onGlyph;
    std::string dumpError;
    if (!dumpStaging.empty()) {
      onGlyph = [&](int line, int glyph, const CImage& image) {
        const std::string name =
            fs::path(perPageName(tag + dumpFileName(line, glyph), pageNumber, pageCount))
                .filename()
                .string();
        const std::string staged = (fs::path(dumpStaging) / name).string();
        if (image.Save(staged.c_str())) {
          // Only glyphs that were saved are listed, so the writer does not try to copy one that is
          // absent.
          outcome.dumps.push_back(name);
        } else if (dumpError.empty()) {
          // Keeps the first failure of the image and drops later ones: a full disk gives one
          // message, not one per glyph.
          dumpError = "cannot write glyph " + name;
        }
      };
    }
    // The try is inside the loop, so an image that fails costs its own page and the remaining
    // images are still read.
    try {
      GreyImage asRead;
      PageText page = plan.readGrey ? plan.readGrey(greyPages[frame], onGlyph, asRead)
                                    : plan.read(*images[frame], onGlyph);
      // The grey original is not needed again, as the boxes are drawn on `asRead`. Letting it go
      // now keeps a long file from holding all its pages to the end.
      if (plan.readGrey) greyPages[frame] = GreyImage();
      page.result.index = static_cast<int>(frame);
      // A glyph that could not be saved fails the argument, yet the page's text is still kept and
      // written.
      if (!dumpError.empty()) outcome.errors.push_back(dumpError);
      if (plan.boxes) {
        auto picture = std::make_unique<CImage>();
        const bool drawn = plan.readGrey ? drawBoxOverlay(asRead, page.result, *picture)
                                         : drawBoxOverlay(*images[frame], page.result, *picture);
        if (!drawn) {
          outcome.errors.push_back("cannot draw the boxes of " + pageDisplayName(argument));
          picture.reset();
        }
        outcome.pictures.push_back(std::move(picture));
      }
      outcome.pages.push_back(std::move(page));
    } catch (const std::bad_alloc&) {
      // Must stand before the handler below, which would catch bad_alloc as well, being derived
      // from std::exception.
      outcome.errors.push_back("out of memory reading " + pageDisplayName(argument));
    } catch (const std::exception& e) {
      outcome.errors.push_back("cannot read " + pageDisplayName(argument) + ": " + e.what());
    }
  }
}

// The file --output-dir gives image `frame` of `frames` of argument `argument`.
std::string outputFileName(const OcrPagesPlan& plan, const std::string& argument, std::size_t frame,
                           std::size_t frames) {
  // Images are numbered from 1 when there are several: `frame` 1 of 3 for the stem "scan" ends in
  // "scan-2" and the format's extension.
  std::string stem = pageFileStem(argument);
  if (frames > 1) stem += "-" + std::to_string(frame + 1);
  return (fs::path(plan.outputDir) / (stem + formatExtension(plan.format))).string();
}

std::string formatPage(const OcrPagesPlan& plan, const PageText& page, int pageNumber,
                       const std::string& argument) {
  switch (plan.format) {
    case PageFormat::kTsv:
      return tsvPage(page.result, pageNumber);
    case PageFormat::kHocr:
      return hocrPage(page.result, pageNumber, argument);
    case PageFormat::kText:
      break;
  }
  // The form feed separates pages in a stream. With --output-dir runOcrPages takes page.text
  // directly, so those files end without one.
  return page.text + "\f";
}

// Text needs nothing around its pages; the empty string it gets is skipped by writeOut.
std::string documentBegin(PageFormat format) {
  if (format == PageFormat::kTsv) return tsvHeader();
  if (format == PageFormat::kHocr) return hocrBegin();
  return "";
}

std::string documentEnd(PageFormat format) {
  return format == PageFormat::kHocr ? hocrEnd() : "";
}

}  // namespace

std::string perPageName(const std::string& path, int pageNumber, int pageCount) {
  if (pageCount == 1) return path;
  const fs::path p = path;
  return (p.parent_path() / ("page" + std::to_string(pageNumber) + "-" + p.filename().string()))
      .string();
}

std::string dumpFileName(int line, int glyph) {
  char name[64];
  // %04d pads to four digits but does not cut longer numbers, and 64 bytes hold two ints of any
  // size.
  std::snprintf(name, sizeof name, "char%04dof%04d.bmp", line, glyph);
  return name;
}

// A page's failure is noted and the run goes on. Just two things end it early: no private folder
// for the dumps, before any thread exists, and a failed plan.start, after the workers are joined.
int runOcrPages(const OcrPagesPlan& plan, const WriteResults& write, PrivateTempDir& scratch,
                std::ostream& err) {
  const std::size_t count = plan.pages.size();
  // Sized once and not resized afterwards, so workers and writer can refer to a slot by its index.
  std::vector<Outcome> outcomes(count);
  // Streams are read here, in order, before any page is decoded.
  std::vector<std::string> paths(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::string error;
    if (!stagePageInput(plan.pages[i], static_cast<int>(i), scratch, paths[i], error)) {
      // Marked done at once: workers pass over this page, and the writer reports it at its place
      // in the order. No lock is needed, as no worker exists yet.
      outcomes[i].errors.push_back(error);
      outcomes[i].done = true;
    }
  }
  std::string dumpStaging;
  if (!plan.dumpDir.empty()) {
    std::string error;
    std::error_code ec;
    if (!scratch.make(error)) {
      err << "quillmark ocr: " << error << "\n";
      return kExitFailure;
    }
    dumpStaging = scratch.file("dump");
    fs::create_directory(dumpStaging, ec);
  }

  // No more threads than pages, and at least one: 8 threads for 3 pages become 3.
  const int threads = std::max(1, std::min<int>(plan.threads, static_cast<int>(count)));
  // Readers run at most this many pages ahead of the writer, so the results (and box
  // pictures) waiting to be written stay few however many pages there are.
  const std::size_t window = 2 * static_cast<std::size_t>(threads);
  std::size_t written = 0;  // guarded by mutex
  bool stopped = false;     // guarded by mutex: the run ended before its pages were read
  bool started = false;     // guarded by mutex: start returned true
  std::mutex mutex;
  std::condition_variable finished, advanced;
  std::atomic<std::size_t> next{0};
  const auto work = [&](bool held) {
    const SignalBlock toTheMainThread;  // whose blocks then cover every registration
    if (held) {
      std::unique_lock<std::mutex> lock(mutex);
      // A held worker takes no page number before this wait ends, so it cannot sit on a page the
      // others could be reading.
      advanced.wait(lock, [&] { return stopped || started; });
      if (stopped) return;
    }
    for (std::size_t i = next++; i < count; i = next++) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        // This cannot lock up: numbers are handed out in order, and the page the writer waits for,
        // i == written, is inside the window.
        advanced.wait(lock, [&] { return stopped || i < written + window; });
        if (stopped) return;
        if (outcomes[i].done) continue;  // failed while staging
      }
      // Filled without the lock, since reading is the long part; the mutex is held just for the
      // move into the slot.
      Outcome outcome;
      try {
        readArgument(plan, i, paths[i], dumpStaging, outcome);
      } catch (const std::exception& e) {  // loading ran out of memory: this page fails
        // An exception leaving a thread's function would end the process, so it becomes this
        // page's error. Whatever had been read of the argument is dropped.
        outcome = Outcome();
        outcome.errors.push_back("cannot read " + pageDisplayName(plan.pages[i]) + ": " + e.what());
      }
      std::lock_guard<std::mutex> lock(mutex);
      outcomes[i] = std::move(outcome);
      outcomes[i].done = true;
      finished.notify_all();
    }
  };
  std::vector<std::thread> workers;
  // The first threadsHeldForStart workers are the held ones: with 4 threads and 1 held, worker 0
  // waits and the other three start on pages.
  for (int t = 0; t < threads; ++t) workers.emplace_back(work, t < plan.threadsHeldForStart);
  std::string startError;
  bool startedWell = true;
  if (plan.start) {
    try {
      startedWell = plan.start(startError);
    } catch (const std::bad_alloc&) {  // the workers must be stopped and joined first
      startedWell = false;
      startError = "out of memory";
    } catch (const std::exception& e) {
      startedWell = false;
      startError = e.what();
    }
  }
  if (startedWell) {
    {
      // Changed under the mutex so that a held worker cannot test the flag, miss the change and
      // then sleep through the notification.
      std::lock_guard<std::mutex> lock(mutex);
      started = true;
    }
    advanced.notify_all();
  }
  if (!startedWell) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopped = true;
    }
    advanced.notify_all();
    // Workers in the middle of a page finish it first and stop at their next wait. They use this
    // function's locals by reference, so returning before they are joined would leave them with
    // dead objects.
    for (std::thread& worker : workers) worker.join();
    err << "quillmark ocr: " << startError << "\n";
    return kExitFailure;
  }

  bool failed = false, outputBroken = false;
  int pageNumber = 0;
  const bool toStream = plan.outputDir.empty();
  const auto writeOut = [&](const std::string& bytes) {
    std::string error;
    // After the first failed write the rest is skipped, which gives one message; the pages are
    // still read and their own errors still reported.
    if (outputBroken || bytes.empty() || write(bytes, error)) return;
    outputBroken = true;
    err << "quillmark ocr: " << error << "\n";
  };
  if (toStream) writeOut(documentBegin(plan.format));
  for (std::size_t i = 0; i < count; ++i) {
    Outcome outcome;
    {
      std::unique_lock<std::mutex> lock(mutex);
      finished.wait(lock, [&] { return outcomes[i].done; });
      outcome = std::move(outcomes[i]);
      // The window moves when the page is taken, not when its output is done, so a slow write does
      // not hold the workers back. Moving the outcome out also frees its images at the end of this
      // round.
      written = i + 1;
    }
    advanced.notify_all();
    for (std::size_t f = 0; f < outcome.pages.size(); ++f) {
      if (toStream) {
        // Counts across arguments: after a TIFF that gave 3 pages, the next argument's first page
        // is number 4.
        writeOut(formatPage(plan, outcome.pages[f], ++pageNumber, plan.pages[i]));
      } else {
        // Each file is a document of its own: its pages count from 1.
        const std::string body =
            plan.format == PageFormat::kText
                ? outcome.pages[f].text
                : formatPage(plan, outcome.pages[f], static_cast<int>(f) + 1, plan.pages[i]);
        std::string error;
        const std::string file = outputFileName(plan, plan.pages[i], f, outcome.pages.size());
        // Names made from the pages' names are checked against the pages as they come.
        if (!checkOutputsSpareInputs({file}, plan.pages, error) ||
            !writeOutputBytes(file, documentBegin(plan.format) + body + documentEnd(plan.format),
                              error)) {
          outcome.errors.push_back(error);
        }
      }
      // The pointer is null when the boxes could not be drawn; that error is already in the
      // outcome.
      if (plan.boxes && f < outcome.pictures.size() && outcome.pictures[f]) {
        const fs::path boxes = plan.boxPictures[i];
        const std::string picture =
            (boxes.parent_path() / (frameTag(f, outcome.pages.size()) + boxes.filename().string()))
                .string();
        std::string error;
        if (!saveImageFile(*outcome.pictures[f], picture, scratch, error)) {
          outcome.errors.push_back(error);
        }
      }
    }
    // Glyphs reach the dump folder from this thread, and each staged file is removed after its
    // copy, so the private folder does not grow with the whole run.
    for (const std::string& dump : outcome.dumps) {
      std::string error;
      const std::string staged = (fs::path(dumpStaging) / dump).string();
      const std::string target = (fs::path(plan.dumpDir) / dump).string();
      if (!checkOutputsSpareInputs({target}, plan.pages, error) ||
          !copyToOutput(staged, target, error)) {
        outcome.errors.push_back(error);
      }
      std::error_code ec;
      fs::remove(staged, ec);
    }
    // Comes after the page's output because writing files, pictures and dumps can add errors to
    // the same list.
    if (!outcome.errors.empty()) {
      failed = true;
      for (const std::string& error : outcome.errors) err << "quillmark ocr: " << error << "\n";
      err.flush();
    }
  }
  // Written even when pages failed, so that an hOCR document is still closed.
  if (toStream) writeOut(documentEnd(plan.format));
  // Each page is done by now, so the workers find no number below `count` and return. A
  // std::thread destroyed unjoined would end the process.
  for (std::thread& worker : workers) worker.join();
  return failed || outputBroken ? kExitFailure : kExitOk;
}

}  // namespace cli
}  // namespace quillmark
