/*
 * Writes and checks the text that ties a network to its glyph model. modelRecord and identifyModel
 * share the constants and classRange, so both sides of each comparison have one source.
 * identifyModel splits the metadata into fields, goes by the counts alone when no model is named,
 * and otherwise checks name, grid, geometry, classes and counts in turn, stopping at the first
 * mismatch. The caller's model is assigned only on success.
 */
#include "reader/model_record.h"

#include <map>
#include <sstream>

namespace quillmark {
namespace reader {

namespace {

const char kModelKey[] = "glyph-model";
// This name and the geometry below are compared verbatim, so changing either text refuses networks
// recorded with the old one.
const char kGreyGridName[] = "grey-grid-1";
const char kGeometry[] = "width,height,top,bottom,aspect";

// Both ends are included, hence the minus one: a first class of 10 and a count of 5 would give
// 10-14.
std::string classRange() {
  return std::to_string(GreyGridModel::kFirstClass) + "-" +
         std::to_string(GreyGridModel::kFirstClass + GreyGridModel::kClassCount - 1);
}

// The record's lines as key -> rest of line; lines of other metadata are kept too.
std::map<std::string, std::string> recordFields(const std::string& metadata) {
  std::map<std::string, std::string> fields;
  std::istringstream lines(metadata);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    // The first line with a key wins and later ones are ignored; an empty line or one that begins
    // with a blank has an empty key and is dropped.
    if (key.empty() || fields.count(key) != 0) continue;
    fields[key] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  return fields;
}

}  // namespace

std::string modelRecord(const GreyGridModel& model) {
  return std::string(kModelKey) + " " + kGreyGridName + "\ngrid " + std::to_string(model.grid()) +
         "\ngeometry " + kGeometry + "\nclasses " + classRange();
}

bool identifyModel(int inputs, int outputs, const std::string& metadata, NetworkModel& model,
                   std::string& error) {
  const std::map<std::string, std::string> fields = recordFields(metadata);
  const auto named = fields.find(kModelKey);
  if (named == fields.end()) {
    // The classic pass reads the first 80 outputs of a network of 256 inputs.
    if (inputs == 256 && outputs >= 80) {
      model = NetworkModel{};
      return true;
    }
    error = "the network (" + std::to_string(inputs) + " inputs, " + std::to_string(outputs) +
            " outputs) records no glyph model and is not a classic 256-80 network";
    return false;
  }
  if (named->second != kGreyGridName) {
    error = "the network was made for glyph model '" + named->second +
            "', which this version does not know (it reads " + kGreyGridName +
            " and classic 256-80 networks)";
    return false;
  }
  auto field = [&fields](const char* key) {
    const auto found = fields.find(key);
    return found == fields.end() ? std::string() : found->second;
  };
  int grid = 0;
  try {
    std::size_t used = 0;
    const std::string text = field("grid");
    grid = std::stoi(text, &used);
    // stoi stops at the first character that is no digit, so '16x' yields 16 with 2 of 3
    // characters used. Zeroing it sends trailing text, like a missing or overflowing number, to
    // the range check's message.
    if (used != text.size()) grid = 0;
  } catch (const std::exception&) {
    grid = 0;
  }
  if (grid < 4 || grid > 64) {
    error = "the network's glyph model record has no usable grid ('" + field("grid") + "')";
    return false;
  }
  if (field("geometry") != kGeometry) {
    error = "the network's glyph model uses the geometry inputs '" + field("geometry") + "', not " +
            kGeometry;
    return false;
  }
  if (field("classes") != classRange()) {
    error =
        "the network's glyph model has the classes '" + field("classes") + "', not " + classRange();
    return false;
  }
  const GreyGridModel expected(grid);
  if (inputs != expected.inputCount() || outputs != expected.classCount()) {
    error = "the network has " + std::to_string(inputs) + " inputs and " + std::to_string(outputs) +
            " outputs, but its glyph model (grid " + std::to_string(grid) + ") needs " +
            std::to_string(expected.inputCount()) + " and " + std::to_string(expected.classCount());
    return false;
  }
  model.kind = NetworkModel::Kind::kGreyGrid;
  model.grid = grid;
  return true;
}

}  // namespace reader
}  // namespace quillmark
