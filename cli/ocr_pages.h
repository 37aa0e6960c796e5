// The page loop of `quillmark ocr`: every page argument is loaded and read (on several
// threads when asked), and the results are written in argument order, to one stream or to
// one file per page. A page that fails is reported and the others are still read.
#ifndef QUILLMARK_CLI_OCR_PAGES_H_
#define QUILLMARK_CLI_OCR_PAGES_H_

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/page_formats.h"
#include "cli/private_temp_dir.h"
#include "image/cimage.h"
#include "image/grey_image.h"
#include "reader/classic_reading.h"
#include "reader/page_result.h"

namespace quillmark {
namespace cli {

// What one page reads as: its result and its text as the text format prints it.
struct PageText {
  reader::PageResult result;
  std::string text;
};

// Reads one page image; `onGlyph` (may be empty) receives glyph images for --dump. May
// throw; the page then fails with the exception's message. Called from several threads.
using PageReadFunction =
    std::function<PageText(const CImage& page, const reader::GlyphSink& onGlyph)>;

// The same for the reading path, which loads every page of a file in grey; `asRead`
// receives the page as it was read (prepared, deskewed), which --boxes draws on.
using GreyPageReadFunction = std::function<PageText(
    const GreyImage& page, const reader::GlyphSink& onGlyph, GreyImage& asRead)>;

struct OcrPagesPlan {
  std::vector<std::string> pages;        // arguments, "-" for standard input
  std::vector<std::string> boxPictures;  // with `boxes`: the picture of each argument
  PageFormat format = PageFormat::kText;
  std::string outputDir;  // one file per page there; else everything to `out`
  std::string dumpDir;    // "" for no glyph dumps
  bool boxes = false;     // draw the box pictures
  int threads = 1;        // pages read at once, a thread each
  // How many of those threads take no page before `start` has returned: their share of the
  // machine goes to what `start` waits for (the network's read).
  int threadsHeldForStart = 0;
  PageReadFunction read;
  GreyPageReadFunction readGrey;  // when set, pages are read with it instead of `read`
  // When set, called on the loop's own thread while the first pages are read, before
  // anything is written or reported (the network loading meanwhile is waited for here).
  // False ends the run: `error` is reported alone, the pages are dropped.
  std::function<bool(std::string& error)> start;
};

// The file of page `pageNumber` (from 1) among `pageCount` when several share one name:
// the name itself for one page, else "page<N>-<name>" in the same folder.
std::string perPageName(const std::string& path, int pageNumber, int pageCount);

// The glyph dump name of line `line`, glyph `glyph` (from 0): "char0007of0012.bmp",
// zero-padded so names sort in reading order.
std::string dumpFileName(int line, int glyph);

// Where the results of the page loop go: the stream (standard output or the -o file), or
// one file per page in the plan's outputDir. Called from the loop's own thread only.
using WriteResults = std::function<bool(const std::string& bytes, std::string& error)>;

// Runs the plan. Results go to `write` (unless outputDir), diagnostics to `err`, one line
// each. Streams among the pages are read first, into `scratch`, which also holds the glyph
// dumps until their page is written. 0 when every page was read and written, 1 otherwise.
int runOcrPages(const OcrPagesPlan& plan, const WriteResults& write, PrivateTempDir& scratch,
                std::ostream& err);

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_OCR_PAGES_H_
