/*
 * Holds the settings, the last error and the sample lists of one engine state. Clearing deletes
 * the owned images and empties both lists together, so no path outlives its image; the destructor
 * relies on the same step.
 */
#include "engine/engine_state.h"

#include <utility>

namespace quillmark {

EngineSettings EngineSettings::controlNames() {
  EngineSettings names;
  names.sampleFolder = "C:\\fontfiles\\";
  names.trainingSetFile = "C:\\blahset.txt";
  names.dumpPrefix = "C:\\fontfiles\\output\\char";
  return names;
}

EngineState::EngineState() = default;

EngineState::EngineState(EngineSettings settings) : settings_(std::move(settings)) {}

EngineState::~EngineState() {
  clearSamples();
}

void EngineState::clearSamples() {
  for (CImage* image : sampleImages) delete image;
  sampleImages.clear();
  samplePaths.clear();
}

const std::string& EngineState::lastError() const {
  return lastError_;
}

const EngineSettings& EngineState::settings() const {
  return settings_;
}

}  // namespace quillmark
