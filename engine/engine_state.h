// The state one OCR control object keeps between calls, and its two operations: OCR
// (page in, text out) and Train (samples in, network out).
#ifndef QUILLMARK_ENGINE_ENGINE_STATE_H_
#define QUILLMARK_ENGINE_ENGINE_STATE_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/hresult.h"
#include "image/cimage.h"
#include "neuralnet/multi_layer_network.h"
#include "neuralnet/training_set.h"

namespace quillmark {

using NullableWString = std::optional<std::wstring>;  // a null property is std::nullopt

// Where the passes read samples and write their side files. On Windows the defaults are
// the control's fixed names. Elsewhere a default state names no Windows paths: no sample
// folder (no samples), no training-set file and no glyph dumps; callers set what they need.
struct EngineSettings {
#ifdef _WIN32
  std::string sampleFolder = "C:\\fontfiles\\";  // with its trailing separator
  std::string trainingSetFile = "C:\\blahset.txt";
  std::string dumpPrefix = "C:\\fontfiles\\output\\char";
#else
  std::string sampleFolder;     // with its trailing separator; empty: no samples
  std::string trainingSetFile;  // empty: the set is not written
  std::string dumpPrefix;       // empty: no glyph dumps
#endif

  // The control's fixed names, on every platform.
  static EngineSettings controlNames();
};

struct TrainOptions {
  int epochs = 2000;
  double learningRate = 0.05;
  double momentum = 0.5;
  std::function<void(int epochsDone, int epochs)> onEpoch;  // optional progress
  std::function<bool()> cancelled;                          // optional; true stops, nothing saved
  // Optional, called right after onEpoch with the network as trained so far, for the
  // caller's own measures (a training error). It must not change the network.
  std::function<void(int epochsDone, int epochs, const vadov::MultiLayerNetwork& network)>
      onNetwork;
  // With onEpoch, onNetwork or cancelled: the fewest pairs presented between two reports (and
  // checks), in whole epochs; 0 reports after every epoch. Each report costs the network
  // a write-back of its packed copy, which a small set feels. The results do not change.
  int pairsPerReport = 0;
  // Threads the network trains on (vadov::MultiLayerNetwork::setTrainingThreads); the
  // network is the same bit for bit for every number.
  int threads = 1;
};

// The narrow file name of a property: UTF-8 on Linux, the ANSI code page on Windows;
// null gives "".
std::string narrowFileName(const NullableWString& value);

class EngineState {
 public:
  EngineState();  // default settings
  explicit EngineState(EngineSettings settings);
  ~EngineState();  // destroys the sample images
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  NullableWString Filename = std::wstring();  // ""
  NullableWString TextFilename = std::wstring(L"c:\\fontfiles\\blah.txt");
  NullableWString Engine = std::wstring(L"c:\\fontfiles\\blah.net");
  std::vector<CImage*> sampleImages;  // owned
  std::vector<std::string> samplePaths;

  // Recognises the page `Filename` with the network `Engine` into the text file
  // `TextFilename`, dumping every scaled glyph. S_OK, or E_FAIL when the page does not
  // load, the text file does not open, or the network does not read or evaluate.
  HRESULT OCR();
  // Trains a fresh 256-320-80 network on the samples and saves it to `Engine`. S_OK, or
  // E_FAIL on any failure; E_ABORT when options.cancelled asked to stop.
  HRESULT Train();  // = Train(TrainOptions())
  HRESULT Train(const TrainOptions& options);

  // Replaces the sample lists by every entry of the sample folder that loads as an image.
  void LoadFontSamples();
  // One pair per image (label from its path; samples whose label is outside 0..79 are
  // skipped), written to the training-set file unless its name is empty. The caller owns the
  // result. Throws vadov::Exception when the file cannot be written.
  vadov::TrainingSet* BuildTrainingSet(std::vector<CImage*> images, std::vector<std::string> paths);

  const std::string& lastError() const;  // cause of the last failure ("" after success)
  const EngineSettings& settings() const;

 private:
  void clearSamples();

  EngineSettings settings_;
  std::string lastError_;
};

}  // namespace quillmark

#endif  // QUILLMARK_ENGINE_ENGINE_STATE_H_
