// How a network file is walked, shared by the reader that builds a network and the one that
// packs its weights for evaluation only: the same reads in the same order, so both see the
// same tokens and the same values. Internal to the library.
#ifndef QUILLMARK_NEURALNET_NETWORK_FILE_WALK_H_
#define QUILLMARK_NEURALNET_NETWORK_FILE_WALK_H_

#include <string>

#include "neuralnet/file.h"

namespace vadov {
namespace detail {

// The header after the network's class name, up to "Connections", handed to `sink` as it is
// read: inputs(n), outputs(n), maxLayerSize(n), size(n) after reading the number; biases(file)
// and connections() on their words; metaData(text) once the block is read; unknown(word) for
// anything else. Each returns false to stop the walk (or throws). True when "Connections" was
// reached and accepted.
template <typename Sink>
bool walkHeader(File& file, Sink& sink) {
  while (!file.eof()) {
    const std::string word = file.readWord();
    if (word == "INPUTS") {
      if (!sink.inputs(file.readInt())) return false;
    } else if (word == "OUTPUTS") {
      if (!sink.outputs(file.readInt())) return false;
    } else if (word == "MAX_LAYER_SIZE") {
      if (!sink.maxLayerSize(file.readInt())) return false;
    } else if (word == "SIZE") {
      if (!sink.size(file.readInt())) return false;
    } else if (word == "Biases") {
      if (!sink.biases(file)) return false;
    } else if (word == "BEGIN_META_DATA") {
      std::string text;
      // The end of the input ends the block too.
      while (!file.eof()) {
        const std::string line = file.readLine();
        if (line.find("END_META_DATA") != std::string::npos) break;
        text += line;
        text += '\n';
      }
      if (!text.empty()) text.pop_back();
      if (!sink.metaData(text)) return false;
    } else if (word == "Connections") {
      return sink.connections();
    } else if (!sink.unknown(word)) {
      return false;
    }
  }
  return false;
}

// The records after "Connections" to the end of the file, each handed to
// `link(source, destination, weight)`, which returns false to stop (or throws). A record
// that is not of the writer's plain form is read field by field: a label, a character, a
// label, a character, a number, whatever they hold.
template <typename LinkRecord>
void walkConnections(File& file, LinkRecord&& link) {
  constexpr int kBatch = 256;
  File::Connection batch[kBatch];
  while (!file.eof()) {
    const int count = file.readConnections(batch, kBatch);
    for (int r = 0; r < count; ++r) {
      if (!link(batch[r].source, batch[r].destination, batch[r].weight)) return;
    }
    if (count > 0) continue;
    int a = 0;
    int b = 0;
    double weight = 0.0;
    if (!file.readConnection(a, b, weight)) {
      a = file.readInt();
      file.readChar();
      b = file.readInt();
      file.readChar();
      weight = file.readDouble();
    }
    if (!link(a, b, weight)) return;
  }
}

}  // namespace detail
}  // namespace vadov

#endif  // QUILLMARK_NEURALNET_NETWORK_FILE_WALK_H_
