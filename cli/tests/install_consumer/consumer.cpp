// Recognises the installed example page with the installed network, using the installed
// headers as a library user does.
#include <exception>
#include <iostream>
#include <sstream>

#include "engine/character_table.h"
#include "engine/engine_state.h"
#include "engine/recognition_pass.h"
#include "image/cimage.h"
#include "neuralnet/batch_evaluator.h"
#include "neuralnet/vadov.h"
#include "reader/classic_reading.h"
#include "reader/model_for_network.h"
#include "reader/reader.h"

// The engine's result codes stay in its namespace: these global names must not clash.
static const int S_OK = 7;
static bool SUCCEEDED(int code) {
  return code == S_OK;
}

int main() {
  const std::string data = QUILLMARK_DATA_DIR;
  quillmark::CImage page;
  if (!page.Load((data + "/example.png").c_str())) {
    std::cerr << "consumer: cannot load the example page\n";
    return 1;
  }
  try {
    vadov::TwoLayerNetwork network((data + "/classic.net").c_str());
    std::ostringstream text;
    quillmark::recognizePage(page, network, text, "");
    std::cout << text.str();
    // The same pass as a structure of lines, words and glyphs with boxes and confidences.
    const vadov::BatchEvaluator batch(network);
    const quillmark::reader::ClassicReading reading = quillmark::reader::readClassicPage(
        page, batch.outputCount(), [&batch](const double* inputs, int rows, double* outputs) {
          batch.evaluate(inputs, rows, outputs);
        });
    if (reading.text != text.str() || reading.page.lines.empty() ||
        reading.page.lines[0].words.empty() ||
        reading.page.lines[0].words[0].glyphs[0].box.width() <= 0) {
      std::cerr << "consumer: the page result disagrees with the text\n";
      return 1;
    }
    // The reading path reads the same page file into as many lines.
    std::string error;
    const std::unique_ptr<quillmark::reader::GlyphModel> model =
        quillmark::reader::modelForNetwork(network, error);
    std::vector<quillmark::reader::PageResult> pages;
    if (!model ||
        !quillmark::reader::Reader(network, *model).readFile(data + "/example.png", pages) ||
        pages.size() != 1 || pages[0].lines.size() != reading.page.lines.size()) {
      std::cerr << "consumer: the reading path does not read the page " << error << "\n";
      return 1;
    }
  } catch (const vadov::Exception& e) {
    std::cerr << "consumer: " << e.getMessage() << "\n";
    return 1;
  }
  // The library's failures are std::exceptions too.
  try {
    vadov::TwoLayerNetwork missing((data + "/no-such.net").c_str());
    return 1;
  } catch (const std::exception& e) {
    if (std::string(e.what()).find("Couldn't open") == std::string::npos) return 1;
  }
  if (quillmark::S_OK != 0 || !SUCCEEDED(S_OK)) return 1;
  std::cout << quillmark::CharacterTable(26) << "\n";
  return 0;
}
