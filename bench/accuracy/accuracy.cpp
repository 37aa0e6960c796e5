// Renders a prose page in every default font at several sizes, recognises it with the
// bundled network and prints the character error rate per page, per font and overall,
// and the recognition speed in glyphs per second.
//
// Usage: quillmark_accuracy [NET] [PROSE.txt]
#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_support.h"
#include "cli/ink_page.h"
#include "cli/recognize_pages.h"
#include "cli/text_renderer.h"
#include "edit_distance.h"
#include "engine/page_segmenter.h"
#include "engine/recognition_pass.h"
#include "image/cimage.h"
#include "neuralnet/exception.h"

namespace {

using quillmark::cli::InkPage;
using quillmark::cli::RenderLayout;
using quillmark::cli::TextRenderer;

// Some sizes the bundled network was trained on (scripts/make-default-net), and sizes it
// never saw.
const int kTrainedSizes[] = {12, 16, 20, 24, 32};
const int kUnseenSizes[] = {15, 19, 26, 36};
const char* const kFonts[] = {"DejaVuSansMono", "DejaVuSans", "DejaVuSerif"};

// Sums for one page or for a group of pages. The rates are worked out from the sums, so a group's
// rate weighs each page by its length: 10 errors in 100 characters and 0 in 300 give 2.5%, not 5%.
struct Tally {
  long long characters = 0;
  long long errors = 0;
  long long glyphs = 0;
  double seconds = 0;

  void add(const Tally& other) {
    characters += other.characters;
    errors += other.errors;
    glyphs += other.glyphs;
    seconds += other.seconds;
  }
  // Multiplying by 100.0 first makes the division one of doubles; a tally with no characters gives
  // 0 instead of dividing by zero.
  double errorRate() const { return characters > 0 ? 100.0 * errors / characters : 0; }
  double glyphsPerSecond() const { return seconds > 0 ? glyphs / seconds : 0; }
};

// The text recognition should give for the lines: each line as it stands.
std::string expectedText(const std::vector<std::string>& lines) {
  // Each line gets its own line end, the last one too: the lines "ab" and "c" become 5 characters.
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Returns false with error set when the font, the rendering or the image fails. The tally must
// come in fresh, because glyphs is added to while the other fields are overwritten.
bool measurePage(const std::string& font, int size, const std::vector<std::string>& lines,
                 vadov::Network& network, Tally& tally, std::string& error) {
  TextRenderer renderer;
  InkPage ink;
  if (!renderer.open(std::string(QUILLMARK_FONT_DIR) + "/" + font + ".ttf", size, error) ||
      !renderer.render(lines, RenderLayout(), ink, error)) {
    return false;
  }
  quillmark::CImage page;
  if (!quillmark::cli::inkPageToImage(ink, page)) {
    error = "cannot make the page image";
    return false;
  }
  std::ostringstream text;
  // The clock starts after the page is drawn and converted, so rendering costs nothing in the
  // speed figure.
  const auto start = std::chrono::steady_clock::now();
  quillmark::PageSegmenter segmenter;
  // The segmenter keeps a pointer to the page, so the page must outlive it, and the pointer must
  // be set before segment() runs.
  segmenter.image = &page;
  segmenter.segment();
  quillmark::recognizeSegmentedPage(segmenter, network, text, "");
  // The clock stops before the edit distance, whose cost grows with the product of the two text
  // lengths.
  tally.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const quillmark::TextLine& line : segmenter.lines) tally.glyphs += line.boxes.size();
  const std::string expected = expectedText(lines);
  tally.characters = static_cast<long long>(expected.size());
  // Surplus characters count as errors too, so the errors can exceed the characters and the rate
  // can pass 100%.
  tally.errors = quillmark::editDistance(text.str(), expected);
  return true;
}

void printRow(const char* font, const std::string& size, const Tally& t) {
  std::printf("| %-15s | %-13s | %6lld | %6lld | %6.2f%% | %9.0f |\n", font, size.c_str(),
              t.characters, t.errors, t.errorRate(), t.glyphsPerSecond());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string netPath = argc > 1 ? argv[1] : QUILLMARK_DEFAULT_NET;
  const std::string prosePath = argc > 2 ? argv[2] : QUILLMARK_PROSE;
  std::string error, prose;
  if (!quillmark::cli::readTextFile(prosePath, prose, error)) {
    std::fprintf(stderr, "quillmark_accuracy: %s\n", error.c_str());
    return 1;
  }
  const std::vector<std::string> lines = quillmark::cli::splitLines(prose);
  // Loaded once and used for every page; a null result means that error holds the reason.
  auto network = quillmark::cli::loadRecognitionNetwork(netPath, error);
  if (!network) {
    std::fprintf(stderr, "quillmark_accuracy: %s\n", error.c_str());
    return 1;
  }

  std::printf("Network %s, prose %s (%zu lines)\n", netPath.c_str(), prosePath.c_str(),
              lines.size());
  std::printf(
      "Character error rate = edit distance / characters of the true text (spaces and\n"
      "line ends included); glyphs/s = segmentation + recognition time only.\n\n");
  std::printf("| font            | size px       |  chars | errors |     CER |  glyphs/s |\n");
  std::printf("|-----------------|---------------|--------|--------|---------|-----------|\n");
  Tally overall, trained, unseen;
  for (const char* font : kFonts) {
    Tally fontTally;
    // The flag records which list a size came from; it picks both the row's label and the group
    // the page is added to.
    std::vector<std::pair<int, bool>> sizes;
    for (int size : kTrainedSizes) sizes.emplace_back(size, true);
    for (int size : kUnseenSizes) sizes.emplace_back(size, false);
    for (const auto& size : sizes) {
      // A new tally for each page, as measurePage adds its glyphs to what is there.
      Tally page;
      try {
        // One failed page ends the run with status 1, so the summary rows appear only when every
        // font and size was measured.
        if (!measurePage(font, size.first, lines, *network, page, error)) {
          std::fprintf(stderr, "quillmark_accuracy: %s\n", error.c_str());
          return 1;
        }
      } catch (const vadov::Exception& e) {
        std::fprintf(stderr, "quillmark_accuracy: %s\n", e.getMessage().c_str());
        return 1;
      }
      printRow(font, std::to_string(size.first) + (size.second ? " (trained)" : " (unseen)"), page);
      // A page counts in its font's tally and in exactly one of trained and unseen, so those two
      // groups together cover the same pages as overall.
      fontTally.add(page);
      (size.second ? trained : unseen).add(page);
    }
    printRow(font, "all", fontTally);
    overall.add(fontTally);
  }
  printRow("all fonts", "trained sizes", trained);
  printRow("all fonts", "unseen sizes", unseen);
  printRow("all fonts", "all", overall);
  return 0;
}
