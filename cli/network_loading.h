// The recognition network of `quillmark ocr`, loaded on a thread of its own so that pages
// are decoded and cut into glyphs meanwhile: reading a 256-320-80 network file costs as
// much as decoding a page. The object owns the thread and everything loaded.
//
// wait(), evaluator() and model() may be called from any number of threads. Nothing
// throws but the constructor's std::bad_alloc.
#ifndef QUILLMARK_CLI_NETWORK_LOADING_H_
#define QUILLMARK_CLI_NETWORK_LOADING_H_

#include <future>
#include <memory>
#include <string>
#include <thread>

#include "cli/network_evaluator.h"
#include "cli/recognize_pages.h"
#include "reader/glyph_model.h"

namespace quillmark {
namespace cli {

class NetworkLoading {
 public:
  // Starts loading `path` for `pass` (loadRecognitionNetwork; for the reading path also
  // the network's glyph model), evaluated on up to `evaluationThreads` threads a call; the
  // file is parsed on up to `readThreads` threads (the loading thread among them). Where no
  // thread can be started the network is loaded here and now.
  NetworkLoading(const std::string& path, RecognitionPass pass, int evaluationThreads,
                 int readThreads = 4);
  ~NetworkLoading();  // waits for the loading thread
  NetworkLoading(const NetworkLoading&) = delete;
  NetworkLoading& operator=(const NetworkLoading&) = delete;

  // Blocks until the network is loaded. False, with the message the tool prints (the
  // file named), when it cannot be used.
  bool wait(std::string& error) const;

  // After wait() returned true: the evaluator, and the glyph model (nullptr for the
  // classic pass).
  const NetworkEvaluator& evaluator() const { return *evaluator_; }
  const reader::GlyphModel* model() const { return model_.get(); }

 private:
  void load(const std::string& path, RecognitionPass pass, int evaluationThreads, int readThreads);

  std::unique_ptr<NetworkEvaluator> evaluator_;  // set before `loaded_` is
  std::unique_ptr<reader::GlyphModel> model_;
  std::string error_;
  std::promise<void> done_;
  std::shared_future<void> loaded_;
  std::thread thread_;
};

}  // namespace cli
}  // namespace quillmark

#endif  // QUILLMARK_CLI_NETWORK_LOADING_H_
