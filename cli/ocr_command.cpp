// quillmark ocr: recognises page images with a network.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <system_error>
#include <thread>

#include "cli/box_overlay.h"
#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/default_network.h"
#include "cli/file_checks.h"
#include "cli/job_threads.h"
#include "cli/network_loading.h"
#include "cli/ocr_pages.h"
#include "cli/output_file.h"
#include "cli/page_input.h"
#include "cli/page_readers.h"
#include "cli/private_temp_dir.h"
#include "cli/recognize_pages.h"
#include "cli/usable_cores.h"
#include "cli/work_crew.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

// The limits, defaults and format names told here are enforced in ocrCommand and in the helpers it
// calls, so a change to either side has to be made in both.
const char kHelp[] =
    "Usage: quillmark ocr PAGE... [-e NET] [-o OUT | --output-dir DIR] [options]\n"
    "Recognises each page image (BMP, PNG, PNM, TIFF, JPEG, GIF, WebP, JPEG 2000; every\n"
    "page of a TIFF) and writes what it reads, the pages in the order given. PAGE '-' is\n"
    "standard input. A page that cannot be read is reported and the others are still\n"
    "read; the exit status is then 1.\n"
    "\n"
    "Each page is prepared first (grey, inverted when light on dark, background levelled,\n"
    "binarised, deskewed), cut into glyphs by its connected ink (touching glyphs split\n"
    "where the network reads the pieces better), and words are found from each line's\n"
    "own spacing. --classic runs the classic pass instead: the page as it is, cut at\n"
    "blank rows and columns, one space per median glyph width of a gap.\n"
    "\n"
    "Formats:\n"
    "  text  one line per text line of the page, a form feed after each page\n"
    "  tsv   Tesseract's TSV columns: level page_num block_num par_num line_num word_num\n"
    "        left top width height conf text (conf: word confidence 0-100, else -1)\n"
    "  hocr  an hOCR (XHTML) document: ocr_page, ocr_line and ocrx_word with bbox and\n"
    "        x_wconf\n"
    "\n"
    "Options:\n"
    "  -e, --engine NET      network file (default: the bundled network, default.net;\n"
    "                        with --classic the bundled classic network, classic.net)\n"
    "  -o, --output OUT      write to OUT instead of standard output ('-': standard output)\n"
    "      --output-dir DIR  write one file per page into DIR (made if its parent exists):\n"
    "                        NAME.txt, NAME.tsv or NAME.hocr after the page's file name\n"
    "      --format FORMAT   text (default), tsv or hocr\n"
    "  -j, --jobs N          work on N threads in all (1 to 256; default: one per core):\n"
    "                        N pages at a time, fewer pages share the N in the work on\n"
    "                        their glyphs, and the network is read on threads the\n"
    "                        pages leave free (with -j 1 before the first page)\n"
    "      --dump DIR        save every scaled 16 x 16 glyph in DIR as charLLLLofGGGG.bmp\n"
    "                        (line L, glyph G); with several pages as pageN-char...\n"
    "      --boxes IMG       save a picture of the page with its lines (blue), glyph\n"
    "                        boxes (red) and word gaps (green) drawn over it; with\n"
    "                        several pages, pageN-IMG\n"
    "      --classic         read with the classic pass\n"
    "  -h, --help            show this help\n";

// --output-dir names its files after the pages: two pages with one name would collide.
std::string duplicateStem(const std::vector<std::string>& pages) {
  // Returns the first page whose stem an earlier page already had, or "" when all stems differ.
  // Where a/scan.png and b/scan.png both give the stem "scan", the second is returned, and the
  // caller builds its message from that page's stem.
  std::set<std::string> seen;
  for (const std::string& page : pages) {
    if (!seen.insert(pageFileStem(page)).second) return page;
  }
  return "";
}

// Threads beyond the cores the process may run on would only take turns on them.
int cores() {
  return usableCores();
}

}  // namespace

