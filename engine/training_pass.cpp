// EngineState::Train: a fresh network trained on the sample folder, saved to Engine.
#include <algorithm>
#include <memory>

#include "engine/character_table.h"
#include "engine/engine_state.h"
#include "engine/glyph_scaler.h"
#include "engine/guarded_call.h"
#include "neuralnet/two_layer_network.h"

namespace quillmark {

namespace {

constexpr int kHidden = 320;

}  // namespace

HRESULT EngineState::Train() {
  return Train(TrainOptions());
}

HRESULT EngineState::Train(const TrainOptions& options) {
  return guardedCall(lastError_, [this, &options]() -> HRESULT {
    const std::string networkName = narrowFileName(Engine);
    LoadFontSamples();
    vadov::TwoLayerNetwork network(kGlyphInputs, kHidden, kClassCount);
    // The weights are drawn before the set exists.
    network.connectAll();
    network.setTrainingThreads(options.threads);
    std::unique_ptr<vadov::TrainingSet> set(BuildTrainingSet(sampleImages, samplePaths));

    // Training in several calls trains exactly as one call of all epochs does; without
    // anyone to report to, it is one call.
    const int pairs = static_cast<int>(sampleImages.size());
    int perCall = options.epochs;
    if (options.onEpoch || options.onNetwork || options.cancelled) {
      perCall = pairs > 0 && options.pairsPerReport > pairs ? options.pairsPerReport / pairs : 1;
    }
    const auto interrupted = [this, &options] {
      if (!options.cancelled || !options.cancelled()) return false;
      lastError_ = "interrupted";
      return true;
    };
    for (int done = 0; done < options.epochs;) {
      if (interrupted()) return E_ABORT;
      const int epochs = std::min(perCall, options.epochs - done);
      network.train(*set, epochs, options.learningRate, options.momentum);
      done += epochs;
      if (options.onEpoch) options.onEpoch(done, options.epochs);
      if (options.onNetwork) options.onNetwork(done, options.epochs, network);
    }
    if (interrupted()) return E_ABORT;
    network.save(networkName.c_str());
    return S_OK;
  });
}

}  // namespace quillmark
