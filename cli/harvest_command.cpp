// quillmark harvest: turns a page of known text into training samples.
#include <sstream>

#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/harvest.h"
#include "cli/text_renderer.h"

namespace quillmark {
namespace cli {

namespace {

const char kHelp[] =
    "Usage: quillmark harvest PAGE TRUTH.txt -d DIR [--classic]\n"
    "  or:  quillmark harvest --alphabet PAGE -d DIR [--classic]\n"
    "Cuts a page of known text into training samples. The page is segmented as\n"
    "recognition does it (as 'quillmark ocr' does, or with --classic as the classic\n"
    "pass does; touching glyphs are not split); glyph j of text line i is paired with\n"
    "the j-th non-space character of the i-th non-blank line of TRUTH.txt, and the\n"
    "glyph's 16 x 16 image is written into DIR as LABEL_NNNN.bmp (LABEL the class index,\n"
    "e.g. 26_0007.bmp for 'A'), numbered on from the samples already there; a sample\n"
    "takes only a free name.\n"
    "TRUTH.txt is UTF-8 (a byte order mark is skipped).\n"
    "\n"
    "A line whose glyph count differs from its character count is reported and nothing\n"
    "is written for it; characters outside the character table are reported and\n"
    "skipped. Exit status: 0 when every line was harvested, 1 when a line was skipped or\n"
    "nothing could be harvested (the page and the truth have different line counts).\n"
    "\n"
    "Options:\n"
    "  -d, --dir DIR   folder for the samples (made when missing; its parent must exist)\n"
    "      --alphabet  the page is an alphabet page, as 'quillmark render --alphabet'\n"
    "                  draws it: its truth is the 80 characters in four lines (the\n"
    "                  installed share/quillmark/alphabet.txt)\n"
    "      --classic   cut the page as 'quillmark ocr --classic' does\n"
    "  -h, --help      show this help\n";

}  // namespace

// Gathers the truth as one string, from the alphabet or from a file, and leaves cutting, pairing
// and saving to harvestPage. The argument checks come before any page or truth is read, so a wrong
// call writes no samples.
int harvestCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  const char* name = "harvest";
  ParsedArguments parsed;
  int status = kExitOk;
  // False means the command is already settled and status holds what to return. Of these three
  // options only --dir takes a value.
  if (!parseCommand(name, args,
                    {{"-d", "--dir", true}, {"", "--alphabet", false}, {"", "--classic", false}},
                    kHelp, out, err, parsed, status))
    return status;
  std::string error;
  const bool alphabet = parsed.has("--alphabet");
  if (alphabet && parsed.positional.size() != 1) {
    return usageError(err, name, "expected one PAGE with --alphabet");
  }
  if (!alphabet && parsed.positional.size() != 2) {
    return usageError(err, name, "expected PAGE and TRUTH.txt");
  }
  if (!parsed.has("--dir")) return usageError(err, name, "missing -d DIR");

  std::string truth;
  if (alphabet) {
    // The newline after each line lets harvestPage split the text back into the same lines, which
    // it matches to the page's text lines by position.
    for (const std::string& line : alphabetLines()) truth += line + "\n";
  } else if (!readTextFile(parsed.positional[1], truth, error)) {
    return failure(err, name, error);
  }
  HarvestResult result;
  std::ostringstream report;
  const bool done = harvestPage(parsed.positional[0], truth, parsed.last("--dir"), report, result,
                                error, parsed.has("--classic"));
  std::string problems = report.str();
  // Relies on every report entry ending in a newline, as harvestPage writes them: without the last
  // one, find would give npos, end + 1 would wrap to 0 and the loop would start over. An empty
  // report skips the loop.
  for (std::size_t start = 0; start < problems.size();) {
    std::size_t end = problems.find('\n', start);
    failure(err, name, problems.substr(start, end - start));
    start = end + 1;
  }
  // Tested only after the problems are printed, because harvestPage can report some lines and then
  // fail on a later glyph. Samples saved before such a failure stay in the folder.
  if (!done) return failure(err, name, error);
  out << result.samplesWritten << " samples written to " << parsed.last("--dir") << "\n";
  // Skipped characters alone still give kExitOk; a single skipped line gives kExitFailure, even
  // when other lines yielded samples.
  return result.linesSkipped > 0 ? kExitFailure : kExitOk;
}

}  // namespace cli
}  // namespace quillmark