// Works in three steps: check the arguments, start the network's load, then hand a filled
// OcrPagesPlan to runOcrPages. The returns before `network` is made cost no network read, so a new
// check on the arguments belongs above it.
int ocrCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  const char* name = "ocr";
  ParsedArguments parsed;
  int status = kExitOk;
  // The last value of each row tells whether the option takes an argument; --classic alone takes
  // none and is asked for with has(). False ends the command with whatever `status` parseCommand
  // left.
  if (!parseCommand(name, args,
                    {{"-e", "--engine", true},
                     {"-o", "--output", true},
                     {"", "--output-dir", true},
                     {"", "--format", true},
                     {"-j", "--jobs", true},
                     {"", "--dump", true},
                     {"", "--boxes", true},
                     {"", "--classic", false}},
                    kHelp, out, err, parsed, status))
    return status;
  std::string error;
  OcrPagesPlan plan;
  plan.pages = parsed.positional;
  if (plan.pages.empty()) return usageError(err, name, "expected at least one PAGE");
  // The default stands in when --format is absent, so the message below can quote the option's own
  // value.
  if (!parsePageFormat(parsed.last("--format", "text"), plan.format)) {
    return usageError(err, name,
                      "format '" + parsed.last("--format") + "' is none of text, tsv, hocr");
  }
  // The core count stays in `jobs` unless --jobs is given; a number outside 1 to 256 is refused,
  // not clamped.
  int jobs = cores();
  if (parsed.has("--jobs") && !parseInt(parsed.last("--jobs"), 1, 256, jobs)) {
    return usageError(err, name, "jobs '" + parsed.last("--jobs") + "' is not 1 to 256");
  }
  if (parsed.has("--output") && parsed.has("--output-dir")) {
    return usageError(err, name, "give -o or --output-dir, not both");
  }
  // A stream is used up by its first reader, so a second '-' would find nothing left.
  if (std::count(plan.pages.begin(), plan.pages.end(), "-") > 1) {
    return usageError(err, name, "standard input ('-') can be read only once");
  }

  // Everything that can be checked is checked before the network is read.
  const std::string output = parsed.last("--output", "-");
  // An empty answer from outputProblem means no objection. The folder of --output-dir is not made
  // here but in plan.start, once the network is known to load.
  if (!parsed.has("--output-dir")) {
    error = outputProblem(output, "output");
    if (!error.empty()) return failure(err, name, error);
  } else {
    plan.outputDir = parsed.last("--output-dir");
    const std::string clash = duplicateStem(plan.pages);
    if (!clash.empty()) {
      return failure(err, name,
                     "two pages would write " + pageFileStem(clash) + formatExtension(plan.format) +
                         " in '" + plan.outputDir + "'");
    }
  }
  // Collects the names known before the run, for the check against the inputs further down. Names
  // under --output-dir are left out, since runOcrPages checks each of those as its page comes.
  std::vector<std::string> outputs;
  if (plan.outputDir.empty()) outputs.push_back(output);
  if (parsed.has("--boxes")) {
    const std::string boxes = parsed.last("--boxes");
    if (!savableImageName(boxes)) {
      return failure(
          err, name,
          "cannot write pictures as '" + boxes + "': name a .bmp, .png, .tif or .pnm file");
    }
    error = outputProblem(boxes, "picture");
    if (!error.empty()) return failure(err, name, error);
    plan.boxes = true;
    // One picture name per argument, in the same order, because runOcrPages looks them up by
    // argument number. With three pages, --boxes out/b.png gives out/page1-b.png to
    // out/page3-b.png; a single page keeps out/b.png.
    for (std::size_t i = 0; i < plan.pages.size(); ++i) {
      plan.boxPictures.push_back(
          perPageName(boxes, static_cast<int>(i) + 1, static_cast<int>(plan.pages.size())));
    }
    outputs.insert(outputs.end(), plan.boxPictures.begin(), plan.boxPictures.end());
  }

  // An empty -e counts as none given, so it falls back to the bundled network as well.
  std::string networkPath = parsed.last("--engine");
  if (networkPath.empty()) {
    const char* bundled = parsed.has("--classic") ? kClassicNetwork : kDefaultNetwork;
    networkPath = findDefaultNetwork(bundled);
    if (networkPath.empty()) {
      std::string places;
      for (const std::string& candidate : defaultNetworkCandidates(bundled)) {
        places += (places.empty() ? "" : ", ") + candidate;
      }
      return failure(err, name, "no bundled network (looked for " + places + "); give -e NET");
    }
  }
  // The network file counts as an input too: -o naming it is refused before a byte is written.
  std::vector<std::string> inputs = plan.pages;
  inputs.push_back(networkPath);
  if (!checkOutputsSpareInputs(outputs, inputs, error)) return failure(err, name, error);

  // The network loads on a thread of its own while the first pages are decoded and cut;
  // nothing is made or written before it is known to load (plan.start). Threads the pages
  // leave free share the work of each page.
  const JobThreads share = shareJobThreads(jobs, plan.pages.size(), cores());
  // shareJobThreads splits `jobs` between pages read at once, threads within a page and threads
  // parsing the network. With holdOnePage, one page thread waits until plan.start has succeeded.
  plan.threads = share.pagesAtOnce;
  plan.threadsHeldForStart = share.holdOnePage ? 1 : 0;
  const int threadsAPage = share.threadsAPage;
  // Must outlive runOcrPages, because the page readers and plan.start use it by reference. Its
  // destructor joins the loading thread, so leaving this function by any return below waits for
  // the load to end.
  const NetworkLoading network(
      networkPath, parsed.has("--classic") ? RecognitionPass::kClassic : RecognitionPass::kReading,
      threadsAPage, share.networkReaders);
  // The pages read at once share one crew for the threads each has beyond its own.
  std::shared_ptr<WorkCrew> crew;
  // Each page thread does part of its own work, so the crew needs only the rest: 2 pages at 3
  // threads each make 2 * (3 - 1) = 4. With one thread a page there is no crew and the pointer
  // stays null.
  if (parsed.has("--classic")) {
    if (threadsAPage > 1) {
      crew = std::make_shared<WorkCrew>(share.pagesAtOnce * (threadsAPage - 1));
    }
    plan.read = classicPageReader(network, threadsAPage, crew);
  } else {
    // Setting readGrey switches runOcrPages to grey loading as well, and plan.read stays unset. On
    // this path threadsAPage takes effect through the evaluator inside `network`.
    plan.readGrey = readingPageReader(network);
  }
  if (parsed.has("--dump")) plan.dumpDir = parsed.last("--dump");

  // A file is written whole once the run is over: pages that failed are missing from it
  // (and reported), a failed write leaves an earlier file as it was.
  PrivateTempDir scratch;
  // Until commit() the results sit in a temporary file, which the destructor removes if the
  // command leaves without committing.
  OutputFile file;
  bool writeFailed = false, opened = false;
  const bool toFile = plan.outputDir.empty() && output != "-";
  plan.start = [&](std::string& startError) {
    // The order matters: && stops at the first failure, so a network that cannot be used leaves no
    // folder made and no output opened. `opened` keeps the answer for the commit after the run.
    opened = network.wait(startError) &&
             (plan.outputDir.empty() || makeFolder(plan.outputDir, startError)) &&
             (plan.dumpDir.empty() || makeFolder(plan.dumpDir, startError)) &&
             (!toFile || file.open(output, startError));
    return opened;
  };
  // Flushing after each block makes a closed pipe or a full disk show at the page being written,
  // and lets a reader of the pipe see pages as they are done.
  WriteResults write = [&out](const std::string& bytes, std::string& writeError) {
    out << bytes;
    out.flush();
    if (!out) writeError = "cannot write standard output";
    return static_cast<bool>(out);
  };
  if (toFile) {
    write = [&file, &writeFailed](const std::string& bytes, std::string& writeError) {
      // Once true, writeFailed stays true even if a later write were to succeed, so a file with a
      // gap in it is not committed.
      writeFailed = !file.write(bytes.data(), bytes.size(), writeError) || writeFailed;
      return !writeFailed;
    };
  }
  // By the time this returns its workers have been joined, so the crew and the captured locals are
  // no longer in use by them.
  status = runOcrPages(plan, write, scratch, err);
  if (crew) crew->stop();  // its threads end while the output is committed
  // The commit does not look at `status`: if one page of three failed, the file with the other two
  // still replaces the target and the exit status stays 1. It is skipped when start failed or a
  // write did.
  if (toFile && opened && !writeFailed && !file.commit(error)) {
    return failure(err, name, error);
  }
  return status;
}

}  // namespace cli
}  // namespace quillmark
