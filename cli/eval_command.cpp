// quillmark eval: scores a network on pages of known text.
#include <cstdio>

#include "cli/command_line.h"
#include "cli/command_support.h"
#include "cli/commands.h"
#include "cli/network_evaluator.h"
#include "cli/page_input.h"
#include "cli/page_readers.h"
#include "cli/private_temp_dir.h"
#include "cli/recognize_pages.h"
#include "cli/text_score.h"
#include "reader/model_for_network.h"

namespace quillmark {
namespace cli {

namespace {

// The range and default given for --top repeat the numbers in evalCommand; change them together.
const char kHelp[] =
    "Usage: quillmark eval NET PAGE TRUTH.txt [PAGE TRUTH.txt...] [--top N] [--classic]\n"
    "Reads each PAGE with the network NET and compares what it reads with the true text\n"
    "TRUTH.txt (UTF-8): a line per page with its character error rate (CER: edits per true\n"
    "character, line ends included) and word error rate (WER: edits per true word), a line\n"
    "for all pages together, and the most frequent confusions (true character -> what was\n"
    "read; 'nothing' for a character dropped or one read that is not there). Trailing\n"
    "blanks and blank lines are ignored and runs of blanks count as one space.\n"
    "A page that cannot be read is reported and the others are still scored (exit 1).\n"
    "Pages are read as 'quillmark ocr' reads them.\n"
    "\n"
    "Options:\n"
    "      --top N    show the N most frequent confusions (0 to 1000; default 10)\n"
    "      --classic  read with the classic pass, as 'quillmark ocr --classic'\n"
    "  -h, --help     show this help\n";

// Takes a fraction: 0.0123 gives "1.23%".
std::string percent(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", rate * 100.0);
  return text;
}

std::string figures(const TextScore& score) {
  return "CER " + percent(score.characterErrorRate()) + " (" +
         std::to_string(score.characterErrors) + " / " + std::to_string(score.characters) +
         " characters), WER " + percent(score.wordErrorRate()) + " (" +
         std::to_string(score.wordErrors) + " / " + std::to_string(score.words) + " words)";
}

}  // namespace

// Whatever concerns the whole run (command line, truths, network, model) is checked first and ends
// the command on failure. After that a failure costs only its own page: it is reported, `status`
// remembers it and the loop goes on.
int evalCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  const char* name = "eval";
  ParsedArguments parsed;
  int status = kExitOk;
  if (!parseCommand(name, args, {{"", "--top", true}, {"", "--classic", false}}, kHelp, out, err,
                    parsed, status)) {
    return status;
  }
  const std::vector<std::string>& words = parsed.positional;
  // NET plus pairs is an odd count: 3 words for one page, 5 for two. An even count means that a
  // page or a truth is missing.
  if (words.size() < 3 || words.size() % 2 != 1) {
    return usageError(err, name, "expected NET and one or more PAGE TRUTH.txt pairs");
  }
  int top = 10;
  // When --top is not given, parseInt is not called and `top` stays 10.
  if (parsed.has("--top") && !parseInt(parsed.last("--top"), 0, 1000, top)) {
    return usageError(err, name, "top '" + parsed.last("--top") + "' is not 0 to 1000");
  }
  std::string error;
  // The truths are read first: a missing one fails before any page is read.
  std::vector<std::string> truths;
  // Truths stand at words 2, 4, 6 and so on, so truths[p] belongs to the page at words[1 + 2 * p]:
  // for p = 1, page words[3] and truth words[4].
  for (std::size_t i = 2; i < words.size(); i += 2) {
    std::string truth;
    if (!readTextFile(words[i], truth, error)) return failure(err, name, error);
    truths.push_back(truth);
  }
  std::unique_ptr<vadov::TwoLayerNetwork> network = loadRecognitionNetwork(
      words[0], error,
      parsed.has("--classic") ? RecognitionPass::kClassic : RecognitionPass::kReading);
  if (!network) return failure(err, name, error);
  // Stays null with --classic, and that null selects the classic path further down.
  std::unique_ptr<reader::GlyphModel> model;
  if (!parsed.has("--classic")) {
    model = reader::modelForNetwork(*network, error);
    if (!model) return failure(err, name, "network '" + words[0] + "': " + error);
  }
  // The evaluator takes the network over, so the model has to be made from it before this line and
  // `network` must not be used after it.
  const NetworkEvaluator evaluator(std::move(network));
  const PageReadFunction read = classicPageReader(evaluator);
  // An empty function stands for the classic pass; the loop tests it to choose how pages are
  // loaded.
  const GreyPageReadFunction readGrey =
      model ? readingPageReader(evaluator, *model) : GreyPageReadFunction();

  PrivateTempDir scratch;
  TextScore total;
  int scored = 0;
  for (std::size_t p = 0; p < truths.size(); ++p) {
    const std::string& page = words[1 + 2 * p];
    std::string path;
    std::vector<std::unique_ptr<CImage>> images;
    std::vector<GreyImage> greyPages;
    // Staging sets `path`, which the loaders need, so it must come first. Only one of the two
    // lists is filled, which is why both reading loops below can run without asking which pass is
    // in use.
    if (!stagePageInput(page, static_cast<int>(p), scratch, path, error) ||
        !(readGrey ? loadGreyPages(page, path, greyPages, error)
                   : loadPageImages(page, path, images, error))) {
      failure(err, name, error);
      status = kExitFailure;
      continue;
    }
    // A file with several images gives one text, joined in their order and scored against its
    // single truth.
    std::string text;
    try {
      for (const auto& image : images) text += read(*image, reader::GlyphSink()).text;
      for (const GreyImage& grey : greyPages) {
        GreyImage asRead;
        text += readGrey(grey, reader::GlyphSink(), asRead).text;
      }
    } catch (const std::exception& e) {
      // The text read before the exception is dropped with this iteration, so a page read in part
      // does not count in the totals.
      failure(err, name, "cannot read " + pageDisplayName(page) + ": " + e.what());
      status = kExitFailure;
      continue;
    }
    const TextScore score = scoreText(text, truths[p]);
    out << pageDisplayName(page) << ": " << figures(score) << "\n";
    total.add(score);
    ++scored;
  }
  // With no page scored there are no totals to print, and the failures have been reported already.
  if (scored == 0) return kExitFailure;
  out << "all " << scored << (scored == 1 ? " page: " : " pages: ") << figures(total) << "\n";
  if (top > 0) {
    const auto confusions = total.mostFrequent(static_cast<std::size_t>(top));
    out << (confusions.empty() ? "no confusions\n" : "most frequent confusions:\n");
    // Each entry holds the pair (true character, character read) and how often it occurred.
    for (const auto& entry : confusions) {
      out << "  " << entry.second << "  " << describeCharacter(entry.first.first) << " -> "
          << describeCharacter(entry.first.second) << "\n";
    }
    if (!total.confusionsCounted) out << "  (pages over 8000 characters are not counted here)\n";
  }
  // Still kExitFailure if any page failed, even though the totals for the others were printed.
  return status;
}

}  // namespace cli
}  // namespace quillmark
