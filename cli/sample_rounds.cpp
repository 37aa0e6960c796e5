/*
 * Copies training samples into a staging folder, renamed so that name order interleaves the
 * classes. A counter per class, advanced in the order of the given names, supplies the round from
 * which each new name is built.
 */
#include "cli/sample_rounds.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "cli/folder_files.h"
#include "engine/sample_label.h"

namespace quillmark {
namespace cli {

namespace fs = std::filesystem;

namespace {

// File names have at most 255 bytes; later rounds share the last one.
constexpr int kLastRound = 199;

}  // namespace

// Round 2, label 26 and ".bmp" give "aaa26.bmp". Round 250 is held to 200 letters and gives them
// followed by "26_250.bmp", where the suffix keeps it apart from round 199 of the same class.
std::string roundSampleName(int round, int label, const std::string& extension) {
  std::string name(static_cast<std::size_t>(std::min(round, kLastRound)) + 1, 'a');
  name += std::to_string(label);
  if (round >= kLastRound) name += "_" + std::to_string(round);
  return name + extension;
}

bool stageSamplesInRounds(const std::string& folder, const std::string& staging, int& staged,
                          std::string& error) {
  staged = 0;
  std::vector<std::string> names;
  if (!sortedFileNames(folder, names, error)) return false;
  return stageSamples(folder, names, staging, true, staged, error);
}

bool stageSamples(const std::string& folder, const std::vector<std::string>& names,
                  const std::string& staging, bool inRounds, int& staged, std::string& error) {
  staged = 0;
  std::error_code ec;
  fs::create_directories(staging, ec);
  // Joining with an empty name adds the trailing separator, so "samples" becomes "samples/" and
  // file names can be appended directly.
  const std::string prefix = (fs::path(folder) / "").string();
  std::map<int, int> samplesOfLabel;
  for (const std::string& name : names) {
    int label = 0;
    if (!sampleLabel(prefix + name, prefix, label)) continue;  // the corpus would skip it too
    // A class met for the first time starts at 0, so 26_0000, 26_0001 and 27_0000 take rounds 0, 1
    // and 0.
    const int round = samplesOfLabel[label]++;
    const fs::path target =
        fs::path(staging) /
        (inRounds ? roundSampleName(round, label, fs::path(name).extension().string()) : name);
    fs::copy_file(fs::path(folder) / name, target, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      error = "cannot copy '" + name + "' to '" + target.string() + "': " + ec.message();
      return false;
    }
    ++staged;
  }
  return true;
}

}  // namespace cli
}  // namespace quillmark
