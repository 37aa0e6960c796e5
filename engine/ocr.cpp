// EngineState::OCR: the recognition pass over the page named by Filename.
#include <fstream>
#include <memory>

#include "engine/engine_state.h"
#include "engine/guarded_call.h"
#include "engine/page_segmenter.h"
#include "engine/recognition_pass.h"
#include "neuralnet/file_name.h"
#include "neuralnet/two_layer_network.h"

namespace quillmark {

HRESULT EngineState::OCR() {
  return guardedCall(lastError_, [this]() -> HRESULT {
    const std::string pageName = narrowFileName(Filename);
    const std::string networkName = narrowFileName(Engine);
    const std::string textName = narrowFileName(TextFilename);

    CImage page;
    if (!page.Load(pageName.c_str())) {
      lastError_ = "cannot load page image: " + pageName;
      return E_FAIL;
    }
    PageSegmenter segmenter;
    segmenter.image = &page;
    segmenter.segment();

    // Opened before the network is read: a network that fails leaves it empty.
    std::ofstream text(vadov::pathFromFileName(textName));
    if (!text.is_open()) {
      lastError_ = "cannot open text file: " + textName;
      return E_FAIL;
    }
    vadov::TwoLayerNetwork network(networkName.c_str());
    recognizeSegmentedPage(segmenter, network, text, settings_.dumpPrefix);
    text.close();
    if (text.fail()) {
      lastError_ = "cannot write text file: " + textName;
      return E_FAIL;
    }
    return S_OK;
  });
}

}  // namespace quillmark
