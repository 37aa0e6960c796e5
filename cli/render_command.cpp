// quillmark render: draws text in a font as a page image for harvesting and testing.
#include <algorithm>
#include <cstdlib>

#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/image_output.h"
#include "cli/output_file.h"
#include "cli/private_temp_dir.h"
#include "cli/text_renderer.h"
#include "cli/typesetter.h"
#include "image/cimage.h"

namespace quillmark {
namespace cli {

namespace {

// The limits quoted here, 4 to 1000 for the size and -3 to 3 for the weight, are written again as
// literals in renderCommand, so a change to one has to be made in both.
const char kHelp[] =
    "Usage: quillmark render FONT -s PX (-t TEXT | -f FILE | --alphabet) -o PAGE [options]\n"
    "Draws text in a TrueType/OpenType font, black on white, glyph by glyph with blank\n"
    "columns between glyphs, blank rows between lines and a blank margin, as the\n"
    "classic recognition expects a page to look. With --antialias it typesets the text\n"
    "as a printer would instead: grey antialiased edges, the font's own advances and\n"
    "kerning, ordinary word spaces and line spacing.\n"
    "\n"
    "Options:\n"
    "  -s, --size PX      font size in pixels per em (4 to 1000)\n"
    "  -t, --text TEXT    the text to draw; newlines separate lines\n"
    "  -f, --file FILE    draw the lines of a text file (UTF-8)\n"
    "      --alphabet     draw the 80 characters of the character table in four lines\n"
    "                     with wide gaps (the lines of data/alphabet.txt); with\n"
    "                     --antialias the 94 printable ASCII characters\n"
    "  -o, --output PAGE  page image to write; .bmp or .png ('-': PNG to standard output)\n"
    "      --antialias    typeset with grey levels and the font's spacing\n"
    "      --weight W     with --antialias: make strokes W pixels bolder (negative:\n"
    "                     thinner), -3 to 3\n"
    "      --unhinted     with --antialias: ignore the font's hinting\n"
    "  -h, --help         show this help\n";

}  // namespace

// Checks the options, gathers the lines of text, then takes one of two routes to a CImage: the
// typesetter's grey page with --antialias, or the renderer's ink page without it. Either image
// goes to saveImageFile as the last step, so a failure before that leaves the output unwritten.
// Mistakes in the options return through usageError, and trouble with fonts, files or images
// through failure.
int renderCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  const char* name = "render";
  ParsedArguments parsed;
  int status = kExitOk;
  // A false return ends the command with the exit code that parseCommand left in `status`.
  if (!parseCommand(name, args,
                    {{"-s", "--size", true},
                     {"-t", "--text", true},
                     {"-f", "--file", true},
                     {"", "--alphabet", false},
                     {"-o", "--output", true},
                     {"", "--antialias", false},
                     {"", "--weight", true},
                     {"", "--unhinted", false}},
                    kHelp, out, err, parsed, status))
    return status;
  std::string error;
  if (parsed.positional.size() != 1) return usageError(err, name, "expected one FONT");
  // Counts the text sources given: none makes 0 and -t together with -f makes 2, and both are
  // refused.
  int sources = parsed.has("--text") + parsed.has("--file") + parsed.has("--alphabet");
  if (sources != 1) return usageError(err, name, "give exactly one of -t, -f and --alphabet");
  if (!parsed.has("--size")) return usageError(err, name, "missing -s PX");
  if (!parsed.has("--output")) return usageError(err, name, "missing -o PAGE");
  int pixelSize = 0;
  if (!parseInt(parsed.last("--size"), 4, 1000, pixelSize)) {
    return usageError(err, name, "pixel size '" + parsed.last("--size") + "' is not 4 to 1000");
  }

  // The output path is compared with the font and the text file before either is opened, so a
  // clash stops the command while nothing has been written.
  std::vector<std::string> inputs = {parsed.positional[0]};
  if (parsed.has("--file")) inputs.push_back(parsed.last("--file"));
  if (!checkOutputsSpareInputs({parsed.last("--output")}, inputs, error)) {
    return failure(err, name, error);
  }

