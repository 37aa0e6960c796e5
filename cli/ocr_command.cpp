// quillmark ocr: recognises page images with a network.
#include <filesystem>
#include <sstream>
#include <system_error>

#include "cli/box_overlay.h"
#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/default_network.h"
#include "cli/image_output.h"
#include "cli/output_file.h"
#include "cli/private_temp_dir.h"
#include "cli/recognize_pages.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

const char kHelp[] =
    "Usage: quillmark ocr PAGE... [-e NET] [-o OUT] [--dump DIR] [--boxes IMG]\n"
    "Recognises each page image (BMP, PNG, PNM, TIFF, JPEG) in turn and writes its text,\n"
    "one line per text line of the page, the pages one after the other.\n"
    "\n"
    "Options:\n"
    "  -e, --engine NET  network file (default: the bundled network, default.net)\n"
    "  -o, --output OUT  write the text to OUT instead of standard output\n"
    "      --dump DIR    save every scaled 16 x 16 glyph in DIR as charLofG.bmp (line L,\n"
    "                    glyph G); with several pages as pageN-charLofG.bmp\n"
    "      --boxes IMG   save a picture of the page with its line bands (blue) and\n"
    "                    glyph boxes (red) drawn over it; with several pages, pageN-IMG\n"
    "  -h, --help        show this help\n";

// The name for page `index` (from 1) when several pages share one option value.
std::string perPage(const fs::path& path, std::size_t index, std::size_t count,
                    const std::string& stem) {
  if (count == 1) return (path / stem).string();
  return (path / ("page" + std::to_string(index) + "-" + stem)).string();
}

// Moves the glyphs the page's recognition dumped into `staging` to `folder`, each written
// as every output is.
bool publishDumps(const fs::path& staging, const fs::path& folder, std::string& error) {
  std::error_code ec;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path target = folder / it->path().filename();
    const bool copied = copyToOutput(it->path().string(), target.string(), error);
    fs::remove(it->path(), ec);
    if (!copied) return false;
  }
  return true;
}

}  // namespace

int ocrCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  const char* name = "ocr";
  ParsedArguments parsed;
  int status = kExitOk;
  if (!parseCommand(name, args,
                    {{"-e", "--engine", true},
                     {"-o", "--output", true},
                     {"", "--dump", true},
                     {"", "--boxes", true}},
                    kHelp, out, err, parsed, status))
    return status;
  std::string error;
  const std::vector<std::string>& pages = parsed.positional;
  if (pages.empty()) return usageError(err, name, "expected at least one PAGE");

  std::string networkPath = parsed.last("--engine");
  if (networkPath.empty()) {
    networkPath = findDefaultNetwork();
    if (networkPath.empty()) {
      std::string places;
      for (const std::string& candidate : defaultNetworkCandidates()) {
        places += (places.empty() ? "" : ", ") + candidate;
      }
      return failure(err, name, "no bundled network (looked for " + places + "); give -e NET");
    }
  }
  const std::string textFile = parsed.last("--output", "-");
  std::vector<std::string> outputs = {textFile}, pictures;
  if (parsed.has("--boxes")) {
    const fs::path boxes = parsed.last("--boxes");
    for (std::size_t i = 0; i < pages.size(); ++i) {
      pictures.push_back(
          perPage(boxes.parent_path(), i + 1, pages.size(), boxes.filename().string()));
    }
    outputs.insert(outputs.end(), pictures.begin(), pictures.end());
  }
  std::vector<std::string> inputs = pages;
  inputs.push_back(networkPath);
  if (!checkOutputsSpareInputs(outputs, inputs, error)) return failure(err, name, error);

  std::unique_ptr<vadov::TwoLayerNetwork> network = loadRecognitionNetwork(networkPath, error);
  if (!network) return failure(err, name, error);

  // Glyph dumps are made in the run's private folder, then moved into place.
  PrivateTempDir scratch;
  fs::path staging;
  std::error_code ec;
  if (parsed.has("--dump")) {
    fs::create_directories(parsed.last("--dump"), ec);
    if (!fs::is_directory(parsed.last("--dump"), ec)) {
      return failure(err, name, "cannot make folder '" + parsed.last("--dump") + "'");
    }
    if (!scratch.make(error)) return failure(err, name, error);
    staging = scratch.file("dump");
    if (!fs::create_directory(staging, ec)) {
      return failure(err, name, "cannot make folder '" + staging.string() + "'");
    }
  }
  // Text for a file is kept until every page has been read, so a failure leaves an
  // earlier file as it was.
  std::ostringstream buffer;
  std::ostream* text = textFile == "-" ? &out : &buffer;

  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string dumpPrefix =
        parsed.has("--dump") ? perPage(staging, i + 1, pages.size(), "char") : "";
    int glyphs = 0;
    if (!recognizePageFile(pages[i], *network, *text, dumpPrefix, glyphs, error)) {
      return failure(err, name, error);
    }
    if (parsed.has("--dump") && !publishDumps(staging, parsed.last("--dump"), error)) {
      return failure(err, name, error);
    }
    if (parsed.has("--boxes")) {
      CImage picture;
      if (!drawBoxOverlay(pages[i], picture, error) ||
          !saveImageFile(picture, pictures[i], scratch, error)) {
        return failure(err, name, error);
      }
    }
  }
  if (text == &buffer) {
    if (!writeOutputBytes(textFile, buffer.str(), error)) return failure(err, name, error);
  } else {
    text->flush();
    if (!*text) return failure(err, name, "cannot write the text");
  }
  return kExitOk;
}

}  // namespace cli
}  // namespace quillmark
