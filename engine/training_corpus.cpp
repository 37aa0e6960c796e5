// EngineState::LoadFontSamples and BuildTrainingSet: the sample folder as a training set.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include "engine/character_table.h"
#include "engine/engine_state.h"
#include "engine/glyph_encoder.h"
#include "engine/glyph_scaler.h"
#include "engine/sample_label.h"
#include "neuralnet/file_name.h"

namespace quillmark {

namespace {

constexpr double kTrueOutput = 0.9;
constexpr double kOtherOutput = 0.1;

}  // namespace

void EngineState::LoadFontSamples() {
  // A fresh scan each time, so a second Train does not see every sample twice.
  clearSamples();
  std::error_code ec;
  std::filesystem::directory_iterator entries(vadov::pathFromFileName(settings_.sampleFolder), ec);
  if (ec) return;  // a missing folder has no entries
  // Names in byte order (NTFS lists a folder sorted too): the training order, and so the
  // trained network, must not depend on the file system's own listing order.
  std::vector<std::string> names;
  for (const std::filesystem::directory_iterator end; entries != end; entries.increment(ec)) {
    if (ec) break;
    std::string name;
    // A name the narrow code page cannot hold is no name the narrow calls can open.
    if (vadov::fileNameFromPath(entries->path().filename(), name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string path = settings_.sampleFolder + name;
    auto image = std::make_unique<CImage>();
    if (!image->Load(path.c_str())) continue;  // folders, text files, networks...
    samplePaths.reserve(samplePaths.size() + 1);
    sampleImages.push_back(image.release());
    samplePaths.push_back(std::move(path));
  }
}

vadov::TrainingSet* EngineState::BuildTrainingSet(std::vector<CImage*> images,
                                                  std::vector<std::string> paths) {
  auto set = std::make_unique<vadov::TrainingSet>(kGlyphInputs, kClassCount);
  for (std::size_t i = 0; i < images.size(); ++i) {
    // A sample without a path or outside the 80 classes has no place in the set.
    if (images[i] == nullptr || i >= paths.size()) continue;
    int label = 0;
    if (!sampleLabel(paths[i], settings_.sampleFolder, label)) continue;
    vadov::Vector output(kClassCount, kOtherOutput);
    output[label] = kTrueOutput;
    set->addIOpair(GlyphEncoder(*images[i]), std::move(output));
  }
  if (!settings_.trainingSetFile.empty()) {
    set->save(settings_.trainingSetFile.c_str(), vadov::TEXT_FILE);
  }
  return set.release();
}

}  // namespace quillmark
