/*
 * Picks the command named by the first argument and runs it with the arguments that remain,
 * returning its exit code. Names that are no command are then tried as help or version requests,
 * and what is left is reported as a usage error. Requested text goes to `out`, complaints to
 * `err`.
 */
#include "cli/commands.h"
#include "cli/signal_cleanup.h"
#include "cli/text_renderer.h"

namespace quillmark {
namespace cli {

namespace {

const char kUsage[] =
    "Usage: quillmark COMMAND [ARGS...]\n"
    "Recognise printed text in page images, and train the network that does it.\n"
    "\n"
    "Commands:\n"
    "  ocr      recognise pages: quillmark ocr PAGE... [-e NET] [-o OUT]\n"
    "  train    train a network on fonts: quillmark train --font FONT -e NET\n"
    "           (--classic: on a folder of samples: quillmark train --classic SAMPLES_DIR -e NET)\n"
    "  harvest  cut a page of known text into samples: quillmark harvest PAGE TRUTH.txt -d DIR\n"
    "  render   draw text in a font as a page image: quillmark render FONT -s PX -t TEXT -o PAGE\n"
    "  eval     score a network on pages of known text: quillmark eval NET PAGE TRUTH.txt\n"
    "\n"
    "Run 'quillmark help COMMAND' (or 'quillmark COMMAND --help') for the options of a\n"
    "command.\n";

using Command = int (*)(const Arguments&, std::ostream&, std::ostream&);

// Gives nullptr for a name that is no command, which is what lets runTool go on to help and
// --version.
Command findCommand(const std::string& name) {
  if (name == "ocr") return ocrCommand;
  if (name == "train") return trainCommand;
  if (name == "harvest") return harvestCommand;
  if (name == "render") return renderCommand;
  if (name == "eval") return evalCommand;
  return nullptr;
}

}  // namespace

int runTool(const Arguments& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return kExitUsage;
  }
  const std::string& command = args[0];
  // Valid because the empty case has already returned; a lone command gives an empty list.
  const Arguments rest(args.begin() + 1, args.end());
  setSignalNote("quillmark " + command + ": interrupted");
  if (Command run = findCommand(command)) return run(rest, out, err);
  if (command == "help" && !rest.empty()) {
    // Help on a command is that command run with --help alone, so its text lives in one place.
    // Words after the topic are ignored: "help ocr page.png" acts as "ocr --help".
    if (Command topic = findCommand(rest[0])) return topic({"--help"}, out, err);
    err << "quillmark: no help on '" << rest[0] << "' (try 'quillmark --help')\n";
    return kExitUsage;
  }
  // A bare "help" gets here; with a topic it has returned above.
  if (command == "-h" || command == "--help" || command == "help") {
    out << kUsage;
    return kExitOk;
  }
  if (command == "--version") {
    out << "quillmark " << QUILLMARK_VERSION << "\n"
        << "Leptonica " << QUILLMARK_LEPTONICA_VERSION << ", FreeType " << freetypeVersion()
        << "\n";
    return kExitOk;
  }
  err << "quillmark: unknown command '" << command << "' (try 'quillmark --help')\n";
  return kExitUsage;
}

}  // namespace cli
}  // namespace quillmark