  std::vector<std::string> lines;
  RenderLayout layout;
  if (parsed.has("--alphabet")) {
    lines = alphabetLines();
    // Half the font size, but at least 4 pixels: size 40 gives a gap of 20, while size 6 would
    // give 3 and is raised to 4. Only the plain renderer receives this layout.
    layout.glyphGap = std::max(4, pixelSize / 2);
  } else if (parsed.has("--text")) {
    lines = splitLines(parsed.last("--text"));
  } else {
    std::string text;
    if (!readTextFile(parsed.last("--file"), text, error)) return failure(err, name, error);
    lines = splitLines(text);
  }

  // Only the typesetting branch reads these two options, so without this test they would be
  // ignored silently.
  if (!parsed.has("--antialias") && (parsed.has("--weight") || parsed.has("--unhinted"))) {
    return usageError(err, name, "--weight and --unhinted need --antialias");
  }
  CImage image;
  if (parsed.has("--antialias")) {
    TypesetStyle style;
    style.hinting = !parsed.has("--unhinted");
    if (parsed.has("--weight")) {
      char* end = nullptr;
      // Kept in a local variable because `end` points into its characters after strtod and is read
      // below.
      const std::string text = parsed.last("--weight");
      style.embolden = std::strtod(text.c_str(), &end);
      // strtod stops at the first character it cannot use, so "1.5x" leaves `end` at the x and is
      // refused. Empty text needs its own test, since there `end` already sits on the terminating
      // zero. The range is written as a negated "within" test so that "nan", which fails both
      // comparisons, is refused too.
      if (text.empty() || *end != '\0' || !(style.embolden >= -3 && style.embolden <= 3)) {
        return usageError(err, name, "weight '" + text + "' is not -3 to 3");
      }
    }
    // Replaces the lines chosen earlier from alphabetLines. The four strings hold 26, 26, 10 and
    // 32 characters, which makes the 94 that the help text promises.
    if (parsed.has("--alphabet")) {
      // Every printable ASCII character, not only the classic table's.
      lines = {"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "0123456789",
               "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"};
    }
    Typesetter typesetter;
    TypesetPage typeset;
    // The font has to be open before typesetting; the short circuit skips typeset when open fails,
    // so `error` keeps the message from the step that failed.
    if (!typesetter.open(parsed.positional[0], pixelSize, error) ||
        !typesetter.typeset(lines, style, typeset, error)) {
      return failure(err, name, error);
    }
    if (!greyToImage(typeset.grey, image)) {
      return failure(err, name,
                     "cannot make a " + std::to_string(typeset.grey.width()) + " x " +
                         std::to_string(typeset.grey.height()) + " page image");
    }
    // No folder is made unless make is called on it, and one that was made is removed when this
    // scope ends, after the save.
    PrivateTempDir scratch;
    if (!saveImageFile(image, parsed.last("--output"), scratch, error)) {
      return failure(err, name, error);
    }
    return kExitOk;
  }

  TextRenderer renderer;
  InkPage page;
  // The file type is tested before the font is opened, and each later step runs only if the one
  // before it succeeded.
  if (!refuseNonRegular(parsed.positional[0], error) ||
      !renderer.open(parsed.positional[0], pixelSize, error) ||
      !renderer.render(lines, layout, page, error)) {
    return failure(err, name, error);
  }
  if (!inkPageToImage(page, image)) {
    return failure(err, name,
                   "cannot make a " + std::to_string(page.width) + " x " +
                       std::to_string(page.height) + " page image");
  }
  PrivateTempDir scratch;
  if (!saveImageFile(image, parsed.last("--output"), scratch, error)) {
    return failure(err, name, error);
  }
  return kExitOk;
}

}  // namespace cli
}  // namespace quillmark
