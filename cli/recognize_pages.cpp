#include "cli/recognize_pages.h"

#include <new>

#include "cli/command_support.h"
#include "engine/glyph_scaler.h"
#include "engine/page_segmenter.h"
#include "engine/recognition_pass.h"
#include "image/cimage.h"
#include "neuralnet/exception.h"

namespace quillmark {
namespace cli {

std::unique_ptr<vadov::TwoLayerNetwork> loadRecognitionNetwork(const std::string& path,
                                                               std::string& error) {
  std::unique_ptr<vadov::TwoLayerNetwork> network;
  if (!refuseNonRegular(path, error)) return nullptr;  // a FIFO would block the reader
  try {
    network.reset(new vadov::TwoLayerNetwork(path.c_str()));
  } catch (const vadov::Exception& e) {
    error = "cannot read network '" + path + "': " + e.getMessage();
    return nullptr;
  } catch (const std::bad_alloc&) {
    error = "out of memory reading network '" + path + "'";
    return nullptr;
  }
  if (network->getInputCount() != kGlyphInputs) {
    error = "network '" + path + "' has " + std::to_string(network->getInputCount()) +
            " inputs; recognition needs " + std::to_string(kGlyphInputs);
    return nullptr;
  }
  return network;
}

bool recognizePageFile(const std::string& pagePath, vadov::Network& network, std::ostream& out,
                       const std::string& dumpPrefix, int& glyphs, std::string& error) {
  glyphs = 0;
  CImage page;
  if (!page.Load(pagePath.c_str())) {
    error = "cannot load page image '" + pagePath + "'";
    return false;
  }
  try {
    PageSegmenter segmenter;
    segmenter.image = &page;
    segmenter.segment();
    for (const TextLine& line : segmenter.lines) glyphs += static_cast<int>(line.boxes.size());
    recognizeSegmentedPage(segmenter, network, out, dumpPrefix);
  } catch (const vadov::Exception& e) {
    error = "recognising '" + pagePath + "': " + e.getMessage();
    return false;
  } catch (const std::bad_alloc&) {
    error = "out of memory recognising '" + pagePath + "'";
    return false;
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark
