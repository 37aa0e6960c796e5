// quillmark ocr: recognises page images with a network.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "cli/box_overlay.h"
#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/default_network.h"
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
  std::unique_ptr<vadov::TwoLayerNetwork> network = loadRecognitionNetwork(networkPath, error);
  if (!network) return failure(err, name, error);

  std::error_code ec;
  if (parsed.has("--dump")) {
    fs::create_directories(parsed.last("--dump"), ec);
    if (!fs::is_directory(parsed.last("--dump"), ec)) {
      return failure(err, name, "cannot make folder '" + parsed.last("--dump") + "'");
    }
  }
  std::ofstream file;
  std::ostream* text = &out;
  if (parsed.has("--output")) {
    file.open(parsed.last("--output"), std::ios::out | std::ios::trunc);
    if (!file) return failure(err, name, "cannot write '" + parsed.last("--output") + "'");
    text = &file;
  }

  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string dumpPrefix =
        parsed.has("--dump") ? perPage(parsed.last("--dump"), i + 1, pages.size(), "char") : "";
    int glyphs = 0;
    if (!recognizePageFile(pages[i], *network, *text, dumpPrefix, glyphs, error)) {
      return failure(err, name, error);
    }
    if (parsed.has("--boxes")) {
      const fs::path boxes = parsed.last("--boxes");
      const std::string picture =
          perPage(boxes.parent_path(), i + 1, pages.size(), boxes.filename().string());
      if (!writeBoxOverlay(pages[i], picture, error)) return failure(err, name, error);
    }
  }
  text->flush();
  if (!*text) return failure(err, name, "cannot write the text");
  return kExitOk;
}

}  // namespace cli
}  // namespace quillmark
